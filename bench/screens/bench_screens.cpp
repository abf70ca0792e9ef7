// Screens benchmark: years of data, timed as the user meets it. A data set
// built from a fixed seed (a food log of 32,000 entries over 3,200 days,
// 1,600 exercise days, 3,200 measurement days, 8,000 foods and 40
// activities) is put into a folder, then the real program runs on the
// headless host and a fixed list of user actions is played into it the way
// the scenario driver does: each action's time runs from posting its input
// until the program waits for input again, everything it draws and writes
// (flushes included) in between.
//   bench_screens [folder]   (default: a fresh folder under /tmp)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "app/core/globals.h"
#include "app/core/prefs.h"
#include "app/core/start.h"
#include "app/records/archiveyears.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/history.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "host/headless/headless.h"
#include "host/host.h"
#include "vrax/controls/controls.h"
#include "vrax/controls/ctl_internal.h"
#include "vrax/files/fileio.h"
#include "vrax/forms/runtime.h"
#include "vrax/pdb/pdb.h"
#include "vrax/support/dates.h"
#include "vrax/support/memory.h"
#include "vrax/support/notify.h"
#include "vrax/support/tick.h"

namespace {

// Every random draw comes from one generator with this seed, so repeated runs of the same build
// time the same data.
constexpr uint32_t kSeed = 20261214;
constexpr int kFoods = 8000;
constexpr int kBigCategoryFoods = 1700;
constexpr int kActivities = 40;
// Days times entries per day gives 32,000 records, close to the 32,767 that the int16_t record
// count in WriteDb can hold. At ten a day the limit is 3,276 days.
constexpr int kDays = 3200;
constexpr int kPerDay = 10;
constexpr uint32_t kDay = 86400;
constexpr int64_t kUnixFrom1904 = 2082844800;   // seconds from 1904 to 1970
// TapRowText compares the whole text, so the number in it must change together with
// kBigCategoryFoods.
constexpr const char* kBigCategory = "Beans and Soy (1700)";   // as the category list shows it

using Clock = std::chrono::steady_clock;
double MsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Reads exactly four characters, so a tag literal must have at least that many.
Tag TagOf(const char* t) { return MakeTag(t[0], t[1], t[2], t[3]); }

// Turns a tag back into text, highest byte first: 0x4D61696E becomes "Main". Idle uses it to
// compare the top form with the expected one.
std::string TagText(Tag t) {
    std::string s;
    for (int i = 3; i >= 0; --i) s += char((t >> (8 * i)) & 0xFF);
    return s;
}

// ---- the data set ----

std::mt19937 g_rng(kSeed);

// A database of equal-size records written in one go: header, one insertion
// of every record, then all their bytes in one write.
bool WriteDb(const char* name, Tag type, int16_t size, const std::vector<uint8_t>& bytes) {
    // Starting from a deleted file means the records inserted below are the only ones in the
    // database.
    FIO_Delete(kDietVolume, kDietFolder, name);
    DietDb db(name, kDietModeReadWrite);
    if (!db || DietDbSetHeader(db.get(), type) != 0) return false;
    // The byte count must be a multiple of the record size, which Append ensures by growing the
    // buffer one full record at a time.
    auto count = int16_t(bytes.size() / size_t(size));
    if (count == 0) return true;
    if (DietDbInsert(db.get(), 0, size, count) != 0) return false;
    int32_t at = 0;
    // Asks where the data of record 0 begins. The equal-size records inserted together are taken
    // to follow one another from there, which is what allows a single write to fill them all.
    if (DB_RecordBounds(db.get(), 0, nullptr, nullptr, nullptr, &at) != 0) return false;
    FIO_Seek(db.get(), at, 0);
    return FIO_Write(db.get(), bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size());
}

template <class Record, class Pack>
void Append(std::vector<uint8_t>& out, const Record& r, int16_t size, Pack pack) {
    size_t at = out.size();
    // The buffer grows first and the address is taken afterwards, because resize can move the
    // bytes.
    out.resize(at + size_t(size));
    pack(r, out.data() + at, size_t(size));
}

// Packs two letters with the first in the high byte: "BE" gives 0x4245.
uint16_t CategoryCode(const char* two) { return uint16_t((uint8_t(two[0]) << 8) | uint8_t(two[1])); }

// 8,000 foods in code order: "Beans and Soy" holds 1,700 of them (the largest
// category), the rest are spread over the other categories; about one name
// in fifteen has "apple" in it.
bool BuildFoods() {
    static const char* const kBeans[] = {"Black beans", "Chickpeas", "Edamame", "Kidney beans", "Lentils",
                                         "Lima beans", "Mung beans", "Navy beans", "Pinto beans", "Soybeans",
                                         "Tempeh", "Tofu", "Split peas", "Fava beans", "Adzuki beans",
                                         "Cannellini", "Black-eyed peas"};
    static const char* const kForms[] = {"raw", "boiled", "canned", "dried", "sprouted", "baked", "refried",
                                         "with apple", "in sauce", "mashed"};
    static const char* const kDishes[] = {"Bread", "Cheese", "Yogurt", "Chicken", "Beef", "Pork", "Salmon",
                                          "Rice", "Pasta", "Soup", "Cake", "Cookie", "Muffin", "Pie", "Cereal",
                                          "Apple pie", "Applesauce", "Pizza", "Curry", "Tea", "Milk", "Egg"};
    static const char* const kStyles[] = {"plain", "whole wheat", "low fat", "fried", "grilled", "roasted",
                                          "homemade", "frozen", "restaurant", "spicy", "light", "with apple"};
    static const char* const kOther[] = {"DA", "FR", "GR", "ME", "NU", "SF", "SO", "AM", "AS", "IN", "IT",
                                         "MX", "MD", "OT", "BV", "BK", "OI", "DS", "SN"};
    struct Named {
        std::string name;
        uint16_t category;
    };
    std::vector<Named> foods;
    for (int i = 0; i < kBigCategoryFoods; ++i) {
        // The bean changes with every food and the form after each round of 17: food 20 is "Kidney
        // beans, boiled #20". One form in ten is "with apple", which puts 170 apple names in this
        // category.
        std::string name = std::string(kBeans[i % std::size(kBeans)]) + ", " +
                           kForms[(i / std::size(kBeans)) % std::size(kForms)] + " #" + std::to_string(i);
        foods.push_back({name, CategoryCode("BE")});
    }
    // Fills up the remaining 6,300 foods by random draws from the other categories. Names may
    // repeat here, since identity comes from the id given below.
    while (int(foods.size()) < kFoods) {
        std::string name = std::string(kDishes[g_rng() % std::size(kDishes)]) + ", " +
                           kStyles[g_rng() % std::size(kStyles)] + " #" + std::to_string(g_rng() % 10000);
        foods.push_back({name, CategoryCode(kOther[g_rng() % std::size(kOther)])});
    }
    // Without the shuffle the largest category would occupy the first 1,700 codes in one block.
    // Mixed, its foods are scattered over the whole database.
    std::shuffle(foods.begin(), foods.end(), g_rng);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kFoods; ++i) {
        FoodItem item{};
        // The food at position i has number i + 1. BuildLogs relies on this when it stores an id
        // together with a cached position.
        item.id = DietIdFromNumber(i + 1);
        item.category = foods[size_t(i)].category;
        item.servingSize = DietDecimal(1);
        for (Decimal& s : item.stats) s = DietNoValue();
        // The first four statistics get values from 5 to 404, and the rest keep "no value". Food
        // 100, statistic 2 gives 5 + (700 + 26) % 400 = 331.
        for (int k = 0; k < 4; ++k) item.stats[k] = DietDecimal(uint32_t(5 + (i * 7 + k * 13) % 400));
        item.servingUnit = kUnitServing;
        // The item starts out zeroed and the copy stops one byte short, so a name that is too long
        // is cut and still ends with a zero.
        std::strncpy(item.name, foods[size_t(i)].name.c_str(), sizeof item.name - 1);
        Append(bytes, item, kFoodItemSize, FoodItemPack);
    }
    return WriteDb(kFoodUserDbName, TAG("FD99"), kFoodItemSize, bytes);
}

