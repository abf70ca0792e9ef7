// Scenario actions for reports, import and export: fixture files brought
// into the data folder before the program starts, generated import files,
// and checks of the files and item databases the program writes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/core/prefs.h"
#include "app/records/dbfile.h"
#include "app/records/items.h"
#include "host/host.h"
#include "tools/scenario/verbs.h"
#include "vrax/controls/controls.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/dates.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The build has to define BRISQUEL_SOURCE_DIR. The fixture paths and the path of memo.pl both
// start from this folder, so they do not depend on the folder the program is started in.
std::string SourceRoot() { return BRISQUEL_SOURCE_DIR; }

// Replaces the file if it exists; binary mode keeps each line feed as the single byte given. An
// open that fails leaves the stream in a failed state, so the write does nothing and the result is
// false. Folders are not made here: a caller whose name may hold folders makes them first, as
// TextFile does.
bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    return bool(out);
}

// Puts file content on one line for a failure message. The limit counts bytes read, not characters
// written: 200 line feeds come out as 400 characters. Bytes past the limit are dropped without a
// mark.
std::string Printable(const Bytes& b, size_t max = 200) {
    std::string s;
    for (size_t i = 0; i < b.size() && i < max; ++i) {
        char c = char(b[i]);
        if (c == '\n') s += "\\n";
        else if (c == '\t') s += "\\t";
        else s += c;
    }
    return s;
}

// fixture <file under tests/scenarios/fixtures> <docs|desk|prog> [<name>]
std::string Fixture(const ScriptLine& l, bool*) {
    if (l.args.size() < 2) return "fixture <file> <docs|desk|prog> [<name>]";
    std::string folder;
    if (!ScenarioPlace(l.args[1], &folder)) return "unknown place " + l.args[1];
    // Without a third argument the copy keeps only the last part of the fixture's path, so
    // "sub/a.txt" arrives as "a.txt" directly in the folder.
    std::string name = l.args.size() > 2 ? l.args[2] : std::filesystem::path(l.args[0]).filename().string();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The copy sets ec anew, so a folder that could not be made shows up here as a failed copy.
    // Overwriting lets a script put a fixture in place of a file that is already there.
    std::filesystem::copy_file(SourceRoot() + "/tests/scenarios/fixtures/" + l.args[0], folder + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, ec);
    return ec ? "cannot copy " + l.args[0] + ": " + ec.message() : "";
}

// textfile <docs|desk|prog> <name> "text" (the name may hold folders)
std::string TextFile(const ScriptLine& l, bool*) {
    if (l.args.size() < 3) return "textfile <docs|desk|prog> <name> \"text\"";
    std::string folder;
    if (!ScenarioPlace(l.args[0], &folder)) return "unknown place " + l.args[0];
    std::filesystem::path path = folder + "/" + l.args[1];
    std::error_code ec;
    // Makes the folders inside the name too: "a/b.txt" needs "a" under the place's folder. The
    // error code is not looked at, because the write that follows fails if the folder is missing.
    std::filesystem::create_directories(path.parent_path(), ec);
    return WriteFile(path.string(), l.args[2]) ? "" : "cannot write " + l.args[1];
}

// codelessfoods <docs|desk> <name> <count> "category": foods without codes.
std::string CodelessFoods(const ScriptLine& l, bool*) {
    if (l.args.size() < 4) return "codelessfoods <docs|desk> <name> <count> \"category\"";
    std::string folder;
    if (!ScenarioPlace(l.args[0], &folder)) return "unknown place " + l.args[0];
    int n = std::atoi(l.args[2].c_str());
    std::string text;
    // Each food is a block of tab-separated lines closed by an empty line. The calories run from
    // 100 to 149 and then repeat, so foods 0 and 50 both have 100 kcal while their names stay
    // distinct. A count of 0, or one that is not a number, writes an empty file.
    for (int i = 0; i < n; ++i)
        text += "FOODNAME:\tFood " + std::to_string(i) + "\nCATEGORY:\t" + l.args[3] +
                "\n\tServing Size\t100 g\n\tCalories\t" + std::to_string(100 + i % 50) + " kcal\n\n";
    return WriteFile(folder + "/" + l.args[1], text) ? "" : "cannot write " + l.args[1];
}

