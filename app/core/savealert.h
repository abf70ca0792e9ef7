// Telling the user that a change could not be saved.
#pragma once
#include <cstdint>

// `status` is the failed operation's result: kDietFull when the database
// already holds the most records it can (`database` names it: "food log"),
// anything else for a disk that is full or could not be written (`what`
// names what was being saved: "exercise entry"). `isLog` chooses the advice
// for a full database: delete older days (a log) or unneeded items.
void AppAlertNotSaved(int16_t status, const char* what, const char* database, bool isLog = true);