bool BuildActivities() {
    static const char* const kKinds[] = {"Cycling", "Hiking", "Rowing", "Running", "Swimming", "Walking",
                                         "Yoga", "Tennis"};
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kActivities; ++i) {
        ActiItem item{};
        item.id = DietIdFromNumber(i + 1);
        item.calories = DietDecimal(uint32_t(20 + i % 7 * 5), -1);
        item.mask = 7;
        // Eight kinds at five paces make 40 distinct names: activity 17 is "Hiking, pace 3".
        std::snprintf(item.name, sizeof item.name, "%s, pace %d", kKinds[i % std::size(kKinds)], i / 8 + 1);
        Append(bytes, item, kActiItemSize, ActiItemPack);
    }
    return WriteDb(kActiUserDbName, TAG("AC99"), kActiItemSize, bytes);
}

// The three logs: ten foods a day, exercise every other day (one or two
// activities), a measurement every day.
bool BuildLogs(uint32_t firstDay) {
    // Filled day by day from the oldest, so all three logs are written in date order and need no
    // sort afterwards.
    std::vector<uint8_t> food, acti, meas;
    for (int d = 0; d < kDays; ++d) {
        uint32_t day = firstDay + uint32_t(d) * kDay;
        for (int k = 0; k < kPerDay; ++k) {
            FoodEntry e{};
            DietInitRecord(&e);
            e.date = day;
            // This is the position from 0, while the id number is one higher, matching BuildFoods.
            int item = int(g_rng() % kFoods);
            e.foodId = DietIdFromNumber(item + 1);
            e.itemIndex = int16_t(item);   // the cached position, as the program stores it
            e.dbIndex = 0;
            e.quantity = DietDecimal(uint32_t(5 + g_rng() % 20), -1);
            e.unit = kUnitServing;
            // Spreads the ten entries over meals 0 to 3 as 3, 2, 3 and 2: entry 4 gives 16 / 10 =
            // 1, entry 5 gives 20 / 10 = 2.
            e.meal = int16_t(k * 4 / kPerDay);
            Append(food, e, kFoodEntrySize, FoodEntryPack);
        }
        if (d % 2 == 0) {
            // Stops one short of the last activity because a second one may follow: at most 38 + 1
            // + 1 = 40, the highest id there is.
            int first = int(g_rng() % (kActivities - 1));
            // The comparison adds 0 or 1. Inside the even days it holds for multiples of 6, so
            // days 0, 6 and 12 get two activities.
            for (int k = 0; k < 1 + (d % 3 == 0); ++k) {
                ActiEntry e{};
                DietInitRecord(&e);
                e.date = day;
                e.actiId = DietIdFromNumber(first + k + 1);
                e.mask = 7;
                for (Decimal& v : e.values) v = DietNoValue();
                e.values[0] = DietDecimal(uint32_t(20 + g_rng() % 60));
                e.values[1] = DietDecimal(uint32_t(100 + g_rng() % 500));
                e.values[2] = DietDecimal(uint32_t(10 + g_rng() % 100), -1);
                e.spare = -999;
                Append(acti, e, kActiEntrySize, ActiEntryPack);
            }
        }
        MeasEntry m{};
        DietInitRecord(&m);
        m.date = day;
        m.unused = 0;
        for (Decimal& v : m.values) v = DietNoValue();
        for (int16_t& s : m.spare) s = 0;
        // The base rises by one every ten days and starts again after 2,000 days, with a random 0
        // to 9 on top: day 250 gives 1725 to 1734.
        m.values[0] = DietDecimal(uint32_t(1700 + (d / 10) % 200 + g_rng() % 10), -1);
        // This value exists on every seventh day only, so the graph and the report also meet days
        // that lack it.
        if (d % 7 == 0) m.values[3] = DietDecimal(uint32_t(320 + g_rng() % 40), -1);
        Append(meas, m, kMeasEntrySize, MeasEntryPack);
    }
    return WriteDb(kFoodHistoryDbName, kDietLogType, kFoodEntrySize, food) &&
           WriteDb(kActiHistoryDbName, kDietLogType, kActiEntrySize, acti) &&
           WriteDb(kMeasHistoryDbName, kDietLogType, kMeasEntrySize, meas);
}

