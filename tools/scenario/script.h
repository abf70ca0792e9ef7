// Scenario scripts: one action per line, words separated by blanks, texts in
// double quotes, '#' starts a comment line.
#pragma once
#include <string>
#include <vector>

struct ScriptLine {
    int number = 0;                  // line number in the file
    std::string verb;
    std::vector<std::string> args;   // words and unquoted texts
};

// Reads a script; false with a message for a line that cannot be split (an
// unterminated text).
bool ScriptRead(const std::string& path, std::vector<ScriptLine>* out, std::string* error);

// Windows virtual-key number and modifiers of a key name ("Enter", "F3",
// "Ctrl+P", "PageDown", "a"); false for an unknown name.
bool ScriptKey(const std::string& name, uint16_t* vk, uint16_t* mods);

// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM" as seconds since 1970 (UTC); false when malformed.
bool ScriptDate(const std::string& date, const std::string& time, int64_t* unixTime);
