// Shared pieces of the POSIX host (host-private): quieting library notes, the
// locale that names the measurement system.
#pragma once

namespace host_posix {

// While it lives, whatever is written to stderr (file 2) is dropped: the
// window system, sound and session libraries print notes there ("XDG_RUNTIME_DIR
// is invalid") when the program starts outside a user session. With
// BRISQUEL_DEBUG set nothing is hidden.
class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// The locale name that decides the measurement system: LC_ALL, else
// LC_MEASUREMENT, else LANG, as the C library resolves a category (empty when
// none is set).
const char* MeasurementLocale();

}  // namespace host_posix