bool BuildData(uint32_t firstDay, uint32_t today) {
    // Creates the full set first. The builders then replace the five databases that need bulk
    // data, and the others stay as created.
    DietCreateMissingDatabases();
    if (!BuildFoods() || !BuildActivities() || !BuildLogs(firstDay)) return false;
    {
        // The block closes the goals database before the preferences are written.
        DietDb goals(kFoodGoalsDbName, kDietModeReadWrite);
        FoodGoal g{2000, DietNoValue(), DietNoValue(), DietNoValue()};
        if (!goals || FoodGoalWrite(goals.get(), &g) != 0) return false;
    }
    // Tips already seen; reports of the last year with every statistic.
    SavedPrefs p{};
    // Defaults come first because the lines after it override single fields.
    PrefsSetDefaults(p, today, 800);
    p.tipFlags = 0xFFFFFFFFu;
    p.reportOutput = 0;
    // Counting both ends, the range from here to today spans 365 days.
    p.reportFrom = today - 364 * kDay;
    p.reportFoodStats = p.reportActiStats = p.reportMeasStats = 0xFFFFFFFFu;
    PrefsSave(p, kPrefsVersion);
    return true;
}

// ---- playing user actions ----

struct Step {
    // Steps that share a figure name are collected as repeated runs of one figure.
    std::string figure;        // empty: a step that is not timed
    std::function<bool()> act; // gives the program its input; false when it cannot
    std::string form;          // the top form expected afterwards ("" any)
    std::function<std::string()> check;  // "" when what the step did is right
};

struct Figure {
    // One time per run of the figure, in the order measured. Print sorts a copy.
    std::vector<double> ms;
    double goal = 0;
};

struct Player {
    std::vector<Step> steps;
    // Index of the step to hand out next, so the step under way is steps[next - 1].
    size_t next = 0;
    // True from the moment a step's input is given until the next wait for input. Idle books a
    // time only while it is set.
    bool inFlight = false;
    Clock::time_point started;
    // The first failure. Once it is set no further step is played and the program is told to
    // close.
    std::string error;
    std::map<std::string, Figure> figures;
    // The map sorts by name, so this list keeps the figures in the order they first occurred, for
    // printing.
    std::vector<std::string> order;
    bool trace = false;   // BENCH_TRACE set: each step is named on stderr as it starts
};
// Shared by the queueing functions, the idle hook and RunProgram. The hook is a plain function and
// has no other way to reach the steps.
Player g;

void Record(const std::string& figure, double ms) {
    if (figure.empty()) return;
    if (!g.figures.count(figure)) g.order.push_back(figure);
    g.figures[figure].ms.push_back(ms);
}