// filetext <docs|desk|prog> <name> "text": the file holds exactly the text.
std::string FileText(const ScriptLine& l, bool*) {
    if (l.args.size() < 3) return "filetext <docs|desk|prog> <name> \"text\"";
    std::string folder;
    if (!ScenarioPlace(l.args[0], &folder)) return "unknown place " + l.args[0];
    Bytes got;
    if (!ScenarioReadFile(folder + "/" + l.args[1], &got)) return l.args[1] + " does not exist";
    Bytes want(l.args[2].begin(), l.args[2].end());
    // The lengths must agree as well, so an extra line feed at the end of the file is a
    // difference. The comparison covers the whole file; only the message is shortened.
    if (got != want) return l.args[1] + " holds \"" + Printable(got) + "\"";
    return "";
}

// samefile <docs|desk|prog> <name> <fixture file>: byte for byte.
std::string SameFile(const ScriptLine& l, bool*) {
    if (l.args.size() < 3) return "samefile <docs|desk|prog> <name> <fixture>";
    std::string folder;
    if (!ScenarioPlace(l.args[0], &folder)) return "unknown place " + l.args[0];
    Bytes got, want;
    if (!ScenarioReadFile(folder + "/" + l.args[1], &got)) return l.args[1] + " does not exist";
    if (!ScenarioReadFile(SourceRoot() + "/tests/scenarios/fixtures/" + l.args[2], &want)) return "no fixture " + l.args[2];
    if (got != want) {
        // Counts from 0 to the first differing byte. When one file is the beginning of the other,
        // the loop stops at the shorter length: "abc" against "abcd" reports byte 3.
        size_t i = 0;
        while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
        return l.args[1] + " differs from " + l.args[2] + " at byte " + std::to_string(i);
    }
    return "";
}

// nofile <docs|desk|prog> <name>
std::string NoFile(const ScriptLine& l, bool*) {
    if (l.args.size() < 2) return "nofile <docs|desk|prog> <name>";
    std::string folder;
    if (!ScenarioPlace(l.args[0], &folder)) return "unknown place " + l.args[0];
    // A folder of that name counts as existing too.
    return std::filesystem::exists(folder + "/" + l.args[1]) ? l.args[1] + " exists" : "";
}

// Copies the packed records in index order. A record that cannot be fetched is left out, so the
// result can be shorter than the database's count and later records then move up a place.
std::vector<Bytes> Records(const std::string& db) {
    std::vector<Bytes> out;
    DietDb d(db.c_str(), kDietModeRead);
    for (int16_t i = 0; i < DietDbCount(d.get()); ++i) {
        Bytes r;
        if (DietDbFetch(d.get(), i, &r)) out.push_back(std::move(r));
    }
    return out;
}

// Holds the snapshots that keeprecords takes until samerecords reads them, for as long as the
// process runs. The key is the database name as the script writes it, so both actions must spell
// it alike.
std::map<std::string, std::vector<Bytes>>& Kept() {
    static std::map<std::string, std::vector<Bytes>> kept;
    return kept;
}

// keeprecords <db>: remembers the records; samerecords <db> compares them.
std::string KeepRecords(const ScriptLine& l, bool*) {
    if (l.args.empty()) return "keeprecords <database>";
    // Keeping the same database again replaces the earlier snapshot.
    Kept()[l.args[0]] = Records(l.args[0]);
    // An empty snapshot is reported at once; otherwise a later samerecords could succeed by
    // comparing nothing with nothing.
    return Kept()[l.args[0]].empty() ? l.args[0] + " has no records" : "";
}

