// Full and failing disk sweeps: the actions between `sweep` and `endsweep`
// are run once as written (the reference run, which counts the host file calls
// they make), and then again from the start of the script once for every one
// of those calls, with the host failing at that call. After each run every
// data file must be as before the actions (and an error alert must have been
// shown) or as after them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/scenario/script.h"

struct Form;

namespace sweep {

// The ways the disk fails: ENOSPC at one call only, EIO from one call on.
struct Mode {
    const char* name;
    int error;
    bool persistent;
};
const std::vector<Mode>& Modes();

// Every file of the data folder that the actions may change (the databases,
// reports and exports; not the preference, window, form cache, lock and debug
// files the program writes on its own), by path inside the folder.
using Files = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
Files Snapshot(const std::string& dataFolder);
// The names that differ between two snapshots.
std::string Difference(const Files& a, const Files& b);

// Copies the Documents and Desktop folders into the data folder's ".seed" and back.
bool SaveSeed(const std::string& dataFolder);
bool RestoreSeed(const std::string& dataFolder);

// Plays back the rollback journals left in the data folder (as the program
// does when it opens the databases next).
void RecoverJournals(const std::string& dataFolder);

// True when the form is an alert; an error alert (one that tells of a failure).
bool IsAlert(const Form* form);
bool IsErrorAlert(const Form* form);

}  // namespace sweep
