// Full disks and failing disks: every record operation is run with the host
// failing (ENOSPC or EIO) at each of its file calls in turn. An operation that
// reports failure must leave the database exactly as before, one that reports
// success exactly as after, and no journal may be left behind.
#include <errno.h>

#include <filesystem>
#include <functional>

#include "tests/pdb/pdb_fixture.h"

namespace {

struct Operation {
    const char* name;
    std::function<Err(FileRec*)> run;
    bool startEmpty = false;
};

int16_t ByFirstByte(const void* a, const void* b, uint32_t) {
    return int16_t(*static_cast<const uint8_t*>(a) - *static_cast<const uint8_t*>(b));
}

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> ops = {
        {"insert in the middle", [](FileRec* f) { return DB_InsertRecords(f, 5, 40, 2, nullptr); }},
        {"append", [](FileRec* f) { return DB_InsertRecords(f, DB_NumRecords(f), 3000, 1, nullptr); }},
        {"insert into an empty file", [](FileRec* f) { return DB_InsertRecords(f, 0, 24, 1, nullptr); }, true},
        {"insert a record with its data",
         [](FileRec* f) {
             const std::string data(77, 'D');
             return DB_InsertRecordData(f, 4, 80, data.data(), uint32_t(data.size()));
         }},
        {"remove", [](FileRec* f) { return DB_RemoveRecords(f, 3, 2, nullptr); }},
        {"remove every record", [](FileRec* f) { return DB_RemoveRecords(f, 0, DB_NumRecords(f), nullptr); }},
        {"grow a record", [](FileRec* f) { return DB_ResizeRecord(f, 2, 2500, nullptr); }},
        {"shrink a record", [](FileRec* f) { return DB_ResizeRecord(f, 4, 3, nullptr); }},
        {"grow the last record",
         [](FileRec* f) { return DB_ResizeRecord(f, int16_t(DB_NumRecords(f) - 1), 900, nullptr); }},
        {"move forwards", [](FileRec* f) { return DB_MoveRecords(f, 1, 7, 3, nullptr); }},
        {"move backwards", [](FileRec* f) { return DB_MoveRecords(f, 8, 0, 2, nullptr); }},
        {"sort",
         [](FileRec* f) {
             DB_Sort(f, ByFirstByte, 0);
             return Err(0);
         }},
        {"write a record",
         [](FileRec* f) {
             std::string text(size_t(DB_RecordSize(f, 6)), 'W');
             return DB_WriteRecordAt(f, 6, 0, uint32_t(text.size()), text.data());
         }},
        {"fill part of a record",
         [](FileRec* f) {
             DbRecord* r = nullptr;
             if (!DB_LockRecord(&r, f, 9, 2, 0)) return Err(1);
             Err e = DB_Fill(r, 0, 0xAB, 0);
             DB_ReleaseRecord(&r);
             return e;
         }},
        {"a group of changes",
         [](FileRec* f) {
             if (Err e = DB_GroupBegin(f)) return e;
             const std::string data(30, 'G');
             Err e = DB_InsertRecords(f, 2, 30, 1, nullptr);
             if (!e) e = DB_WriteRecordAt(f, 2, 0, uint32_t(data.size()), data.data());
             if (!e) e = DB_RemoveRecords(f, 7, 2, nullptr);
             if (!e) e = DB_ResizeRecord(f, 4, 700, nullptr);
             if (!e) DB_Sort(f, ByFirstByte, 0);
             return DB_GroupEnd(f, e);
         }},
        {"set header fields",
         [](FileRec* f) {
             uint32_t date = 0x12345678;
             uint16_t version = 3;
             return DB_SetInfo(f, 0, "Renamed", nullptr, &version, &date, nullptr, nullptr, nullptr, nullptr);
         }},
    };
    return ops;
}

class FaultTable : public PdbTest {
protected:
    // Flush calls still count and fail; only the waiting for the disk is skipped.
    void SetUp() override {
        PdbTest::SetUp();
        HOST_SetFlushEnabled(false);
    }
    void TearDown() override {
        HOST_FaultClear();
        HOST_SetFlushEnabled(true);
        PdbTest::TearDown();
    }
    // The starting database: twelve records of different sizes, first bytes out of order.
    std::vector<uint8_t> Start(bool empty) {
        std::filesystem::remove(Prog("Start.PDB"));
        Open("Start.PDB");
        if (!empty)
            for (int i = 0; i < 12; ++i) Append(std::string(1, char('a' + (i * 7) % 12)) + std::string(size_t(20 + i * 13), char('0' + i)));
        FIO_Close(&db_);
        return ReadHostFile(Prog("Start.PDB"));
    }
    bool JournalLeft() const { return std::filesystem::exists(Prog(name_ + ".jnl")); }
};

TEST_F(FaultTable, AFailureAtAnyCallLeavesTheDatabaseBeforeOrAfter) {
    struct Failure {
        unsigned calls;
        int error;
        bool persistent;
    };
    const Failure failures[] = {
        {hostfault::all, ENOSPC, false},
        {hostfault::all, EIO, false},
        {hostfault::all, ENOSPC, true},
        {hostfault::extend, ENOSPC, true},
        {hostfault::flush | hostfault::rename | hostfault::remove, EIO, true},
    };
    int failedRuns = 0, cleanRuns = 0;
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        std::vector<uint8_t> start = Start(op.startEmpty);
        // The state after the operation, and how many host calls it makes.
        WriteHostFile(Prog("Op.PDB"), start);
        Open("Op.PDB");
        HOST_FaultSet(hostfault::all, int64_t(1) << 40, 0, false, false);
        ASSERT_EQ(op.run(db_), 0);
        int64_t calls = HOST_FaultCount();
        HOST_FaultClear();
        FIO_Close(&db_);
        std::vector<uint8_t> after = ReadHostFile(Prog("Op.PDB"));
        ASSERT_NE(after, start);
        ASSERT_GT(calls, 3);

        for (const Failure& fail : failures)
            for (int64_t n = 1; n <= calls; ++n) {
                SCOPED_TRACE("failure at call " + std::to_string(n) + (fail.persistent ? " and on" : "") +
                             ", errno " + std::to_string(fail.error) + ", kinds " + std::to_string(fail.calls));
                WriteHostFile(Prog("Op.PDB"), start);
                Open("Op.PDB");
                HOST_FaultSet(fail.calls, n, fail.error, fail.persistent, false);
                Err e = op.run(db_);
                bool hit = HOST_FaultCount() >= n;
                HOST_FaultClear();
                if (!hit) continue;
                if (!fail.persistent) {
                    // Rolled back at once: the open handle already reads the old records.
                    EXPECT_FALSE(JournalLeft());
                    if (e) {
                        EXPECT_EQ(Bytes(), start);
                    }
                }
                FIO_Close(&db_);
                Open("Op.PDB");  // plays back a journal that could not be played back before
                EXPECT_FALSE(JournalLeft());
                std::vector<uint8_t> now = Bytes();
                bool isSort = std::string(op.name) == "sort";  // reports nothing
                if (e || (isSort && now == start)) {
                    ++failedRuns;
                    EXPECT_EQ(now, start) << "a failed operation changed the database";
                } else {
                    ++cleanRuns;
                    EXPECT_EQ(now, after) << "success was reported for an incomplete change";
                }
                FIO_Close(&db_);
            }
    }
    // Nearly every failure is reported; only one after the journal is gone
    // (flushing the folder of its deletion) leaves the operation done.
    EXPECT_GT(failedRuns, 10 * cleanRuns);
}

}  // namespace