std::string SameRecords(const ScriptLine& l, bool*) {
    if (l.args.empty()) return "samerecords <database>";
    auto it = Kept().find(l.args[0]);
    if (it == Kept().end()) return "no records kept of " + l.args[0];
    std::vector<Bytes> now = Records(l.args[0]);
    // The counts must match before the loop below, which uses one index for both lists.
    if (now.size() != it->second.size())
        return l.args[0] + " has " + std::to_string(now.size()) + " records, kept " + std::to_string(it->second.size());
    // Records are compared by position and byte for byte, so the same records in another order
    // count as different.
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i] != it->second[i]) return "record " + std::to_string(i) + " of " + l.args[0] + " differs";
    return "";
}

// items <db> <count>
std::string Items(const ScriptLine& l, bool*) {
    if (l.args.size() < 2) return "items <database> <count>";
    size_t n = Records(l.args[0]).size();
    return n == size_t(std::atoi(l.args[1].c_str())) ? "" : l.args[0] + " has " + std::to_string(n) + " records";
}

// Goes through the records from the first and stops at the first food with the code; records that
// do not unpack are passed over. Without a match, out is left as it was.
bool FindFood(const std::string& db, const std::string& code, FoodItem* out) {
    for (const Bytes& r : Records(db)) {
        FoodItem f{};
        if (FoodItemUnpack(r.data(), r.size(), &f) != 0) continue;
        // The id holds four characters, the first in the highest byte: 0x46303031 becomes "F001".
        // The closing 0 makes it a C string, so the comparison with the code covers the full text.
        char c[5] = {char(f.id >> 24), char(f.id >> 16), char(f.id >> 8), char(f.id), 0};
        if (code == c) {
            *out = f;
            return true;
        }
    }
    return false;
}

// hasfood <db> <code> "name" / nofood <db> <code>
std::string Food(const ScriptLine& l, bool*) {
    if (l.args.size() < 3) return "hasfood <database> <code> \"name\"";
    FoodItem f{};
    if (!FindFood(l.args[0], l.args[1], &f)) return l.args[0] + " holds no food " + l.args[1];
    // The code alone selects the food; a different name is then reported together with the name
    // that is stored.
    return l.args[2] == f.name ? "" : l.args[1] + " is \"" + f.name + "\"";
}

std::string NoFood(const ScriptLine& l, bool*) {
    if (l.args.size() < 2) return "nofood <database> <code>";
    FoodItem f{};
    return FindFood(l.args[0], l.args[1], &f) ? l.args[0] + " holds food " + l.args[1] : "";
}

// hasacti <db> <code> "name": an activity of that code and name.
std::string Acti(const ScriptLine& l, bool*) {
    if (l.args.size() < 3) return "hasacti <database> <code> \"name\"";
    for (const Bytes& r : Records(l.args[0])) {
        ActiItem a{};
        if (ActiItemUnpack(r.data(), r.size(), &a) != 0) continue;
        char c[5] = {char(a.id >> 24), char(a.id >> 16), char(a.id >> 8), char(a.id), 0};
        if (l.args[1] != c) continue;
        // The first activity with the code decides the result, whether or not its name matches;
        // later records are not read.
        return l.args[2] == a.name ? "" : l.args[1] + " is \"" + a.name + "\"";
    }
    return l.args[0] + " holds no activity " + l.args[1];
}

// itemstat <db> <code> <row> "text": the value's text starts with the given text.
std::string ItemStat(const ScriptLine& l, bool*) {
    if (l.args.size() < 4) return "itemstat <database> <code> <row> \"value\"";
    FoodItem f{};
    if (!FindFood(l.args[0], l.args[1], &f)) return l.args[0] + " holds no food " + l.args[1];
    int row = std::atoi(l.args[2].c_str());
    // The row is used directly as an index into the food's statistics, so it has to be checked
    // first.
    if (row < 0 || row >= kFoodStats) return "no row " + l.args[2];
    char text[40];
    DEC_ToText(&f.stats[row], text, sizeof text);
    // Searching backwards from position 0 can match only at the start of the text. A wanted "12"
    // therefore accepts "12.5" and also "120"; give more digits to tell them apart.
    return std::string(text).rfind(l.args[3], 0) == 0 ? "" : "row " + l.args[2] + " holds " + text;
}

