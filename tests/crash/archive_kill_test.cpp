// The kill harness for archiving: a child process moves two years of a food
// log into their yearly archives (one journal set per year) and is killed
// (SIGKILL) at a random moment, by the parent after a random delay or by
// itself at a random host file call. The parent then does what the next
// start does (plays back the set, removes empty archives) and checks that
// every entry is in the log or in its year's archive, never in both and
// never in neither, and that the history reads in date order.
//
// BRISQUEL_ARCHIVE_KILLS sets the number of kills (default 60).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "app/records/archiveyears.h"
#include "app/records/history.h"
#include "app/records/logs.h"
#include "host/host_files.h"
#include "tests/records/diet_fixture.h"
#include "vrax/support/dates.h"

namespace {

constexpr uint32_t D = kSecondsPerDay;

uint32_t Day(int year, int month, int day) { return TIM_DateToSeconds(uint16_t(month), uint16_t(day), uint16_t(year), 0, 0, 0); }

class ArchiveKill : public DietDbTest {
protected:
    void SetUp() override {
        DietDbTest::SetUp();
        HOST_SetFlushEnabled(false);
    }
    void TearDown() override {
        HOST_SetFlushEnabled(true);
        HOST_FaultClear();
        DietDbTest::TearDown();
    }
    // Two entries a day from 1 December 2019 to 31 January 2021, each told
    // apart by its id.
    std::vector<Bytes> Entries() {
        std::vector<Bytes> out;
        int serial = 0;
        for (uint32_t d = Day(2019, 12, 1); d <= Day(2021, 1, 31); d += D)
            for (int i = 0; i < 2; ++i) {
                FoodEntry e{};
                DietInitRecord(&e);
                e.date = d;
                e.foodId = DietIdFromNumber(serial++ % 10000);
                e.meal = int16_t(i);
                Bytes b(kFoodEntrySize);
                FoodEntryPack(e, b.data(), b.size());
                out.push_back(b);
            }
        return out;
    }
    void Reset(const Bytes& log) {
        for (const auto& e : std::filesystem::directory_iterator(Prog())) std::filesystem::remove_all(e.path());
        WriteHostFile(Prog(kFoodHistoryDbName), log);
    }
    // The entries of the log and of every archive file, whatever the reader says.
    std::multiset<Bytes> Stored(bool* yearsRight) {
        std::multiset<Bytes> all;
        std::set<int> archived, live;
        *yearsRight = true;
        for (const auto& e : std::filesystem::directory_iterator(Prog())) {
            const std::string n = e.path().filename().string();
            if (n.rfind("Brisquel_FoodHistory", 0) != 0 || n.substr(n.size() - 4) != ".PDB") continue;
            const int year = n == kFoodHistoryDbName ? 0 : std::atoi(n.c_str() + std::strlen("Brisquel_FoodHistory_"));
            if (year) archived.insert(year);
            for (const Bytes& r : Records(n)) {
                all.insert(r);
                const int y = DietYearOf(DietMidnight(DietGet32(r.data())));
                if (year && y != year) *yearsRight = false;
                if (!year) live.insert(y);
            }
        }
        // No year is both in the log and in an archive.
        for (int y : archived)
            if (live.count(y)) *yearsRight = false;
        return all;
    }
};

TEST_F(ArchiveKill, EveryEntryIsInTheLogOrItsArchiveAfterAKill) {
    int kills = 60;
    if (const char* e = std::getenv("BRISQUEL_ARCHIVE_KILLS")) kills = std::max(1, std::atoi(e));
    const std::vector<Bytes> entries = Entries();
    const Bytes log = PdbImage("Brisquel_FoodHistory", TAG("diet"), entries);
    const std::multiset<Bytes> every(entries.begin(), entries.end());
    const uint32_t today = Day(2022, 6, 1);

    // The host calls one whole run makes.
    Reset(log);
    HOST_FaultSet(hostfault::all, int64_t(1) << 40, 0, false, false);
    ASSERT_GT(DietArchiveBefore(2021, today), 0);
    const int64_t calls = HOST_FaultCount();
    HOST_FaultClear();
    ASSERT_GT(calls, 10);

    std::mt19937 plan(20270103);
    int bySelf = 0, finished = 0, none = 0, one = 0, both = 0;
    size_t recordedYears = 0;
    for (int round = 0; round < kills; ++round) {
        Reset(log);
        const bool self = plan() % 2 == 0;
        const int64_t dieAt = 1 + int64_t(plan() % uint64_t(calls));
        const useconds_t delay = useconds_t(plan() % 4000);
        const bool flush = round % 4 == 0;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            HOST_SetFlushEnabled(flush);
            if (self) HOST_FaultSet(hostfault::all, dieAt, 0, false, true);
            DietArchiveBefore(2021, today);
            _exit(0);
        }
        int status = 0;
        if (!self) {
            usleep(delay);
            kill(pid, SIGKILL);
        }
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) bySelf += self;
        else ++finished;

        // What the next start does. Once the sets are played back, the
        // record of archived years claims no year whose entries are not all
        // in its archive.
        FIO_JournalSetRecover(kDietVolume, kDietFolder);
        const std::vector<int> recorded = DietArchivedYears(kLogFood);
        for (int year : recorded) {
            size_t want = 0;
            for (const Bytes& r : entries) want += DietYearOf(DietMidnight(DietGet32(r.data()))) == year;
            EXPECT_EQ(Records(DietArchiveName(kLogFood, year)).size(), want) << "round " << round << ", " << year;
        }
        recordedYears += recorded.size();
        DietHistoryTidy();
        EXPECT_FALSE(std::filesystem::exists(Prog("Changes.jnlset"))) << "round " << round;
        bool yearsRight = false;
        EXPECT_EQ(Stored(&yearsRight), every) << "round " << round << (self ? " (at host call " : " (after ")
                                             << (self ? dieAt : int64_t(delay)) << ")";
        EXPECT_TRUE(yearsRight) << "round " << round;
        std::vector<Bytes> read;
        DietHistoryForEach(kLogFood, 0, 0xFFFFFFFFu, [&](FileRec* db, int16_t i, uint32_t) {
            Bytes b;
            DietDbFetch(db, i, &b);
            read.push_back(b);
            return true;
        });
        EXPECT_EQ(read, entries) << "round " << round;
        std::vector<int> archived;
        for (const DietArchive& a : DietHistoryArchives(kLogFood)) archived.push_back(a.year);
        EXPECT_EQ(DietArchivedYears(kLogFood), archived) << "round " << round;
        const size_t archives = archived.size();
        ++(archives == 0 ? none : archives == 1 ? one : both);
        if (HasFailure()) break;
    }
    std::printf("archive kills %d (at a host call %d, ran to the end %d); years moved: none %d, 2019 only %d, both %d; "
                "years recorded after the play-back %zu\n",
                kills, bySelf, finished, none, one, both, recordedYears);
    // The kills must land inside the moves, or the test would prove little.
    EXPECT_GT(one + none, kills / 4);
}

}  // namespace
