/*
 * Keeps one table of script actions, filled by the static objects in the files of verbs and
 * searched by name when a script line is to be run. The remaining functions are helpers those
 * actions share: they turn script words into ids, folders, dates and numbers, read files, post
 * taps and plant a damaged log record. Parsers answer false for a word they reject, while the log
 * helper answers with text that is empty on success.
 */
#include "tools/scenario/verbs.h"

#include <cstdio>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "host/host.h"
#include "vrax/support/dates.h"

namespace {

// Filled during static initialisation, so kept inside a function.
std::vector<ScenarioVerb>& Registry() {
    static std::vector<ScenarioVerb> verbs;
    return verbs;
}

}  // namespace

ScenarioVerbs::ScenarioVerbs(std::initializer_list<ScenarioVerb> verbs) {
    // Each verb is added before the next is checked, so a name repeated within one list is caught
    // too.
    for (const ScenarioVerb& v : verbs) {
        // One name, one action: a script line must not depend on which file
        // happened to register first, nor on whether it leads the script.
        for (const ScenarioVerb& known : Registry())
            if (!std::strcmp(known.name, v.name)) {
                std::fprintf(stderr, "scenario action \"%s\" is defined twice\n", v.name);
                std::exit(2);
            }
        Registry().push_back(v);
    }
}

// The pointer leads into the table's own storage, which a later registration may move, so look
// verbs up only after static initialisation.
const ScenarioVerb* ScenarioFindVerb(const std::string& name) {
    for (const ScenarioVerb& v : Registry())
        if (name == v.name) return &v;
    return nullptr;
}

Tag ScenarioId(const std::string& word) {
    char t[4] = {'0', '0', '0', '0'};
    for (size_t i = 0; i < 4 && i < word.size(); ++i) t[i] = word[i];
    return MakeTag(t[0], t[1], t[2], t[3]);
}

bool ScenarioPlace(const std::string& where, std::string* folder) {
    const std::string& data = ScenarioDataFolder();
    if (where == "docs") *folder = data + "/Documents";
    else if (where == "desk") *folder = data + "/Desktop";
    else if (where == "prog") *folder = data + "/Documents/Brisquel";
    else return false;
    return true;
}

bool ScenarioReadFile(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

bool ScenarioDay(const std::string& word, uint32_t* day) {
    int y = 0, m = 0, d = 0;
    if (std::sscanf(word.c_str(), "%d-%d-%d", &y, &m, &d) != 3) return false;
    *day = TIM_DateToSeconds(uint16_t(m), uint16_t(d), uint16_t(y), 0, 0, 0);
    return true;
}

bool ScenarioNumber(const std::string& word, Decimal* value) {
    *value = DietDecimal(0);
    // The result must equal the word's length: "12x" would need 3, so a number that ends after two
    // characters is refused.
    return !word.empty() && DEC_FromText(value, word.c_str()) == int16_t(word.size());
}

void ScenarioTap(int x, int y) {
    for (HostEventKind kind : {HostEventKind::MouseDown, HostEventKind::MouseUp}) {
        HostEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.button = 1;
        HOST_PostEvent(e);
    }
}

std::string ScenarioDamagedLogRecord(const char* logName, const std::string& what, uint32_t day) {
    DietDb db(logName, kDietModeReadWrite);
    if (!db) return "cannot open the " + what;
    DietStampLogHeader(db.get());
    int16_t insert = 0;
    // The search starts at the next midnight, so a hit is the first later entry and the record
    // goes in before it; without one, `insert` gives the place.
    int16_t found = DietFindRange(db.get(), day + 86400, 0xFFFFFFFFu, &insert, false);
    int16_t index = found >= 0 ? found : insert;
    if (DietDbInsert(db.get(), index, 6) != 0) return "cannot insert the record";
    // The date goes in high byte first: 0xB5E1A480 becomes B5 E1 A4 80.
    const uint8_t bytes[6] = {uint8_t(day >> 24), uint8_t(day >> 16), uint8_t(day >> 8), uint8_t(day), 0xAB, 0xCD};
    return DietDbWrite(db.get(), index, bytes, 6) == 0 ? "" : "cannot write the record";
}