// message "text": the top form's message (an alert's text).
std::string Message(const ScriptLine& l, bool*) {
    if (l.args.empty()) return "message \"text\"";
    Form* f = GUI_FormGetForm(0);
    if (!f) return "no form is open";
    // Only the first message control of the form is compared.
    for (Control* c = CTL_First(f); c; c = CTL_Next(c))
        if (c->kind == ctlkind::mess) {
            std::string got = CTL_GetItemText(c, 0);
            return got == l.args[0] ? "" : "the message reads \"" + got + "\"";
        }
    return "the top form has no message";
}

// reportprefs <output 0|1> <food mask> <exercise mask> <measurement mask>
// [<from YYYY-MM-DD>]: saved report settings (masks in hexadecimal); the
// output (0 text file, 1 memo) is a setting that no form offers. The range
// ends today whatever is saved; its start may be set here.
std::string ReportPrefs(const ScriptLine& l, bool*) {
    if (l.args.size() < 4) return "reportprefs <0|1> <food mask> <exercise mask> <measurement mask> [<from>]";
    SavedPrefs p{};
    // The order matters: defaults fill the structure, the saved settings are loaded over them, and
    // only then are the report fields replaced. The settings this action does not name are thus
    // written back as they were loaded.
    PrefsSetDefaults(p, TIM_Now(), 800);
    PrefsLoad(p, kPrefsVersion);
    p.reportOutput = uint16_t(std::atoi(l.args[0].c_str()));
    // The masks are read in base 16: "1F" is 31 and sets bits 0 to 4.
    p.reportFoodStats = uint32_t(std::strtoul(l.args[1].c_str(), nullptr, 16));
    p.reportActiStats = uint32_t(std::strtoul(l.args[2].c_str(), nullptr, 16));
    p.reportMeasStats = uint32_t(std::strtoul(l.args[3].c_str(), nullptr, 16));
    if (l.args.size() > 4) {
        int y = 0, m = 0, d = 0;
        // All three numbers must be found, so "2024-03" is refused. The return comes before
        // PrefsSave, so none of the other arguments is saved either.
        if (std::sscanf(l.args[4].c_str(), "%d-%d-%d", &y, &m, &d) != 3) return "the start is a date YYYY-MM-DD";
        // TIM_DateToSeconds takes month, day, year, while the script writes the year first.
        p.reportFrom = TIM_DateToSeconds(uint16_t(m), uint16_t(d), uint16_t(y), 0, 0, 0);
    }
    PrefsSave(p, kPrefsVersion);
    return "";
}

