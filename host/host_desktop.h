// What the program asks of the user's desktop: opening a document in the
// program the desktop chooses, and the measurement system it uses.
#pragma once

enum class HostOpen {
    Started,    // the desktop's opener was started with the document
    NoOpener,   // there is no opener (xdg-open is not installed)
    Failed,     // it could not be started
};

// Opens the file at `path` (a host path) with the desktop's program for it,
// through xdg-open, without waiting for it.
HostOpen HOST_OpenDocument(const char* path);

// Whether the desktop measures in metric units: its locale for measurements
// (see HOST_LocaleIsMetric). The headless host answers no unless a test says
// otherwise.
bool HOST_DesktopIsMetric();
// Whether a locale name (language[_TERRITORY][.codeset][@modifier], as in
// "de_DE.UTF-8") measures in metric units: every territory but the United
// States, Liberia and Myanmar does. Without a territory, "C", "POSIX", "en" and
// an empty or missing name do not; other languages do.
bool HOST_LocaleIsMetric(const char* name);
