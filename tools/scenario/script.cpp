/*
 * Splits script files into words and converts single words into key codes and timestamps.
 * ScriptRead produces one ScriptLine per line that holds words and doesn't check verbs or argument
 * counts, so that is left to whoever uses the records. ScriptKey and ScriptDate work on plain
 * strings, independently of the reader and of each other. Bad input is reported through the bool
 * result.
 */
#include "tools/scenario/script.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>

#include "host/host_display.h"

// Records are appended to out, so lines read before an unterminated text stay there even though
// the result is false.
bool ScriptRead(const std::string& path, std::vector<ScriptLine>* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        ScriptLine line;
        line.number = number;
        size_t i = 0;
        std::vector<std::string> words;
        while (i < text.size()) {
            if (std::isspace(uint8_t(text[i]))) {
                ++i;
                continue;
            }
            // A '#' counts as a comment only before the first word; later in the line it is
            // ordinary text.
            if (text[i] == '#' && words.empty()) break;
            std::string word;
            if (text[i] == '"') {
                ++i;
                bool closed = false;
                while (i < text.size()) {
                    char c = text[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    if (c == '\\' && i < text.size()) {
                        char e = text[i++];
                        // Two hex digits must follow, so \x41 gives 'A'. With fewer, the x itself
                        // is kept, as with any other escaped character such as \" or \\.
                        if (e == 'x' && i + 2 <= text.size() && std::isxdigit(uint8_t(text[i])) &&
                            std::isxdigit(uint8_t(text[i + 1]))) {
                            // \xNN: one byte of the program's code page (Windows-1252)
                            word += char(std::stoi(text.substr(i, 2), nullptr, 16));
                            i += 2;
                        } else {
                            word += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                        }
                    } else {
                        word += c;
                    }
                }
                if (!closed) {
                    *error = path + ":" + std::to_string(number) + ": unterminated text";
                    return false;
                }
            } else {
                while (i < text.size() && !std::isspace(uint8_t(text[i]))) word += text[i++];
            }
            // Pushed even when empty, so "" passes an empty argument. A closing quote ends the
            // word: "ab"cd gives two words.
            words.push_back(word);
        }
        // Blank and comment lines leave no record but were already counted, so number still
        // matches the file.
        if (words.empty()) continue;
        line.verb = words[0];
        line.args.assign(words.begin() + 1, words.end());
        out->push_back(std::move(line));
    }
    return true;
}

bool ScriptKey(const std::string& name, uint16_t* vk, uint16_t* mods) {
    static const std::map<std::string, uint16_t> kNames = {
        {"Enter", 0x0D}, {"Escape", 0x1B}, {"Tab", 0x09}, {"Space", 0x20}, {"Backspace", 0x08},
        {"Delete", 0x2E}, {"Left", 0x25}, {"Up", 0x26}, {"Right", 0x27}, {"Down", 0x28},
        {"PageUp", 0x21}, {"PageDown", 0x22}, {"End", 0x23}, {"Home", 0x24},
        {"F1", 0x70}, {"F2", 0x71}, {"F3", 0x72}, {"F4", 0x73}, {"F5", 0x74},
    };
    *mods = 0;
    std::string rest = name;
    // Prefixes may come in any order: Ctrl+Shift+F3 sets both bits and leaves F3 for the table.
    // Matching is case-sensitive.
    for (;;) {
        if (rest.rfind("Ctrl+", 0) == 0) {
            *mods |= HOST_ModCtrl;
            rest = rest.substr(5);
        } else if (rest.rfind("Shift+", 0) == 0) {
            *mods |= HOST_ModShift;
            rest = rest.substr(6);
        } else if (rest.rfind("Alt+", 0) == 0) {
            *mods |= HOST_ModAlt;
            rest = rest.substr(4);
        } else {
            break;
        }
    }
    auto it = kNames.find(rest);
    if (it != kNames.end()) {
        *vk = it->second;
        return true;
    }
    // Both "a" and "A" give 0x41; an upper-case letter does not add the Shift bit.
    if (rest.size() == 1 && std::isalnum(uint8_t(rest[0]))) {
        *vk = uint16_t(std::toupper(uint8_t(rest[0])));
        return true;
    }
    return false;
}

namespace {
// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day last, so month lengths follow one formula.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    return int64_t(era) * 146097 + int64_t(doe) - 719468;
}
}  // namespace

bool ScriptDate(const std::string& date, const std::string& time, int64_t* unixTime) {
    int y = 0, m = 0, d = 0, hh = 0, mm = 0;
    char tail = 0;
    // The extra %c catches trailing characters: "2024-01-05x" converts four fields and is
    // rejected.
    if (std::sscanf(date.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) != 3) return false;
    if (!time.empty() && std::sscanf(time.c_str(), "%d:%d%c", &hh, &mm, &tail) != 2) return false;
    if (y < 1904 || y > 2031 || m < 1 || m > 12 || d < 1 || d > 31 || hh < 0 || hh > 23 || mm < 0 || mm > 59)
        return false;
    *unixTime = DaysFromCivil(y, unsigned(m), unsigned(d)) * 86400 + hh * 3600 + mm * 60;
    return true;
}