void PostClose() {
    HostEvent e;
    e.kind = HostEventKind::Close;
    HOST_PostEvent(e);
}

void PostMouse(HostEventKind kind, int x, int y) {
    HostEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = 1;
    HOST_PostEvent(e);
}

void TapAt(int x, int y) {
    PostMouse(HostEventKind::MouseDown, x, y);
    PostMouse(HostEventKind::MouseUp, x, y);
}

bool Fail(const std::string& what) {
    // Keeps the first message, since later ones tend to be consequences of it. The constant false
    // lets callers write `return Fail(...)`.
    if (g.error.empty()) g.error = what;
    return false;
}

// Key down, its character (Enter), key up.
bool Key(uint16_t vk) {
    HostEvent e;
    e.kind = HostEventKind::KeyDown;
    e.key = vk;
    HOST_PostEvent(e);
    if (vk == 0x0D) {
        HostEvent c;
        c.kind = HostEventKind::Char;
        c.ch = 0x0D;
        HOST_PostEvent(c);
    }
    e.kind = HostEventKind::KeyUp;
    HOST_PostEvent(e);
    return true;
}

bool Type(const char* text) {
    for (const char* p = text; *p; ++p) {
        HostEvent e;
        e.kind = HostEventKind::Char;
        // The cast keeps bytes above 0x7F positive, where a signed char would be extended to a
        // negative code.
        e.ch = uint8_t(*p);
        HOST_PostEvent(e);
    }
    return true;
}

Control* Find(const char* tag) {
    Form* f = GUI_FormGetForm(0);
    Control* c = f ? CTL_Find(f, TagOf(tag)) : nullptr;
    // Records the missing control here, so callers simply return false.
    if (!c) Fail(std::string("the top form has no control ") + tag);
    return c;
}

bool Tap(const char* tag) {
    Form* f = GUI_FormGetForm(0);
    Control* c = Find(tag);
    if (!c) return false;
    // A tap at the place of a hidden control would go to whatever is shown there, and the wrong
    // action would be timed.
    if (!CTL_IsVisible(c)) return Fail(std::string(tag) + " is not visible");
    // Control bounds are relative to the form, so both origins are added: a form at x 10 with a
    // control at x 20, 40 wide, is tapped at x 50.
    TapAt(f->bounds.x + c->bounds.x + c->bounds.w / 2, f->bounds.y + c->bounds.y + c->bounds.h / 2);
    return true;
}

// A shown row of a list (also an open pop-up list) of the top form.
bool TapRow(const char* tag, int row) {
    Form* f = GUI_FormGetForm(0);
    Control* c = Find(tag);
    if (!c) return false;
    int top = int(c->word), rows = LST_Rows(c), lh = LST_LineHeight(c);
    if (row < top || row >= top + rows || row >= CTL_GetCount(c))
        return Fail(std::string("row ") + std::to_string(row) + " of " + tag + " is not shown");
    // An open pop-up list lies in window coordinates, over every form.
    const bool popped = c->flags & ctlflag::popped;
    TapAt((popped ? 0 : f->bounds.x) + c->bounds.x + c->bounds.w / 2,
          (popped ? 0 : f->bounds.y) + c->bounds.y + (row - top) * lh + lh / 2);
    return true;
}

// The row of a list whose text is `text`.
bool TapRowText(const char* tag, const char* text) {
    Control* c = Find(tag);
    if (!c) return false;
    std::string rows;
    // Collects the texts it passes, so that a failed search can tell what the list held. A match
    // goes through TapRow and must therefore also be scrolled into view.
    for (int16_t i = 0; i < CTL_GetCount(c); ++i) {
        if (std::strcmp(CTL_GetItemText(c, i), text) == 0) return TapRow(tag, i);
        rows += std::string(" \"") + CTL_GetItemText(c, i) + "\"";
    }
    return Fail(std::string(tag) + " has no row \"" + text + "\"; it holds" + rows);
}

// Button n (from 0) of an alert's button row.
bool TapButton(int n) {
    Form* f = GUI_FormGetForm(0);
    if (!f) return Fail("no form is open");
    for (Control* c = CTL_First(f); c; c = CTL_Next(c))
        if (c->kind == ctlkind::btns && c->tag == Tag(n + 1) && CTL_IsVisible(c)) {
            TapAt(f->bounds.x + c->bounds.x + c->bounds.w / 2, f->bounds.y + c->bounds.y + c->bounds.h / 2);
            return true;
        }
    return Fail("the top form has no button " + std::to_string(n));
}

// What the menu bar sends when the user picks an item (handled at once).
bool Menu(const char* tag) {
    Form* top = GUI_FormGetForm(0);
    if (!top) return Fail("no form is open");
    // The event is handled inside this call and not queued. A timed menu step would still include
    // it, because Idle starts the clock before it calls the action.
    GUI_FormSendEvent(top, formevt::menu, intptr_t(TagOf(tag)));
    return true;
}

int LogCount(const char* name) {
    // Opens the log anew and closes it on return, so the count comes from the database itself and
    // not from what a form shows.
    DietDb db(name, kDietModeRead);
    return DietDbCount(db.get());
}

