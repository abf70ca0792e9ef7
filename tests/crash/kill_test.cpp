// The kill harness: a child process runs random record operations on three
// databases and is killed (SIGKILL) at a random moment, either by the parent
// after a random delay or by itself at a random host file call (half way
// through a write). The parent then opens the databases as the program would
// and checks each one byte for byte against its state before and after the
// operation the child had started, which it rebuilds by running the same
// seeded operations on copies.
//
// BRISQUEL_KILLS sets the number of kills (default 200); BRISQUEL_KILL_REPORT
// names a file that receives the figures.
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "random_ops.h"
#include "tests/files/file_fixture.h"

using namespace crashtest;

namespace {

const char* const kLive[kDatabases] = {"KillA.PDB", "KillB.PDB", "KillC.PDB"};
const char* const kRef[kDatabases] = {"RefA.PDB", "RefB.PDB", "RefC.PDB"};

struct Figures {
    int kills = 0;
    int byParent = 0;
    int bySelf = 0;
    int inOperation = 0;  // killed after an operation started and before it reported its end
    long operations = 0;  // operations the children started
    long checked = 0;     // databases compared
    int hotJournals = 0;  // journals found (and played back or discarded) at the next open
    int equalBefore = 0;  // the interrupted operation's database as before it
    int equalAfter = 0;   // ... as after it
    int corrupt = 0;
};

class KillHarness : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        HOST_SetFlushEnabled(false);  // the parent only builds reference files
    }
    void TearDown() override {
        HOST_SetFlushEnabled(true);
        HOST_FaultClear();
        FileLayerTest::TearDown();
    }

    bool OpenAll(const char* const* names, FileRec** out) {
        for (int d = 0; d < kDatabases; ++d)
            if (FIO_Open(&out[d], 0, "!", names[d], FIO_ModeReadWrite) != 0) return false;
        return true;
    }
    static void CloseAll(FileRec** dbs) {
        for (int d = 0; d < kDatabases; ++d) FIO_Close(&dbs[d]);
    }
    std::vector<uint8_t> Bytes(const char* name) { return ReadHostFile(Prog(name)); }

    // The child: runs operations until it is killed, reporting "B k" before
    // and "E k" after operation k on the pipe.
    [[noreturn]] void Child(int out, uint32_t seed, int64_t dieAtCall, bool flush) {
        HOST_SetFlushEnabled(flush);
        FileRec* dbs[kDatabases] = {};
        if (!OpenAll(kLive, dbs)) _exit(3);
        if (dieAtCall > 0) HOST_FaultSet(hostfault::all, dieAtCall, 0, false, true);
        std::mt19937 rng(seed);
        char line[32];
        for (int k = 0; k < 100000; ++k) {
            int n = std::snprintf(line, sizeof line, "B %d\n", k);
            if (write(out, line, size_t(n)) != n) _exit(4);
            RunOp(dbs, rng, nullptr);
            n = std::snprintf(line, sizeof line, "E %d\n", k);
            if (write(out, line, size_t(n)) != n) _exit(4);
        }
        for (;;) pause();
    }
};