// Runs the script through the shell and returns all it prints. Error output is merged in because
// callers judge the run by this text alone; the exit status is not passed on. Callers put their
// arguments in single quotes so that spaces and backslashes reach the script unchanged.
std::string RunMemoScript(const std::string& args) {
    std::string cmd = "perl '" + SourceRoot() + "/tests/interchange/memo.pl' " + args + " 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string MemoDbPath() { return ScenarioDataFolder() + "/Documents/MemoDB"; }

// memodb "title" <size>: a memo database "MemoDB" in Documents (made by
// Palm::Memo) holding one memo: the title, a line feed and "x" up to size
// bytes in all.
std::string MemoDb(const ScriptLine& l, bool*) {
    if (l.args.size() < 2) return "memodb \"title\" <size>";
    size_t size = size_t(std::atoi(l.args[1].c_str()));
    // This adds a backslash and an "n", two characters that stand for the memo's one line feed.
    // The size therefore counts them as 1: title "Hello" with size 10 gets 10 - 5 - 1 = 4 "x". If
    // the size is no more than the title plus the line feed, no "x" is added and the memo can be
    // longer than asked.
    std::string text = l.args[0] + "\\n";
    if (size > l.args[0].size() + 1) text += std::string(size - l.args[0].size() - 1, 'x');
    std::filesystem::create_directories(ScenarioDataFolder() + "/Documents");
    std::string out = RunMemoScript("make '" + MemoDbPath() + "' '" + text + "'");
    // Anything printed counts as a failure, so the script's "make" must stay silent when it
    // succeeds.
    return out.empty() ? "" : "memo.pl: " + out;
}

// Palm::Memo's reading of MemoDB: one "size:text" line per memo after the
// header line.
std::vector<std::string> MemoLines() {
    std::string out = RunMemoScript("dump '" + MemoDbPath() + "'");
    std::vector<std::string> lines;
    size_t start = 0;
    // Only text ended by a line feed becomes a line; a remainder after the last one is dropped.
    for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(out.substr(start, nl - start));
    // Output without exactly this header, such as an error message from perl, gives an empty list,
    // the same result as a database with no memos.
    if (lines.empty() || lines[0] != "type=DATA creator=memo") return {};
    // With the header gone, index i in the list is memo i.
    lines.erase(lines.begin());
    return lines;
}

// memos <count>: how many memos Palm::Memo reads.
std::string Memos(const ScriptLine& l, bool*) {
    if (l.args.empty()) return "memos <count>";
    std::vector<std::string> lines = MemoLines();
    return lines.size() == size_t(std::atoi(l.args[0].c_str()))
               ? "" : "MemoDB holds " + std::to_string(lines.size()) + " memos";
}

// memo <i> <size> ["text"]: memo i (from 0) has that size and, when given,
// that text (line feeds written \n).
std::string Memo(const ScriptLine& l, bool*) {
    if (l.args.size() < 2) return "memo <i> <size> [\"text\"]";
    std::vector<std::string> lines = MemoLines();
    // A negative number turns into a very large size_t, so the check below catches it as well.
    size_t i = size_t(std::atoi(l.args[0].c_str()));
    if (i >= lines.size()) return "MemoDB holds " + std::to_string(lines.size()) + " memos";
    // Only the first colon separates, so the text may hold colons itself: "12:a: b" gives size
    // "12" and text "a: b". The size is compared as text, so it must be written without leading
    // zeros.
    size_t colon = lines[i].find(':');
    std::string size = lines[i].substr(0, colon), text = colon == std::string::npos ? "" : lines[i].substr(colon + 1);
    if (size != l.args[1]) return "memo " + l.args[0] + " has " + size + " bytes";
    if (l.args.size() > 2) {
        std::string want;
        // A dumped memo fills one line, with its line feeds written as a backslash and "n". Real
        // line feeds in the wanted text are changed to the same form before the comparison.
        for (char c : l.args[2]) want += c == '\n' ? std::string("\\n") : std::string(1, c);
        if (text != want) return "memo " + l.args[0] + " reads \"" + text.substr(0, 300) + "\"";
    }
    return "";
}

// Scripts use the names in quotes, which can differ from the function names: "hasfood" runs Food
// and "hasacti" runs Acti. Each function returns an empty string for success and otherwise the
// message to show. In this table the entries marked true write files, while those marked false
// only read and compare.
const ScenarioVerbs kVerbs{
    {"reportprefs", true, ReportPrefs},
    {"fixture", true, Fixture},
    {"textfile", true, TextFile},
    {"codelessfoods", true, CodelessFoods},
    {"filetext", false, FileText},
    {"samefile", false, SameFile},
    {"nofile", false, NoFile},
    {"keeprecords", false, KeepRecords},
    {"samerecords", false, SameRecords},
    {"items", false, Items},
    {"hasfood", false, Food},
    {"nofood", false, NoFood},
    {"hasacti", false, Acti},
    {"itemstat", false, ItemStat},
    {"message", false, Message},
    {"memodb", true, MemoDb},
    {"memos", false, Memos},
    {"memo", false, Memo},
};

}  // namespace