void Add(const std::string& figure, std::function<bool()> act, const char* form = "",
         std::function<std::string()> check = nullptr) {
    g.steps.push_back({figure, std::move(act), form, std::move(check)});
}

// Called by the headless host whenever the program waits for input: the
// action under way has ended; its time is taken and the next one given.
void Idle(uint32_t) {
    // Read before anything else, so the bookkeeping and checks below do not count towards the
    // step.
    Clock::time_point now = Clock::now();
    if (g.inFlight) {
        g.inFlight = false;
        const Step& s = g.steps[g.next - 1];
        Record(s.figure, MsBetween(g.started, now));
        Form* top = GUI_FormGetForm(0);
        std::string at = top ? TagText(top->tag) : "(none)";
        // The form is compared first, and the step's own check runs only when it matches, since
        // the check may look for controls of that form.
        if (!s.form.empty() && at != s.form)
            Fail("after \"" + (s.figure.empty() ? std::string("a step") : s.figure) + "\" the top form is " + at +
                 ", expected " + s.form);
        else if (s.check)
            if (std::string e = s.check(); !e.empty()) Fail(s.figure + ": " + e);
    }
    // Hands out one step and returns, which lets the program process the input. An action that
    // returns false is not timed, and if it recorded an error the loop ends.
    while (g.error.empty() && g.next < g.steps.size()) {
        Step& s = g.steps[g.next++];
        if (g.trace) std::fprintf(stderr, "step %zu: %s\n", g.next - 1, s.figure.c_str());
        g.inFlight = true;
        // Set before the action runs, so posting the input is part of the measured time.
        g.started = Clock::now();
        if (s.act()) return;
        g.inFlight = false;
    }
    // Reached after the last step or after an error. Closing the program makes AppMain return to
    // RunProgram.
    PostClose();
}

// Runs the program once with the steps queued so far; the time from its
// start to its first wait for input (its first frame drawn) is `startFigure`.
bool RunProgram(int64_t unixNow, const std::string& startFigure) {
    // The program takes its current day from this clock, which decides the day its main screen and
    // logs open on.
    HOST_SetFakeClock(true, unixNow, 100000);
    g.next = 0;
    g.inFlight = false;
    Clock::time_point t = Clock::now();
    HOST_HeadlessSetIdleHook(Idle);
    // The first wait ends the start; Idle takes over from there.
    g.steps.insert(g.steps.begin(), Step{startFigure, [] { return true; }, "Main", nullptr});
    g.next = 1;
    g.inFlight = true;
    g.started = t;
    AppMain(TAG("NORM"), 0, 0);
    APP_NotifyFree();
    HOST_HeadlessSetIdleHook(nullptr);
    // A program that quits early leaves steps unplayed or one unfinished without any error
    // recorded, so both are tested here.
    bool ok = g.error.empty() && g.next >= g.steps.size() && !g.inFlight;
    if (g.error.empty() && !ok) g.error = "the program ended before its last step";
    // The next run starts with an empty queue. The figures are kept, so start times from all runs
    // add up: seven when everything succeeds.
    g.steps.clear();
    return g.error.empty();
}

// ---- the user's actions ----

const char* const kTabs[3] = {"food", "acty", "meas"};
// The tab tables share one index: entry t gives the tab's control, its name in the figures, the
// form of its log and the button that closes that log.
const char* const kTabNames[3] = {"food", "exercise", "measurement"};
const char* const kLogForms[3] = {"fDay", "aDay", "mDay"};
const char* const kLogClose[3] = {"OKAY", "DONE", "DONE"};

void QueueMainScreen() {
    // Three rounds give three times for each figure. The actions capture their values by copy
    // because they run long after these loops have ended.
    for (int rep = 0; rep < 3; ++rep)
        for (int t = 0; t < 3; ++t) {
            Add(std::string("main screen: switch to the ") + kTabNames[t] + " tab", [t] { return Tap(kTabs[t]); },
                "Main");
            for (int z = 1; z <= 4; ++z) {
                std::string zoom = "Zom" + std::to_string(z);
                Add(std::string("main screen: ") + kTabNames[t] + " tab, " + std::to_string(z) + " week" +
                        (z > 1 ? "s" : ""),
                    [zoom] { return Tap(zoom.c_str()); }, "Main");
            }
        }
    // Stepping at four weeks, the widest window.
    for (int t = 0; t < 3; ++t) {
        Add("", [t] { return Tap(kTabs[t]); }, "Main");
        // As many steps forward follow as were taken back, so every tab starts and ends on the
        // same day. Over three tabs this makes 42 times for a day step and 24 for a week step.
        for (int i = 0; i < 14; ++i) Add("graph: a day back", [] { return Tap("left"); }, "Main");
        for (int i = 0; i < 14; ++i) Add("graph: a day forward", [] { return Tap("rite"); }, "Main");
        for (int i = 0; i < 8; ++i) Add("graph: a week back", [] { return Tap("dlft"); }, "Main");
        for (int i = 0; i < 8; ++i) Add("graph: a week forward", [] { return Tap("drit"); }, "Main");
    }
}