TEST_F(KillHarness, EveryDatabaseIsBeforeOrAfterTheInterruptedOperation) {
    int kills = 200;
    if (const char* e = std::getenv("BRISQUEL_KILLS")) kills = std::max(1, std::atoi(e));
    uint32_t master = 20261214;
    if (const char* e = std::getenv("BRISQUEL_KILL_SEED")) master = uint32_t(std::strtoul(e, nullptr, 10));
    std::mt19937 plan(master);
    Figures fig;
    auto started = std::chrono::steady_clock::now();

    // Initial databases: a few records each, built with the same operations.
    {
        FileRec* dbs[kDatabases] = {};
        ASSERT_TRUE(OpenAll(kLive, dbs));
        std::mt19937 rng(master ^ 0x5EED);
        for (int k = 0; k < 60; ++k) RunOp(dbs, rng, nullptr);
        CloseAll(dbs);
    }

    for (int round = 0; round < kills; ++round) {
        // The reference copies start equal to the live files.
        for (int d = 0; d < kDatabases; ++d) WriteHostFile(Prog(kRef[d]), Bytes(kLive[d]));
        uint32_t seed = plan();
        bool self = plan() % 2 == 1;
        int64_t dieAt = self ? 1 + int64_t(plan() % 400) : 0;
        useconds_t delay = useconds_t(plan() % 40000);
        // A kill needs no flushes to keep the written bytes; one round in four
        // flushes as the program does, the others run faster.
        bool flush = round % 4 == 0;

        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipefd[0]);
            Child(pipefd[1], seed, dieAt, flush);
        }
        close(pipefd[1]);
        int status = 0;
        if (self) {
            // The child ends itself; a child whose calls ran out first is killed here.
            auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (waitpid(pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > limit) {
                    kill(pid, SIGKILL);
                    waitpid(pid, &status, 0);
                    break;
                }
                usleep(500);
            }
        } else {
            usleep(delay);
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the child ended otherwise (status " << status << ")";
        std::string log;
        char buf[4096];
        for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) log.append(buf, size_t(n));
        close(pipefd[0]);
        ++fig.kills;
        ++(self ? fig.bySelf : fig.byParent);

        int begun = -1;
        bool ended = false;
        std::istringstream lines(log);
        for (std::string tag; lines >> tag;) {
            int k = -1;
            lines >> k;
            if (tag == "B") begun = k, ended = false;
            else if (tag == "E" && k == begun) ended = true;
        }
        fig.operations += begun + 1;
        if (begun >= 0 && !ended) ++fig.inOperation;

        for (int d = 0; d < kDatabases; ++d)
            if (std::filesystem::exists(Prog(std::string(kLive[d]) + ".jnl"))) ++fig.hotJournals;

        // Opening plays back any journal; this is what the program sees.
        std::vector<uint8_t> live[kDatabases];
        {
            FileRec* dbs[kDatabases] = {};
            ASSERT_TRUE(OpenAll(kLive, dbs));
            for (int d = 0; d < kDatabases; ++d) {
                EXPECT_EQ(DB_CheckList(dbs[d]), 0) << "round " << round << " database " << d;
                EXPECT_FALSE(std::filesystem::exists(Prog(std::string(kLive[d]) + ".jnl")));
            }
            CloseAll(dbs);
            for (int d = 0; d < kDatabases; ++d) live[d] = Bytes(kLive[d]);
        }

        // Before: the operations up to the interrupted one; after: with it.
        std::vector<uint8_t> before[kDatabases], after[kDatabases];
        std::string what = "no operation";
        {
            FileRec* refs[kDatabases] = {};
            ASSERT_TRUE(OpenAll(kRef, refs));
            std::mt19937 rng(seed);
            for (int k = 0; k < begun; ++k) RunOp(refs, rng, nullptr);
            CloseAll(refs);
            for (int d = 0; d < kDatabases; ++d) before[d] = after[d] = Bytes(kRef[d]);
            if (begun >= 0) {
                ASSERT_TRUE(OpenAll(kRef, refs));
                RunOp(refs, rng, &what);
                CloseAll(refs);
                for (int d = 0; d < kDatabases; ++d) after[d] = Bytes(kRef[d]);
            }
        }
        for (int d = 0; d < kDatabases; ++d) {
            ++fig.checked;
            bool isBefore = live[d] == before[d], isAfter = live[d] == after[d];
            if (before[d] != after[d]) {
                if (isBefore) ++fig.equalBefore;
                else if (isAfter) ++fig.equalAfter;
            }
            if (!isBefore && !isAfter) {
                ++fig.corrupt;
                ADD_FAILURE() << "round " << round << " (seed " << seed << ", "
                              << (self ? "killed at host call " + std::to_string(dieAt) : "killed by the parent")
                              << "): database " << d << " is neither before nor after operation " << begun
                              << " (" << what << "); sizes live " << live[d].size() << ", before "
                              << before[d].size() << ", after " << after[d].size();
            }
        }
        if (fig.corrupt > 5) break;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::ostringstream report;
    report << "kills " << fig.kills << " (by the parent " << fig.byParent << ", at a host call " << fig.bySelf
           << "); inside an operation " << fig.inOperation << "; operations started " << fig.operations
           << "; databases checked " << fig.checked << "; journals found at the next open " << fig.hotJournals
           << "; interrupted database as before " << fig.equalBefore << ", as after " << fig.equalAfter
           << "; corrupt " << fig.corrupt << "; " << seconds << " s\n";
    std::printf("%s", report.str().c_str());
    if (const char* path = std::getenv("BRISQUEL_KILL_REPORT")) std::ofstream(path) << report.str();
    EXPECT_EQ(fig.corrupt, 0);
    EXPECT_EQ(fig.kills, kills);
    // The kills must land inside operations, or the test would prove little.
    EXPECT_GT(fig.inOperation, kills / 2);
}

}  // namespace
