// Script actions defined outside the driver's core: each screen's file of
// verbs registers them with a static ScenarioVerbs object, so new actions need
// no change to the driver itself.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "vrax/support/decimal.h"
#include "vrax/support/types.h"

#include "tools/scenario/script.h"

struct ScenarioVerb {
    const char* name;
    // Seed verbs run before the program starts, with the memory manager,
    // tick counter and file layer started and AppGlobals at its defaults.
    // Other verbs run while the program waits for input.
    bool seed;
    // "" on success, otherwise what went wrong. `posted` (null for seed
    // verbs) is set when the action gave the program input to work on.
    std::string (*run)(const ScriptLine& line, bool* posted);
};

// Registers the verbs; a name registered twice ends the driver at start.
struct ScenarioVerbs {
    ScenarioVerbs(std::initializer_list<ScenarioVerb> verbs);
};

// The registered verb of that name, or null.
const ScenarioVerb* ScenarioFindVerb(const std::string& name);
// The run's data folder: Documents/Brisquel inside it is the program folder.
const std::string& ScenarioDataFolder();
// "docs", "desk" or "prog": the folder Documents, Desktop or the program
// folder of the data folder; false for another word.
bool ScenarioPlace(const std::string& where, std::string* folder);
// The whole file; false when it cannot be read.
bool ScenarioReadFile(const std::string& path, std::vector<uint8_t>* out);

// Words of script lines, shared by the files of verbs.
// An id code: the first four characters, padded with '0' ("12" is "1200").
Tag ScenarioId(const std::string& word);
// "YYYY-MM-DD" as that day's midnight (seconds since 1904); false when malformed.
bool ScenarioDay(const std::string& word, uint32_t* day);
// The whole word read as a number; false for an empty word or trailing text.
bool ScenarioNumber(const std::string& word, Decimal* value);
// A tap (button down and up) at a window point.
void ScenarioTap(int x, int y);
// Puts a damaged record into a log before the program starts: six bytes, the
// day's date and two of nothing, after the day's other entries; `what` names
// the log in the answer ("" on success).
std::string ScenarioDamagedLogRecord(const char* logName, const std::string& what, uint32_t day);