// Stepping at four weeks over the boundary between the yearly archives and
// the live log, and between two archives.
void QueueArchiveBoundary() {
    Add("", [] { return Tap("food"); }, "Main");
    Add("", [] { return Tap("Zom4"); }, "Main");
    for (int t = 0; t < 3; ++t) {
        Add("", [t] { return Tap(kTabs[t]); }, "Main");
        Add("", [] { return Tap("Zom4"); }, "Main");
        for (int i = 0; i < 14; ++i) Add("graph across archives: a day back", [] { return Tap("left"); }, "Main");
        for (int i = 0; i < 14; ++i) Add("graph across archives: a day forward", [] { return Tap("rite"); }, "Main");
        for (int i = 0; i < 60; ++i) Add("graph across archives: a week back", [] { return Tap("dlft"); }, "Main");
        for (int i = 0; i < 60; ++i) Add("graph across archives: a week forward", [] { return Tap("drit"); }, "Main");
    }
}

void QueueDayLogs() {
    for (int rep = 0; rep < 3; ++rep)
        for (int t = 0; t < 3; ++t) {
            Add("", [t] { return Tap(kTabs[t]); }, "Main");
            // On the main screen this tag opens the log of the current tab. Inside the food log
            // the same tag opens the item picker.
            Add(std::string("open the ") + kTabNames[t] + " log (last day)", [] { return Tap("addd"); },
                kLogForms[t]);
            Add(std::string("close the ") + kTabNames[t] + " log (main screen refreshed)",
                [t] { return Tap(kLogClose[t]); }, "Main");
        }
}

void QueueDeleteDay() {
    // Static, because the actions and the check use it after this function has returned.
    static int before = 0;
    Add("", [] { return Tap("food"); }, "Main");
    Add("", [] { return Tap("addd"); }, "fDay");
    Add("", [] { before = LogCount(kFoodHistoryDbName); return Menu("dall"); }, "fDal");
    // The day holds ten entries, so the log must go from 32,000 to 31,990. The food log stays open
    // afterwards, and QueuePicker starts from there.
    Add("Delete Day on the last day (the log sorted again)", [] { return TapButton(0); }, "fDay", [] {
        int after = LogCount(kFoodHistoryDbName);
        return after == before - kPerDay ? std::string()
                                         : "the log went from " + std::to_string(before) + " to " +
                                               std::to_string(after) + " entries";
    });
}

// In the open food log: the item picker on the largest category, then a search.
void QueuePicker() {
    Add("open Add Food Entries", [] { return Tap("addd"); }, "fAdd");
    Add("", [] { return Tap("cate"); }, "fAdd");
    Add("item picker: the largest category (1,700 foods)", [] { return TapRowText("cat2", kBigCategory); },
        "fAdd", [] {
            // The exact count proves that the whole category was loaded before its time is
            // accepted.
            Control* c = Find("lac1");
            int n = c ? CTL_GetCount(c) : 0;
            return n == kBigCategoryFoods ? std::string() : "the list holds " + std::to_string(n) + " foods";
        });
    Add("", [] { return Tap("Text"); }, "fAdd");
    Add("", [] { return Type("apple"); }, "fAdd");
    Add("item picker: search \"apple\"", [] { return Tap("Find"); }, "fAdd", [] {
        // The beans alone hold 170 names with "apple", so 100 is a lower bound that shows the
        // search really ran.
        Control* c = Find("lac1");
        return c && CTL_GetCount(c) > 100 ? std::string() : std::string("the search found too few foods");
    });
    Add("", [] { return Tap("CANC"); }, "fDay");
}

void QueueInterchange() {
    Add("", [] { return Menu("Repo"); }, "Repo");
    Add("report of one year (every statistic)", [] { return Tap("OKAY"); }, "rTxt");
    Add("", [] { return Key(0x0D); }, "Main");
    // The export has to come before the imports, because they read the file it writes.
    Add("", [] { return Menu("fExp"); }, "iSav");
    Add("export the food databases (8,000 foods)", [] { return Tap("OKAY"); }, "iSOK");
    Add("", [] { return Key(0x0D); }, "Main");
    Add("", [] { return Menu("fImp"); }, "iLod");
    Add("import the exported foods (a new database)", [] { return Tap("OKAY"); }, "iLOK");
    Add("", [] { return Key(0x0D); }, "Main");
    Add("", [] { return Menu("fImp"); }, "iLod");
    // This time the database from the first import exists, so the program asks what to do with it
    // before it imports. Button 1 in the next step answers with Replace.
    Add("", [] { return Tap("OKAY"); }, "iFIm");
    Add("import the exported foods again (Replace)", [] { return TapButton(1); }, "iLOK");
    Add("", [] { return Key(0x0D); }, "Main");
}

