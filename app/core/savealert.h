// Telling the user that a change could not be saved.
#pragma once
#include <cstdint>

// `status` is the failed operation's result: kDietFull when the database
// already holds the most records it can, anything else for a disk that is
// full or could not be written (`what` names what was being saved:
// "exercise entry"). `database` names the full database: the log
// ("food log") when `isLog`, whose advice is the yearly archives, else its
// file name, with the advice to delete unneeded items.
void AppAlertNotSaved(int16_t status, const char* what, const char* database, bool isLog = true);

// A typed number outside 0..most: names the field and both limits, and says
// that nothing was saved.
void AppAlertRange(const char* field, int32_t most);
