// The logs as CSV: field quoting and the Windows-1252 to UTF-8 mapping, the
// rows of each log, damaged and unreadable logs, and a file that is either
// written whole or not at all.
#include "tests/interchange/xchg_fixture.h"

#include <cerrno>

#include "app/interchange/csvexport.h"
#include "app/records/logs.h"
#include "host/host_files.h"
#include "vrax/files/fileio.h"

namespace {

TEST(CsvField, QuotingAndUtf8) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Apple", "Apple"},
        {"", ""},
        {"Apple, raw", "\"Apple, raw\""},
        {"12\" pizza", "\"12\"\" pizza\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {" padded ", "\" padded \""},
        {"Cr\xE8me br\xFBl\xE9" "e", "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e"},
        {"\x80 5", "\xE2\x82\xAC 5"},            // euro sign, from the 0x80-0x9F block
        {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"\x81", "\xC2\x81"},                    // undefined in the code page: kept as U+0081
        {"\xFF", "\xC3\xBF"},
    };
    for (const auto& c : cases) EXPECT_EQ(XchCsvField(c.in), c.out) << c.in;
}

class CsvTest : public XchTest {
protected:
    void SetUp() override {
        XchTest::SetUp();
        FoodItem apple = Food("FR00", "Apple, raw");
        apple.servingSize = D("3");
        apple.servingUnit = kUnitGram;
        apple.stats[0] = D("95");
        apple.stats[1] = D("0.5");
        apple.stats[25] = D("100");   // Vitamin A, stored in IU
        AddFoods(kFoodUserDbName, {apple});
        DietDb acts(kActiUserDbName, kDietModeReadWrite);
        ActiItem run{};
        run.id = Code("RU00");
        run.calories = D("5");
        run.mask = 0x0003;
        std::snprintf(run.name, sizeof run.name, "Running");
        ASSERT_EQ(ActiItemInsert(acts.get(), &run, 0), 0);
        acts.close();
        DietOpenDatabaseSet();
    }
    static void AddFoodEntry(int16_t index, uint32_t day, const char* code, const char* quantity, int16_t unit,
                             int16_t meal) {
        DietDb log(kFoodHistoryDbName, kDietModeReadWrite);
        FoodEntry e;
        DietInitRecord(&e);
        e.date = day;
        e.foodId = Code(code);
        e.quantity = D(quantity);
        e.unit = unit;
        e.meal = meal;
        ASSERT_EQ(FoodEntryInsert(log.get(), index, &e), 0);
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find("\r\n", at);
            if (end == std::string::npos) {
                lines.push_back(text.substr(at) + "<no line end>");
                break;
            }
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }
    static std::vector<std::string> Text(int16_t log, int32_t* rows = nullptr) {
        std::string text;
        int32_t n = -1;
        EXPECT_TRUE(XchCsvText(log, &text, &n, nullptr));
        if (rows) *rows = n;
        return Lines(text);
    }
    // The cells of a line, quotes removed (no line breaks inside cells here).
    static std::vector<std::string> Cells(const std::string& line) {
        std::vector<std::string> cells(1);
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                cells.emplace_back();
            } else {
                cells.back() += c;
            }
        }
        return cells;
    }
    // The first n cells, joined by "|".
    static std::string Head(const std::string& line, size_t n) {
        std::vector<std::string> cells = Cells(line);
        std::string out;
        for (size_t i = 0; i < n && i < cells.size(); ++i) out += (i ? "|" : "") + cells[i];
        return out;
    }
    static constexpr uint32_t kDay = kJan5;   // 2026-01-05
};

TEST_F(CsvTest, FoodRowsAreTheEntriesAmounts) {
    App().prefs.vitaminAUnit = 1;
    AppSetElementRows(false);
    // 1 g of a 3 g serving: a third of every amount, rounded to three decimals.
    // The second day's snack lies before its dinner in the log (as after a
    // meal was changed): the rows go by date and meal.
    AddFoodEntry(0, kDay, "FR00", "1", kUnitGram, kMealBreakfast);
    AddFoodEntry(1, kDay + kSecondsPerDay, "GONE", "1", kUnitServing, kMealSnack);
    AddFoodEntry(2, kDay + kSecondsPerDay, "FR00", "2", kUnitServing, kMealDinner);
    int32_t rows = 0;
    std::vector<std::string> lines = Text(kCsvFoodLog, &rows);
    EXPECT_EQ(rows, 3);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Head(lines[0], 10), "Date|Meal|Food|Code|Quantity|Unit|Servings|Calories (kcal)|Protein (g)|Carbs (g)");
    const size_t vitA = 7 + 25;
    EXPECT_EQ(Cells(lines[0])[vitA], "Vitamin A (mcg)");
    EXPECT_EQ(Head(lines[1], 10), "2026-01-05|Breakfast|Apple, raw|FR00|1|g|0.333|31.667|0.167|");
    EXPECT_EQ(Head(lines[2], 10), "2026-01-06|Dinner|Apple, raw|FR00|2|serv|2|190|1|");
    // The food exists nowhere: the entry stays, its amounts are empty.
    EXPECT_EQ(lines[3], "2026-01-06,Snack,,GONE,1,serv" + std::string(31, ','));
    // Every row has the header's 37 columns; 100/3 IU are 10 mcg, 200 IU 60 mcg.
    for (const std::string& l : lines) EXPECT_EQ(Cells(l).size(), 37u) << l;
    EXPECT_EQ(Cells(lines[1])[vitA], "10");
    EXPECT_EQ(Cells(lines[2])[vitA], "60");
    App().prefs.vitaminAUnit = 0;
    AppSetElementRows(false);
    lines = Text(kCsvFoodLog);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Cells(lines[0])[vitA], "Vitamin A (IU)");
    EXPECT_EQ(Cells(lines[2])[vitA], "200");
}

