// Journals and whole-database changes: a journal left beside a database when
// the database is renamed (or replaced by a rename), and the default food
// categories, which are made as one change. A child process is killed at each
// host file call in turn (half way through a write), and every outcome must be
// a database as it was before or as it is after, never one in between.
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/items.h"
#include "tests/pdb/pdb_fixture.h"

namespace {

class JournalRename : public PdbTest {
protected:
    void SetUp() override {
        PdbTest::SetUp();
        HOST_SetFlushEnabled(false);
    }
    void TearDown() override {
        HOST_FaultClear();
        HOST_SetFlushEnabled(true);
        PdbTest::TearDown();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Prog(name)); }

    // Runs `work` in a child that is killed at host file call n; false when
    // the child finished before reaching that call.
    bool KilledAt(int64_t n, const std::function<void()>& work) {
        FIO_Close(&db_);
        pid_t pid = fork();
        if (pid == 0) {
            HOST_FaultSet(hostfault::all, n, 0, false, true);
            work();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // A database of ten records; its bytes.
    std::vector<uint8_t> MakeDb(const char* name, char fill) {
        std::filesystem::remove(Prog(name));
        Open(name);
        for (int i = 0; i < 10; ++i) Append(std::string(size_t(30 + i * 7), char(fill + i)));
        FIO_Close(&db_);
        return ReadHostFile(Prog(name));
    }

    // Leaves a half-made insertion and its journal beside `name` (a child
    // killed half way); false when no call of the insertion left one.
    bool LeaveJournal(const char* name, int64_t n) {
        bool killed = KilledAt(n, [&] {
            FileRec* f = nullptr;
            if (FIO_Open(&f, 0, "!", name, FIO_ModeReadWrite) != 0) return;
            DB_InsertRecords(f, 3, 500, 2, nullptr);
            FIO_Close(&f);
        });
        return killed && Exists(std::string(name) + ".jnl");
    }

    std::vector<uint8_t> Reopened(const char* name) {
        Open(name);
        FIO_Close(&db_);
        return ReadHostFile(Prog(name));
    }
};

TEST_F(JournalRename, ALeftoverJournalIsPlayedBackBeforeItsDatabaseIsRenamed) {
    int journals = 0;
    for (int64_t n = 1; n < 40; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        std::vector<uint8_t> before = MakeDb("Src.PDB", 'a');
        std::filesystem::remove(Prog("Dst.PDB"));
        if (!LeaveJournal("Src.PDB", n)) continue;
        journals += ReadHostFile(Prog("Src.PDB")) != before;
        ASSERT_EQ(FIO_Rename(0, "!", "Src.PDB", "Dst.PDB"), 0);
        EXPECT_FALSE(Exists("Src.PDB.jnl"));
        EXPECT_FALSE(Exists("Dst.PDB.jnl"));
        EXPECT_EQ(ReadHostFile(Prog("Dst.PDB")), before);
        EXPECT_EQ(Reopened("Dst.PDB"), before);
    }
    EXPECT_GT(journals, 3);
}

TEST_F(JournalRename, AJournalOfTheReplacedDatabaseIsNotPlayedIntoItsReplacement) {
    int journals = 0;
    for (int64_t n = 1; n < 40; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        std::vector<uint8_t> incoming = MakeDb("Src.PDB", 'a');
        MakeDb("Dst.PDB", 'A');
        if (!LeaveJournal("Dst.PDB", n)) continue;
        ++journals;
        ASSERT_EQ(FIO_Rename(0, "!", "Src.PDB", "Dst.PDB"), 0);
        EXPECT_FALSE(Exists("Dst.PDB.jnl"));
        EXPECT_EQ(Reopened("Dst.PDB"), incoming);
    }
    EXPECT_GT(journals, 3);
}

TEST_F(JournalRename, ARenameThatFailsAtAnyCallLosesNothing) {
    // A journal beside a source already half changed, then the rename
    // failing at each call in turn.
    std::vector<uint8_t> before = MakeDb("Src.PDB", 'a');
    int64_t leave = 0;
    for (int64_t n = 1; n < 40 && !leave; ++n) {
        before = MakeDb("Src.PDB", 'a');
        if (LeaveJournal("Src.PDB", n) && ReadHostFile(Prog("Src.PDB")) != before) leave = n;
    }
    ASSERT_GT(leave, 0);
    const struct {
        int error;
        bool persistent;
    } modes[] = {{ENOSPC, false}, {EIO, true}};
    for (const auto& mode : modes)
        for (int64_t n = 1; n < 40; ++n) {
            SCOPED_TRACE("failing at call " + std::to_string(n) + (mode.persistent ? " and on" : ""));
            before = MakeDb("Src.PDB", 'a');
            std::filesystem::remove(Prog("Dst.PDB"));
            ASSERT_TRUE(LeaveJournal("Src.PDB", leave));
            HOST_FaultSet(hostfault::all, n, mode.error, mode.persistent, false);
            Err e = FIO_Rename(0, "!", "Src.PDB", "Dst.PDB");
            bool hit = HOST_FaultCount() >= n;
            HOST_FaultClear();
            if (e == 0) {
                EXPECT_FALSE(Exists("Src.PDB"));
                EXPECT_FALSE(Exists("Dst.PDB.jnl"));
                EXPECT_EQ(Reopened("Dst.PDB"), before);
            } else {
                // Not renamed: the source, once opened, is as before the half-made change.
                EXPECT_FALSE(Exists("Dst.PDB"));
                EXPECT_EQ(Reopened("Src.PDB"), before);
            }
            if (!hit) break;
        }
}

class DefaultCategories : public JournalRename {
protected:
    // The category database's records, or none when it is missing.
    std::vector<std::string> Categories() {
        if (!Exists("Brisquel_FoodCats.PDB")) return {};
        Open("Brisquel_FoodCats.PDB");
        std::vector<std::string> r = Records();
        FIO_Close(&db_);
        return r;
    }
    std::vector<uint8_t> Reference() {
        std::filesystem::remove(Prog("Brisquel_FoodCats.PDB"));
        FoodCatsCreateDefault();
        std::vector<uint8_t> bytes = ReadHostFile(Prog("Brisquel_FoodCats.PDB"));
        std::filesystem::remove(Prog("Brisquel_FoodCats.PDB"));
        return bytes;
    }
    // After an interrupted creation: no categories at all, or all of them
    // exactly; then the next start makes them all.
    void CheckNoneOrAll(const std::vector<uint8_t>& reference) {
        std::vector<std::string> cats = Categories();
        if (!cats.empty()) {
            EXPECT_EQ(ReadHostFile(Prog("Brisquel_FoodCats.PDB")), reference) << "categories half made";
            EXPECT_FALSE(FoodCatsMissing());
        } else {
            EXPECT_TRUE(FoodCatsMissing());
        }
        if (FoodCatsMissing()) FoodCatsCreateDefault();
        EXPECT_EQ(ReadHostFile(Prog("Brisquel_FoodCats.PDB")), reference);
        EXPECT_FALSE(Exists("Brisquel_FoodCats.PDB.jnl"));
    }
};

TEST_F(DefaultCategories, AreMadeAsOneChange) {
    std::vector<uint8_t> reference = Reference();
    ASSERT_EQ(reference.size(), 80u + 32u * (8u + 82u));
    // One journal for the whole creation: the host calls of 32 separate
    // writes would be many more.
    HOST_FaultSet(hostfault::all, int64_t(1) << 40, 0, false, false);
    FoodCatsCreateDefault();
    int64_t calls = HOST_FaultCount();
    HOST_FaultClear();
    EXPECT_LT(calls, 80);
    std::filesystem::remove(Prog("Brisquel_FoodCats.PDB"));

    int kills = 0;
    for (int64_t n = 1;; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        std::filesystem::remove(Prog("Brisquel_FoodCats.PDB"));
        if (!KilledAt(n, [] { FoodCatsCreateDefault(); })) break;
        ++kills;
        CheckNoneOrAll(reference);
    }
    EXPECT_GT(kills, 5);
}

TEST_F(DefaultCategories, AFullOrFailingDiskLeavesNoneOrAll) {
    std::vector<uint8_t> reference = Reference();
    const struct {
        int error;
        bool persistent;
    } modes[] = {{ENOSPC, false}, {EIO, true}};
    for (const auto& mode : modes)
        for (int64_t n = 1;; ++n) {
            SCOPED_TRACE("failing at call " + std::to_string(n) + (mode.persistent ? " and on" : ""));
            std::filesystem::remove(Prog("Brisquel_FoodCats.PDB"));
            HOST_FaultSet(hostfault::all, n, mode.error, mode.persistent, false);
            FoodCatsCreateDefault();
            bool hit = HOST_FaultCount() >= n;
            HOST_FaultClear();
            CheckNoneOrAll(reference);
            if (!hit) break;
        }
}

}  // namespace

namespace {

// Two databases changed in one journal set: after a kill or a failing disk at
// any host call they are both as before or both as after.
class JournalSet : public JournalRename {
protected:
    static Err ChangeBoth() {
        if (Err e = FIO_JournalSetBegin()) return e;
        FileRec* a = nullptr;
        FileRec* b = nullptr;
        if (FIO_Open(&a, 0, "!", "A.PDB", FIO_ModeReadWrite) == 0) {
            DB_InsertRecords(a, 3, 500, 2, nullptr);
            DB_WriteRecordAt(a, 3, 0, 5, "hello");
            FIO_Close(&a);
        }
        if (FIO_Open(&b, 0, "!", "B.PDB", FIO_ModeReadWrite) == 0) DB_RemoveRecords(b, 2, 3, nullptr);
        // A member opened again during the set, and left open past its end.
        if (FIO_Open(&a, 0, "!", "A.PDB", FIO_ModeReadWrite) == 0) DB_ResizeRecord(a, 0, 100, nullptr);
        Err e = FIO_JournalSetEnd(0);
        FIO_Close(&a);
        FIO_Close(&b);
        return e;
    }
    using Pair = std::pair<std::vector<uint8_t>, std::vector<uint8_t>>;
    Pair MakeBoth() { return {MakeDb("A.PDB", 'a'), MakeDb("B.PDB", 'A')}; }
    Pair ReopenedBoth() { return {Reopened("A.PDB"), Reopened("B.PDB")}; }
    bool Leftovers() const { return Exists("A.PDB.jnl") || Exists("B.PDB.jnl"); }
};

TEST_F(JournalSet, KeepsBothChangesOrNeither) {
    const Pair before = MakeBoth();
    ASSERT_EQ(ChangeBoth(), 0);
    const Pair after = ReopenedBoth();
    ASSERT_NE(after.first, before.first);
    ASSERT_NE(after.second, before.second);
    EXPECT_FALSE(Leftovers());
    EXPECT_FALSE(Exists("Changes.jnlset"));

    // Rolled back on request, with a member still open.
    MakeBoth();
    ASSERT_EQ(FIO_JournalSetBegin(), 0);
    EXPECT_EQ(FIO_JournalSetBegin(), errc::badParams);  // one set at a time
    Open("B.PDB");
    ASSERT_EQ(DB_RemoveRecords(db_, 0, 4, nullptr), 0);
    EXPECT_EQ(FIO_JournalSetEnd(fioerr::journal), fioerr::journal);
    EXPECT_EQ(DB_NumRecords(db_), 10);  // the open file sees the rollback
    FIO_Close(&db_);
    EXPECT_EQ(ReopenedBoth(), before);
    EXPECT_FALSE(Leftovers());
    EXPECT_FALSE(Exists("Changes.jnlset"));

    int kills = 0, asBefore = 0, asAfter = 0;
    for (int64_t n = 1;; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        MakeBoth();
        if (!KilledAt(n, [] { ChangeBoth(); })) break;
        ++kills;
        Pair now = ReopenedBoth();
        asBefore += now == before;
        asAfter += now == after;
        EXPECT_TRUE(now == before || now == after) << "the databases disagree";
        EXPECT_FALSE(Leftovers());
    }
    EXPECT_GT(asBefore, 5);
    EXPECT_GT(asAfter, 0);
    EXPECT_EQ(asBefore + asAfter, kills);

    const struct {
        int error;
        bool persistent;
    } modes[] = {{ENOSPC, false}, {ENOSPC, true}, {EIO, true}};
    for (const auto& mode : modes)
        for (int64_t n = 1;; ++n) {
            SCOPED_TRACE("failing at call " + std::to_string(n) + (mode.persistent ? " and on" : ""));
            MakeBoth();
            HOST_FaultSet(hostfault::all, n, mode.error, mode.persistent, false);
            Err e = ChangeBoth();
            bool hit = HOST_FaultCount() >= n;
            HOST_FaultClear();
            Pair now = ReopenedBoth();
            EXPECT_EQ(now, e == 0 ? after : before);
            EXPECT_FALSE(Leftovers());
            if (!hit) break;
        }
}

TEST_F(JournalSet, AMemberJournalWithoutItsSetFileIsDropped) {
    // Killed after the commit (the set file removed) but before the member
    // journals went: they must not take the databases back.
    const Pair before = MakeBoth();
    ASSERT_EQ(ChangeBoth(), 0);
    const Pair after = ReopenedBoth();
    int dropped = 0;
    for (int64_t n = 1;; ++n) {
        MakeBoth();
        if (!KilledAt(n, [] { ChangeBoth(); })) break;
        if (Exists("Changes.jnlset") || !Leftovers()) continue;
        ++dropped;
        // Opened again, the databases are as after; kept aside to try the
        // other way too.
        const char* names[] = {"A.PDB", "B.PDB", "A.PDB.jnl", "B.PDB.jnl"};
        std::vector<std::pair<std::string, std::vector<uint8_t>>> kept;
        for (const char* name : names)
            if (Exists(name)) kept.emplace_back(name, ReadHostFile(Prog(name)));
        EXPECT_EQ(ReopenedBoth(), after);
        for (const auto& [name, bytes] : kept) WriteHostFile(Prog(name), bytes);
        // Or a new set begins (changing A) before B is opened again: B's
        // old journal is not taken for a member of the new set.
        ASSERT_EQ(FIO_JournalSetBegin(), 0);
        Open("A.PDB");
        EXPECT_EQ(DB_WriteRecordAt(db_, 1, 0, 3, "new"), 0);
        FIO_Close(&db_);
        Open("B.PDB");
        FIO_Close(&db_);
        EXPECT_EQ(FIO_JournalSetEnd(0), 0);
        EXPECT_EQ(ReadHostFile(Prog("B.PDB")), after.second);
        EXPECT_FALSE(Leftovers());
    }
    EXPECT_GT(dropped, 0);
    (void)before;
}

}  // namespace
