// Item picker benchmark: a generated food database of 7,200 items (seeded,
// always the same) in which "Fruits and Vegetables" holds 1,680 foods. Times
// listing that category and searching for "apple" over all foods, both as
// rows gathered in memory and as the whole fill of the picker form, beside
// the scratch-database method (one 93-byte record inserted and flushed per
// item, then the engine's sort), measured once.
//   bench_foodadd [folder]   (default: a fresh folder under /tmp)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/bench_timing.h"
#include "app/core/globals.h"
#include "app/core/start.h"
#include "app/logs/foodadd.h"
#include "app/logs/itempicker.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/items.h"
#include "host/host.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/files/fileio.h"
#include "vrax/forms/runtime.h"
#include "vrax/pdb/pdb.h"
#include "vrax/support/strings.h"

namespace {

// Builds its data set, writes it as the user food database, then times three ways of listing the
// same items and prints them side by side. Generate must run after the database set is open,
// because it takes its category codes from there, and the set is opened again once the foods are
// written. Each method also yields a row count, and the counts have to agree before anything is
// printed, so the times always compare equal amounts of work. Failures travel upward as false or
// -1 and end in exit code 1.
constexpr int kFoods = 7200;
constexpr uint32_t kSeed = 20261214;
// A category code packs two letters into 16 bits, the first in the high byte: 'F' is 70 and 'R' is
// 82, so this is 70 * 256 + 82 = 18002.
constexpr uint16_t kFruitVeg = uint16_t(('F' << 8) | 'R');

// The list lengths fix the size of the category: 56 produce names * 15 forms * 2 salt variants =
// 1,680. "Pineapple" also contains "apple", so the search finds it along with "Apple", 60 foods
// from this list.
const char* const kProduce[] = {
    "Apple", "Apricot", "Artichoke", "Asparagus", "Avocado", "Banana", "Beet", "Blackberry", "Blueberry",
    "Broccoli", "Brussels sprouts", "Cabbage", "Cantaloupe", "Carrot", "Cauliflower", "Celery", "Cherry", "Corn",
    "Cranberry", "Cucumber", "Eggplant", "Fig", "Grape", "Grapefruit", "Kale", "Kiwi", "Leek", "Lemon",
    "Lettuce", "Lime", "Mango", "Melon", "Mushroom", "Nectarine", "Okra", "Onion", "Orange", "Papaya", "Peach",
    "Pear", "Peas", "Pepper", "Pineapple", "Plum", "Potato", "Pumpkin", "Radish", "Raspberry", "Spinach",
    "Squash", "Strawberry", "Sweet potato", "Tomato", "Turnip", "Watermelon", "Zucchini"};
const char* const kForms[] = {"raw", "cooked, boiled", "canned", "frozen", "dried", "juice", "baked", "steamed",
                              "pickled", "puree", "with skin", "without skin", "sliced", "organic", "mashed"};
// A few names here, and "with apple" among the styles, contain the searched word, so the search
// also has hits outside the produce category.
const char* const kDishes[] = {
    "Bread", "Cheese", "Yogurt", "Chicken", "Beef", "Pork", "Turkey", "Salmon", "Tuna", "Rice", "Pasta",
    "Noodles", "Soup", "Sauce", "Cake", "Cookie", "Muffin", "Pie", "Cereal", "Crackers", "Beans", "Tofu",
    "Almonds", "Walnuts", "Milk", "Egg", "Butter", "Oil", "Tea", "Coffee", "Soda", "Candy", "Pancake", "Waffle",
    "Apple pie", "Apple strudel", "Applesauce cake", "Pizza", "Burrito", "Curry", "Lasagna", "Dumplings"};
const char* const kStyles[] = {"plain", "whole wheat", "low fat", "fried", "grilled", "roasted", "homemade",
                               "frozen", "prepared", "restaurant", "with apple", "spicy", "sweetened", "light"};

struct Generated {
    std::string name;
    uint16_t category;
};

// 1,680 foods of "Fruits and Vegetables" (each produce in each form, plain
// and salted) and the rest spread over the other 31 default categories.
std::vector<Generated> Generate() {
    std::mt19937 rng(kSeed);
    std::vector<uint16_t> codes;
    {
        std::vector<std::string> names, text;
        FoodCatsRows(false, false, &names, &text);
        // The codes arrive as decimal text. The produce category is held back so that the random
        // dishes below cannot add to its 1,680 foods.
        for (const std::string& c : text)
            if (uint16_t(std::atoi(c.c_str())) != kFruitVeg) codes.push_back(uint16_t(std::atoi(c.c_str())));
    }
    std::vector<Generated> foods;
    for (const char* p : kProduce)
        for (const char* f : kForms)
            for (const char* salt : {"", ", with salt"})
                foods.push_back({std::string(p) + ", " + f + salt, kFruitVeg});
    // Fills up the remaining 7,200 - 1,680 = 5,520 foods. Two dishes may draw the same name; they
    // still differ by the id that WriteItems gives them.
    while (int(foods.size()) < kFoods) {
        const char* dish = kDishes[rng() % std::size(kDishes)];
        const char* style = kStyles[rng() % std::size(kStyles)];
        std::string name = std::string(dish) + ", " + style + " #" + std::to_string(rng() % 1000);
        // Without any other category the code is 0, which also avoids a modulo by zero.
        foods.push_back({name, codes.empty() ? uint16_t(0) : codes[rng() % codes.size()]});
    }
    // The database is kept in code order, so the names come in a shuffled order.
    std::shuffle(foods.begin(), foods.end(), rng);
    return foods;
}

// Returns false so that a caller can report and leave in one statement.
bool Fail(const char* what) {
    std::fprintf(stderr, "bench_foodadd: %s failed\n", what);
    return false;
}

bool WriteItems(const std::vector<Generated>& foods);

// Every record write is a journaled, flushed change; the items are written
// without waiting for the disk (reading them is what is measured).
bool WriteDatabase(const std::vector<Generated>& foods) {
    HOST_SetFlushEnabled(false);
    // The result is kept rather than returned at once, so flushing is switched on again after a
    // failure too; the scratch method timed later depends on flushed insertions.
    bool ok = WriteItems(foods);
    HOST_SetFlushEnabled(true);
    return ok;
}

bool WriteItems(const std::vector<Generated>& foods) {
    DietDb db(kFoodUserDbName, kDietModeReadWrite);
    if (!db || DietDbSetHeader(db.get(), TAG("FD99")) != 0) return Fail("creating the food database");
    // All records are inserted in one call and then filled in place. The count is passed as
    // int16_t, so kFoods must not exceed 32,767.
    if (DietDbInsert(db.get(), 0, kFoodItemSize, int16_t(foods.size())) != 0) return Fail("inserting the records");
    for (size_t i = 0; i < foods.size(); ++i) {
        FoodItem item{};
        // Numbers start at 1: record 0 gets number 1, record 7199 gets 7200.
        item.id = DietIdFromNumber(int(i + 1));
        item.category = foods[i].category;
        item.servingSize = DietDecimal(100);
        // Every statistic is first marked as having no value; then only the first gets one,
        // cycling from 20 to 519.
        for (Decimal& s : item.stats) s = DietNoValue();
        item.stats[0] = DietDecimal(uint32_t(20 + i % 500));
        item.servingUnit = kUnitGram;
        // The item starts zeroed and the copy stops one byte short, so a name that is too long is
        // cut and still terminated.
        std::strncpy(item.name, foods[i].name.c_str(), sizeof item.name - 1);
        if (FoodItemWrite(db.get(), int16_t(i), &item) != 0) return Fail("writing an item");
    }
    return true;
}

// The scratch-database method, literally: every matching item checked with
// DietFindItem, appended to "BQtempdb" as a 93-byte record (each insertion
// flushed by the engine), the database sorted by name, the rows read back.
int16_t ByName(const void* a, const void* b, uint32_t) {
    // The name begins at byte 6 of a scratch record, after the 4-byte id and the 2-byte category.
    int c = std::strcmp(static_cast<const char*>(a) + 6, static_cast<const char*>(b) + 6);
    return int16_t(c < 0 ? -1 : c > 0 ? 1 : 0);
}

// With a search text the category is ignored; with null the category decides. Returns the number
// of rows, or -1 when the scratch database cannot be opened or written.
int ScratchList(uint16_t category, const char* search) {
    // A scratch database left by an earlier run is removed first, so that rows are counted from an
    // empty one.
    FIO_Delete(kDietVolume, kDietFolder, "BQtempdb");
    DietDb temp("BQtempdb", kDietModeReadWrite);
    if (!temp) return -1;
    const ItemDbList& list = DietItemDbList(kKindFood);
    int16_t rows = 0;
    for (int16_t d = 0; d < list.count; ++d) {
        DietDb db(list.names[d], kDietModeRead);
        for (int16_t i = 0, n = DietDbCount(db.get()); i < n; ++i) {
            char name[kFoodNameSize];
            Tag id = 0;
            uint16_t cat = 0;
            if (FoodItemReadSummary(db.get(), i, name, &id, &cat) != 0) continue;
            if (search ? !STR_FindCaseless(name, search) : cat != category) continue;
            int16_t foundDb = -1, foundRec = 0;
            // An item whose id is found in an earlier database of the list was already handled
            // there, so it is skipped here. An id that is not found keeps its row.
            if (DietFindItem(id, nullptr, kKindFood, nullptr, &foundRec, &foundDb) == 0 && foundDb < d) continue;
            // Layout: id at 0, category at 4, name at 6, record index at 87, database index at 89;
            // the last two bytes stay zero. The name has to end before byte 87, or the index
            // written next would overwrite its tail.
            uint8_t record[93] = {};
            std::memcpy(record, &id, 4);
            std::memcpy(record + 4, &cat, 2);
            std::memcpy(record + 6, name, kFoodNameSize);
            std::memcpy(record + 87, &i, 2);
            std::memcpy(record + 89, &d, 2);
            if (DietDbInsert(temp.get(), rows, 93) != 0 ||
                DB_WriteRecordAt(temp.get(), rows, 0, 93, record) != 0)
                return -1;
            ++rows;
        }
    }
    DB_Sort(temp.get(), ByName, 0);
    std::vector<uint8_t> bytes;
    // The rows are fetched only so that reading them back counts in the measured time.
    for (int16_t i = 0; i < rows; ++i) DietDbFetch(temp.get(), i, &bytes);
    // Closed before the file is deleted.
    temp.close();
    FIO_Delete(kDietVolume, kDietFolder, "BQtempdb");
    return rows;
}

// The picker form with the category selected in its hidden lists.
void SelectCategory(Form* f, uint16_t code) {
    Control* catl = CTL_Find(f, TAG("catl"));
    Control* ctid = CTL_Find(f, TAG("ctid"));
    CTL_SetText(catl, 0, "Chosen");
    // The code is stored as decimal text, "18002" for the produce category. The fill gets no
    // category argument, so it depends on this selection.
    CTL_SetText(ctid, 0, std::to_string(code).c_str());
    CTL_SetValue(catl, 0);
}

bool Run() {
    DietOpenDatabaseSet();   // the category database, for the codes
    std::vector<Generated> foods = Generate();
    if (!WriteDatabase(foods)) return false;
    DietOpenDatabaseSet();
    Form* form = nullptr;
    if (GUI_DialogLoad(&form, TAG("fAdd"), TAG("FORM")) != 0 || !form) return Fail("loading the picker form");
    GUI_FormDraw(form, true);
    SelectCategory(form, kFruitVeg);

    // An odd number of runs gives BenchTime a true middle value: index 9 / 2 = 4 of the sorted
    // times.
    constexpr int kRuns = 9;
    size_t catRows = 0, searchRows = 0;
    int16_t catFill = 0, searchFill = 0;
    auto gatherCat = BenchTime(kRuns, [&] { catRows = DietItemRowsGather(kKindFood, kFruitVeg, nullptr, nullptr).size(); });
    auto fillCat = BenchTime(kRuns, [&] { catFill = DietItemListBuild(form, 0, kKindFood, nullptr); });
    auto gatherSearch = BenchTime(kRuns, [&] { searchRows = DietItemRowsGather(kKindFood, 0, "apple", nullptr).size(); });
    auto fillSearch = BenchTime(kRuns, [&] { searchFill = DietItemListBuild(form, 0, kKindFood, "apple"); });
    GUI_FormClose(&form);
    // A negative fill count turns into a huge size_t here and so fails the comparison as well.
    if (catRows != size_t(catFill) || searchRows != size_t(searchFill)) return Fail("row counts");

    int scratchCat = 0, scratchSearch = 0;
    // With a single run, the median and the worst time are the same value.
    auto scratchCatMs = BenchTime(1, [&] { scratchCat = ScratchList(kFruitVeg, nullptr); });
    auto scratchSearchMs = BenchTime(1, [&] { scratchSearch = ScratchList(0, "apple"); });
    // The -1 of a failed ScratchList can never equal a row count, so it is caught here too.
    if (scratchCat != int(catRows) || scratchSearch != int(searchRows)) return Fail("scratch row counts");

    std::printf("Item picker, %d foods (seed %u); wall-clock / processor time in ms\n", kFoods, kSeed);
    std::printf("  %-32s %5s  %-15s %-15s %-17s\n", "", "rows", "gather", "picker fill", "scratch db (once)");
    auto line = [](const char* what, size_t rows, BenchTiming g, BenchTiming f, BenchTiming s) {
        std::printf("  %-32s %5zu  %6.1f / %6.1f %6.1f / %6.1f %8.1f / %6.1f\n", what, rows, g.wall, g.cpu, f.wall,
                    f.cpu, s.wall, s.cpu);
    };
    line("category Fruits and Vegetables", catRows, gatherCat, fillCat, scratchCatMs);
    line("search \"apple\" over all foods", searchRows, gatherSearch, fillSearch, scratchSearchMs);
    std::printf("  (medians of %d runs; the picker fill is DietItemListBuild on the form: progress box and lists)\n",
                kRuns);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Sets the user folders before AppStart runs. Being declared first, it is destroyed last, so a
    // temporary folder is removed only after AppStop.
    BenchFolder folder(argc, argv);
    if (!folder) return 1;
    if (AppStart() != 0) return 1;
    // The outcome is held until AppStop has run, so the program is shut down the same way after a
    // failed benchmark.
    bool ok = Run();
    AppStop();
    return ok ? 0 : 1;
}