// On the food log of a day in the middle of the history: one food added
// through the picker and the quantity form, written and flushed.
void QueueAddEntries(int times) {
    // Holds the entry count read just before each confirmation, so every added entry is checked by
    // itself.
    static int before = 0;
    Add("", [] { return Tap("food"); }, "Main");
    Add("", [] { return Tap("addd"); }, "fDay");
    for (int i = 0; i < times; ++i) {
        Add("", [] { return Tap("addd"); }, "fAdd");
        Add("", [] { return Tap("cate"); }, "fAdd");
        Add("", [] { return TapRowText("cat2", kBigCategory); }, "fAdd");
        // Takes the first row, which must be in view. The same food is added each time, so the
        // runs are comparable.
        Add("", [] { return TapRow("lac1", 0); }, "fAdd");
        Add("", [] { return Tap("OKAY"); }, "fQua");
        Add("", [] { before = LogCount(kFoodHistoryDbName); return Type("1"); }, "fQua");
        // Five passes give five times. The steps that lead to the quantity form are not timed,
        // only the confirmation that stores the entry.
        Add("add one food entry in the middle of the log (durable)", [] { return Tap("OKAY"); }, "fDay", [] {
            int after = LogCount(kFoodHistoryDbName);
            return after == before + 1 ? std::string() : "the log holds " + std::to_string(after) + " entries";
        });
    }
    Add("", [] { return Tap("OKAY"); }, "Main");
}

// The Trends screen on the whole history: a year and everything of the full
// food log, another statistic of the same log, the other two logs.
void QueueTrends() {
    Add("trends: open (weight, 3 months)", [] { return Tap("trnd"); }, "Trnd");
    Add("", [] { return Tap("kind"); }, "Trnd");
    Add("trends: food calories, 3 months", [] { return TapRow("kinl", 1); }, "Trnd");
    Add("trends: a year of the food log", [] { return Tap("rg1y"); }, "Trnd");
    Add("", [] { return Tap("stat"); }, "Trnd");
    Add("trends: a year, another food statistic", [] { return TapRow("stal", 2); }, "Trnd");
    Add("trends: everything of the food log (32,000 entries)", [] { return Tap("rgAl"); }, "Trnd");
    Add("", [] { return Tap("stat"); }, "Trnd");
    Add("trends: everything, another food statistic", [] { return TapRow("stal", 3); }, "Trnd");
    Add("trends: a year again (shorter range, nothing read)", [] { return Tap("rg1y"); }, "Trnd");
    Add("", [] { return Tap("kind"); }, "Trnd");
    Add("trends: a year of the measurement log", [] { return TapRow("kinl", 0); }, "Trnd");
    Add("trends: everything of the measurement log", [] { return Tap("rgAl"); }, "Trnd");
    Add("", [] { return Tap("kind"); }, "Trnd");
    Add("trends: everything of the exercise log", [] { return TapRow("kinl", 2); }, "Trnd");
    Add("", [] { return Tap("rg3m"); }, "Trnd");
    Add("", [] { return Tap("DONE"); }, "Main");
}

struct Goal {
    const char* prefix;
    double ms;
};
// Goals by the start of a figure's name.
const Goal kGoals[] = {
    {"first frame", 150},   {"main screen", 10},  {"graph", 10},         {"open the", 50},
    {"add one food", 20},   {"Delete Day", 1000}, {"item picker: the", 100}, {"item picker: search", 50},
    {"report of one", 1000}, {"export", 200}, {"move ", 1000}, {"first start", 1000},
    {"trends: everything", 200}, {"trends:", 50},
};

// Searching backwards from position 0 can match only at the start, so this tests for a prefix. The
// first match in the table wins, and 0 means that the figure has no goal, as with the imports.
double GoalOf(const std::string& figure) {
    for (const Goal& goal : kGoals)
        if (figure.rfind(goal.prefix, 0) == 0) return goal.ms;
    return 0;
}

