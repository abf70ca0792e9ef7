// The main screen's side of the yearly archives: the automatic move of a
// full log's oldest years, the notes about archives that cannot be read, and
// the Databases menu's "Archive Years Before...".
#pragma once

// Moves the oldest years of every log above the threshold into their
// archives; an alert when a move failed.
void AppArchiveFullLogs();
// One alert per archive that cannot be read as it should.
void AppArchiveNotes();
// Archive Years Before...: a day chosen with the date picker, a
// confirmation, then every year before that day's year moves (never the
// current or the previous year).
void AppArchiveYearsCommand();
