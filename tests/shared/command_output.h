// What a shell command writes to its standard output, for tests that check
// files with outside scripts (add 2>&1 to the command to see its errors too).
#pragma once
#include <stdio.h>

#include <string>

namespace testshell {

// The whole output; `ok` (when given) tells whether the command ran and
// exited with status 0.
inline std::string Output(const std::string& cmd, bool* ok = nullptr) {
    std::string out;
    if (ok) *ok = false;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = pclose(p);
    if (ok) *ok = status == 0;
    return out;
}

}  // namespace testshell