void Print(const char* folder) {
    std::printf("\nfolder %s\n", folder);
    std::printf("%-56s %5s %9s %9s %7s\n", "what the user does", "runs", "median", "worst", "goal");
    for (const std::string& name : g.order) {
        std::vector<double> v = g.figures[name].ms;
        std::sort(v.begin(), v.end());
        // Record adds a name together with its first time, so the list is not empty. With an even
        // count the upper of the two middle values is taken: index 21 of 42.
        double median = v[v.size() / 2], worst = v.back();
        double goal = GoalOf(name);
        char goalText[32] = "-";
        if (goal > 0) std::snprintf(goalText, sizeof goalText, "%.0f", goal);
        // With a goal of 50, a worst time of 45 prints "ok", a median of 40 with a worst of 60
        // prints "worst over", and a median above 50 prints "OVER".
        std::printf("%-56s %5zu %7.2f ms %6.2f ms %7s %s\n", name.c_str(), v.size(), median, worst, goalText,
                    goal <= 0 ? "" : worst <= goal ? "ok" : median <= goal ? "worst over" : "OVER");
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("TZ", "UTC", 1);
    tzset();
    setvbuf(stdout, nullptr, _IOLBF, 0);
    g.trace = std::getenv("BENCH_TRACE") != nullptr;
    BenchFolder folder(argc, argv);
    if (!folder) return 1;
    const uint32_t firstDay = TIM_DateToSeconds(1, 1, 2017, 0, 0, 0);
    const uint32_t lastDay = firstDay + uint32_t(kDays - 1) * kDay;
    const uint32_t middleDay = firstDay + uint32_t(kDays / 2) * kDay;

    // The data is built without waiting for the disk; what is timed waits.
    Clock::time_point t = Clock::now();
    HOST_SetFakeClock(true, int64_t(lastDay) + 12 * 3600 - kUnixFrom1904, 100000);
    bool built = false;
    if (MEM_Start() == 0) {
        TICK_Start();
        if (FIO_Start() == 0) {
            AppGlobalsInit(lastDay + 12 * 3600, 800);
            HOST_SetFlushEnabled(false);
            built = BuildData(firstDay, lastDay + 12 * 3600);
            HOST_SetFlushEnabled(true);
            FIO_Stop();
        }
        TICK_Stop();
        MEM_Stop();
    }
    if (!built) {
        std::fprintf(stderr, "bench_screens: building the data set failed\n");
        return 1;
    }
    std::printf("data set: %d foods, %d activities, food log %d entries over %d days, exercise on %d days, "
                "measurements on %d days; built in %.0f ms\n",
                kFoods, kActivities, kDays * kPerDay, kDays, kDays / 2, kDays, MsBetween(t, Clock::now()));

    // Moving the food log's years before last year into yearly archives,
    // timed with the flushes the program makes; then the log (and the
    // record of archived years, which did not exist) is put back.
    int32_t moved = 0;
    double moveMs = 0;
    if (MEM_Start() == 0) {
        TICK_Start();
        if (FIO_Start() == 0) {
            DietDbSnapshot log;
            log.take({kFoodHistoryDbName, kArchiveYearsDbName});
            const int lastYear = DietYearOf(lastDay) - 2;
            Clock::time_point m = Clock::now();
            for (int y = DietYearOf(firstDay); y <= lastYear && moved >= 0; ++y) {
                int32_t n = DietArchiveYear(kLogFood, y);
                moved = n < 0 ? -1 : moved + n;
            }
            moveMs = MsBetween(m, Clock::now());
            HOST_SetFlushEnabled(false);
            if (log.restore() != 0) moved = -1;
            for (int y = DietYearOf(firstDay); y <= lastYear; ++y)
                FIO_Delete(kDietVolume, kDietFolder, DietArchiveName(kLogFood, y).c_str());
            HOST_SetFlushEnabled(true);
            FIO_Stop();
        }
        TICK_Stop();
        MEM_Stop();
    }
    if (moved <= 0) {
        std::fprintf(stderr, "bench_screens: moving years into archives failed\n");
        return 1;
    }
    Record("move " + std::to_string(moved) + " food entries into yearly archives", moveMs);

    const int64_t lastNoon = int64_t(lastDay) + 12 * 3600 - kUnixFrom1904;
    const int64_t middleNoon = int64_t(middleDay) + 12 * 3600 - kUnixFrom1904;
    bool ok = true;
    // The first start finds the logs over 30,000 entries and archives their oldest years.
    ok = RunProgram(lastNoon, "first start: the full logs' oldest years archived");
    for (int i = 0; i < 5 && ok; ++i) ok = RunProgram(lastNoon, "first frame (headless), program start");
    for (int i = 0; i < 3 && ok; ++i) {
        QueueTrends();
        ok = RunProgram(lastNoon, "first frame (headless), program start");
    }
    if (ok) {
        // A day in the second week of the live log's first year: four weeks
        // back from it reach into the archive before it.
        uint32_t liveStart = 0;
        if (MEM_Start() == 0) {
            TICK_Start();
            if (FIO_Start() == 0) {
                DietDb log(kFoodHistoryDbName, kDietModeRead);
                uint32_t key = 0;
                if (DietDbKey(log.get(), 0, &key)) liveStart = DietYearStart(DietYearOf(key));
                log.close();
                FIO_Stop();
            }
            TICK_Stop();
            MEM_Stop();
        }
        ok = liveStart > firstDay;
        if (!ok) g.error = "the first start archived nothing";
        if (ok) {
            QueueArchiveBoundary();
            ok = RunProgram(int64_t(liveStart) + 10 * kDay + 12 * 3600 - kUnixFrom1904,
                            "first frame (headless), program start");
        }
    }
    if (ok) {
        QueueMainScreen();
        QueueDayLogs();
        QueueDeleteDay();
        QueuePicker();
        Add("", [] { return Tap("OKAY"); }, "Main");
        QueueInterchange();
        ok = RunProgram(lastNoon, "first frame (headless), program start");
    }
    if (ok) {
        QueueAddEntries(5);
        ok = RunProgram(middleNoon, "first frame (headless), program start");
    }
    Print(folder.path().c_str());
    if (!ok) {
        std::fprintf(stderr, "bench_screens: %s\n", g.error.c_str());
        return 1;
    }
    return 0;
}