TEST_F(CsvTest, ExerciseAndMeasurementRows) {
    {
        DietDb log(kActiHistoryDbName, kDietModeReadWrite);
        ActiEntry e;
        DietInitRecord(&e);
        e.date = kDay;
        e.actiId = Code("RU00");
        e.mask = 0x0005;   // time and distance: the distance is the second slot
        e.values[0] = D("30");
        e.values[1] = D("3.25");
        ASSERT_EQ(ActiEntryInsert(log.get(), 0, &e), 0);
    }
    {
        DietDb log(kMeasHistoryDbName, kDietModeReadWrite);
        MeasEntry e;
        DietInitRecord(&e);
        e.date = kDay;
        e.values[0] = D("150.5");
        e.values[2] = D("21");
        ASSERT_EQ(MeasEntryInsert(log.get(), 0, &e), 0);
    }
    std::vector<std::string> acti = Text(kCsvExerciseLog);
    ASSERT_EQ(acti.size(), 2u);
    EXPECT_EQ(Head(acti[0], 6), "Date|Activity|Code|Time (min)|Calories|Distance");
    EXPECT_EQ(Head(acti[1], 6), "2026-01-05|Running|RU00|30||3.25");
    std::vector<std::string> meas = Text(kCsvMeasurementLog);
    ASSERT_EQ(meas.size(), 2u);
    EXPECT_EQ(Head(meas[0], 4), "Date|Weight (lbs)|Height (in)|Body Fat (%)");
    EXPECT_EQ(Head(meas[1], 4), "2026-01-05|150.5||21");
}

TEST_F(CsvTest, DamagedRecordsAreSkippedAndAnUnreadableLogFails) {
    AddFoodEntry(0, kDay, "FR00", "1", kUnitServing, kMealLunch);
    {
        // A record too short for an entry, after the good one.
        DietDb log(kFoodHistoryDbName, kDietModeReadWrite);
        ASSERT_EQ(DietDbInsert(log.get(), 1, 6), 0);
    }
    int32_t rows = 0;
    EXPECT_EQ(Text(kCsvFoodLog, &rows).size(), 2u);
    EXPECT_EQ(rows, 1);
    // No log at all: the header alone.
    EXPECT_EQ(Text(kCsvExerciseLog, &rows).size(), 1u);
    EXPECT_EQ(rows, 0);
    // A log file that is not a record database.
    WriteHostFile(Prog(kMeasHistoryDbName), Bytes(100, 0xEE));
    CsvExportResult r = XchCsvExport(kCsvMeasurementLog, 0, "!", "meas.csv", nullptr);
    EXPECT_TRUE(r.readFailed);
    EXPECT_FALSE(FIO_Exists(0, "!", "meas.csv"));
}

TEST_F(CsvTest, TheFileIsWrittenWholeOrNotAtAll) {
    for (int i = 0; i < 40; ++i) AddFoodEntry(int16_t(i), kDay + uint32_t(i / 4) * kSecondsPerDay, "FR00", "1", kUnitServing, kMealSnack);
    std::string whole;
    int32_t rows = 0;
    ASSERT_TRUE(XchCsvText(kCsvFoodLog, &whole, &rows, nullptr));
    const Bytes wholeBytes(whole.begin(), whole.end());
    const Bytes old = {'o', 'l', 'd'};
    auto run = [] { return XchCsvExport(kCsvFoodLog, 0, "!", "log.csv", nullptr); };

    WriteHostFile(Prog("log.csv"), old);
    HOST_FaultSet(hostfault::all, int64_t(1) << 40, 0, false, false);
    ASSERT_EQ(run().error, 0);
    int64_t calls = HOST_FaultCount();
    HOST_FaultClear();
    ASSERT_GT(calls, 2);
    EXPECT_EQ(ReadHostFile(Prog("log.csv")), wholeBytes);
    int failures = 0;
    for (int error : {ENOSPC, EIO}) {
        for (int64_t n = 1; n <= calls; ++n) {
            WriteHostFile(Prog("log.csv"), old);
            HOST_FaultSet(hostfault::all, n, error, false, false);
            CsvExportResult r = run();
            HOST_FaultClear();
            SCOPED_TRACE("error " + std::to_string(error) + " at call " + std::to_string(n));
            if (r.error != 0) {
                ++failures;
                EXPECT_EQ(ReadHostFile(Prog("log.csv")), old);
            } else {
                EXPECT_EQ(ReadHostFile(Prog("log.csv")), wholeBytes);
            }
            EXPECT_FALSE(FIO_Exists(0, "!", "log.csv.new"));
        }
    }
    EXPECT_GE(failures, 6);

    // An abort writes nothing.
    WriteHostFile(Prog("log.csv"), old);
    CsvExportResult r = XchCsvExport(kCsvFoodLog, 0, "!", "log.csv", [](int32_t index, int32_t) { return index >= 10; });
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(ReadHostFile(Prog("log.csv")), old);
    EXPECT_FALSE(FIO_Exists(0, "!", "log.csv.new"));
}

}  // namespace
