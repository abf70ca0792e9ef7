/*
 * Translates keys by scanning the key-map text anew at each lookup and falling back to built-in
 * tables; nothing is kept between calls. INP_Translate drives the lookups: a virtual key is tried
 * on the KEY@ lines, else turned into a name or character by default, a name then goes through the
 * MAP@ name lines or the default commands, and a character through the '$' lines. The three
 * searches share one line walker and one header check. INP_MapMerge stands apart and builds a text
 * for later lookups.
 */
#include "vrax/input/keymap.h"

#include <array>
#include <vector>

namespace {

constexpr Tag kNull = TAG("NULL");
constexpr Tag kNoMap = 0xFFFFFFFF;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsBreak(char c) { return c == '\n' || c == '\r'; }

// Cuts the text at its first NUL.
std::string_view Text(std::string_view map) {
    size_t nul = map.find('\0');
    return nul == std::string_view::npos ? map : map.substr(0, nul);
}

// Calls fn(line) for each non-empty line until fn returns false.
template <class Fn>
void ForEachLine(std::string_view text, Fn fn) {
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && !IsBreak(text[j])) ++j;
        // An empty stretch between two breaks is skipped, so CR LF acts as one line end.
        if (j > i && !fn(text.substr(i, j - i))) return;
        i = j + 1;
    }
}

// The caller must know that four characters exist from pos on; HeaderOk and NameMatches test the
// length first.
Tag TagAt(std::string_view line, size_t pos) {
    return MakeTag(line[pos], line[pos + 1], line[pos + 2], line[pos + 3]);
}

bool StartsWith(std::string_view line, const char* word) {
    return line.size() >= 4 && line.substr(0, 4) == std::string_view(word, 4);
}

// A MAP@ or KEY@ line that can carry a result: the kind, tag, separators and
// a printable result are in place and the line has a key field.
bool HeaderOk(std::string_view line, Tag mapTag) {
    // Fifteen characters reach just past column 14, so after this check the tag, the result and
    // the first key character can be read without further tests.
    if (line.size() < 15 || !IsBlank(line[8]) || !IsBlank(line[13])) return false;
    // The no-map tag is refused by itself, so it matches no line even if one held four 0xFF bytes
    // as its tag.
    if (mapTag == kNoMap || TagAt(line, 4) != mapTag) return false;
    for (size_t i = 9; i < 13; ++i)
        if (uint8_t(line[i]) < 0x20 || uint8_t(line[i]) > 0x7E) return false;
    return true;
}

bool EndsField(std::string_view line, size_t pos) { return pos >= line.size() || IsBlank(line[pos]); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 1-8 hexadecimal digits from pos, ending the field; false when garbled.
// *end receives the position after the digits.
bool ParseHex(std::string_view line, size_t pos, uint32_t* value, size_t* end) {
    uint32_t v = 0;
    size_t n = 0;
    // A ninth digit pushes the first one out of v, but n > 8 then refuses the field. "1B" gives 1,
    // then 0x1B.
    while (pos + n < line.size() && n < 9 && HexDigit(line[pos + n]) >= 0) {
        v = (v << 4) | uint32_t(HexDigit(line[pos + n]));
        ++n;
    }
    if (n == 0 || n > 8 || !EndsField(line, pos + n)) return false;
    *value = v;
    *end = pos + n;
    return true;
}

// A KEY@ line's virtual key and character; the character is 0 when the line
// ends before its column. Only blanks may stand between the key and column 23.
bool KeyFields(std::string_view line, uint32_t* vk, uint32_t* ch) {
    size_t end = 0;
    if (!ParseHex(line, 14, vk, &end)) return false;
    // A key of eight digits ends at column 22, which leaves one blank before the character column.
    // A shorter key needs blanks up to there, so a shifted character column fails here.
    for (size_t i = end; i < 23 && i < line.size(); ++i)
        if (!IsBlank(line[i])) return false;
    *ch = 0;
    // A line that ends after key 26 gives vk 0x26 and character 0, so it matches only a press
    // posted with character 0.
    if (line.size() <= 23) return true;
    return ParseHex(line, 23, ch, &end);
}

// The character named by a MAP@ '$' key field; false when it names none.
bool CharField(std::string_view line, uint32_t* ch) {
    if (line[14] != '$' || line.size() < 16) return false;
    if (line[15] == '(') {
        // The character is taken as it stands, even a blank, and the field must end right after
        // it.
        if (line.size() < 17 || !EndsField(line, 17)) return false;
        *ch = uint8_t(line[16]);
        return true;
    }
    uint32_t v = 0;
    size_t n = 0;
    // Up to four digits are read, so '$65' and '$0065' both name 65, while '$300' fails the 255
    // limit and a fifth digit fails EndsField.
    while (15 + n < line.size() && line[15 + n] >= '0' && line[15 + n] <= '9' && n < 4) {
        v = v * 10 + uint32_t(line[15 + n] - '0');
        ++n;
    }
    if (n == 0 || v > 255 || !EndsField(line, 15 + n)) return false;
    *ch = v;
    return true;
}

bool NameMatches(std::string_view line, Tag name) {
    if (line.size() < 18 || line[14] == '$' || !EndsField(line, 18)) return false;
    // The fourth character is the lowest byte of a tag, so masking it compares the first three.
    // "JUP*" matches both "JUP " and "JUP2".
    if (line[17] == '*') return (TagAt(line, 14) & 0xFFFFFF00u) == (name & 0xFFFFFF00u);
    return TagAt(line, 14) == name;
}

}  // namespace

// Names are tags and so lie above 255, while characters stay at 255 or below; INP_Translate relies
// on this split to choose the next lookup.
uint32_t INP_DefaultVirtualKey(uint32_t vk) {
    switch (vk) {
    case 0x02: case 0x5D: case 0xA4: case 0xA5: return TAG("MENU");
    case 0x03: return TAG("BACK");
    case 0x21: return TAG("SUP ");
    case 0x22: return TAG("SDWN");
    case 0x23: return TAG("LNCH");
    case 0x24: case 0x29: return TAG("PSEL");
    case 0x25: return TAG("PLFT");
    case 0x26: return TAG("PUP ");
    case 0x27: return TAG("PRGT");
    case 0x28: return TAG("PDWN");
    // Delete needs its own entry, because passing 0x2E through would give the character '.'.
    case 0x2E: return 127;
    case 0x70: return TAG("APP1");
    case 0x71: return TAG("APP2");
    case 0x72: return TAG("APP3");
    case 0x73: return TAG("APP4");
    case 0x74: return TAG("APP5");
    default: return vk <= 255 ? vk : 0;
    }
}

uint32_t INP_DefaultCommand(uint32_t name) {
    switch (name) {
    case TAG("PUP "): return TAG("MVUP");
    case TAG("PDWN"): return TAG("MVDN");
    case TAG("PLFT"): return TAG("MVLF");
    case TAG("PRGT"): return TAG("MVRT");
    case TAG("PSEL"): case TAG("JSEL"): return TAG("SLCT");
    case TAG("PHLD"): case TAG("JHLD"): return TAG("SEL2");
    case TAG("SUP "): case TAG("JUP "): case TAG("JUP2"): return TAG("SCUP");
    case TAG("SDWN"): case TAG("JDWN"): case TAG("JDN2"): return TAG("SCDN");
    case TAG("MREC"): return TAG("RCRD");
    case TAG("POFF"): return TAG("DOZE");
    // A name without an entry is its own command: "APP1" stays "APP1".
    default: return name;
    }
}

bool INP_MapFindKey(std::string_view map, Tag mapTag, uint32_t vk, uint32_t ch, Tag* result) {
    bool found = false;
    ForEachLine(Text(map), [&](std::string_view line) {
        if (StartsWith(line, "MAP@") || StartsWith(line, "ACT@")) return false;
        if (!StartsWith(line, "KEY@") || !HeaderOk(line, mapTag)) return true;
        uint32_t lvk = 0, lch = 0;
        if (!KeyFields(line, &lvk, &lch) || lvk != vk || lch != ch) return true;
        Tag r = TagAt(line, 9);
        // A "NULL" line does not end the search; a later line for the same key can still match,
        // and otherwise the default translation applies.
        if (r == kNull) return true;
        *result = r;
        found = true;
        return false;
    });
    return found;
}

bool INP_MapFindName(std::string_view map, Tag mapTag, Tag name, Tag* result) {
    bool found = false;
    ForEachLine(Text(map), [&](std::string_view line) {
        if (StartsWith(line, "ACT@")) return false;
        if (!StartsWith(line, "MAP@") || !HeaderOk(line, mapTag) || !NameMatches(line, name)) return true;
        Tag r = TagAt(line, 9);
        if (r == kNull) return true;
        *result = r;
        found = true;
        return false;
    });
    return found;
}

bool INP_MapFindChar(std::string_view map, Tag mapTag, uint32_t ch, Tag* result) {
    bool found = false;
    ForEachLine(Text(map), [&](std::string_view line) {
        if (StartsWith(line, "ACT@")) return false;
        if (!StartsWith(line, "MAP@") || !HeaderOk(line, mapTag)) return true;
        uint32_t lch = 0;
        if (!CharField(line, &lch) || lch != ch) return true;
        Tag r = TagAt(line, 9);
        if (r == kNull) return true;
        *result = r;
        found = true;
        return false;
    });
    return found;
}

Err INP_Translate(std::string_view map, Tag mapTag, uint32_t key, uint32_t ch, uint16_t kind,
                  int16_t mode, uint32_t* out) {
    constexpr Err kWrongMode = 0xFA82;
    *out = 0;
    if (mode == 2) {
        *out = key;
        return 0;
    }
    uint32_t v = key;
    if (kind == 2) {
        Tag r = 0;
        if (INP_MapFindKey(map, mapTag, key, ch, &r)) {
            // A KEY@ line gives a final result and no hardware key name, so a request for the name
            // cannot be answered from it.
            if (mode != 0) return kWrongMode;
            *out = r;
            return 0;
        }
        v = INP_DefaultVirtualKey(key);
        if (mode == 1) {
            *out = v;
            return 0;
        }
    }
    // A plain character key skips this step, whatever its value. Virtual key 0x26 without a map
    // line arrives here as "PUP " and leaves as "MVUP".
    if (v >= 256 && (kind == 1 || kind == 2)) {
        Tag r = 0;
        v = INP_MapFindName(map, mapTag, v, &r) ? r : INP_DefaultCommand(v);
    }
    // Results and commands from the step above are tags above 255, so what enters here is a
    // character that was posted or came from the default table.
    if (v != 0 && v < 256) {
        Tag r = 0;
        if (INP_MapFindChar(map, mapTag, v, &r)) v = r;
    }
    // In mode 1 only characters and names get this far, since a virtual key has returned above.
    if (mode != 0) return kWrongMode;
    *out = v;
    return 0;
}

namespace {

struct MapLine {
    std::string_view line;
    bool isMap;
};

// The key of a MAP@ line: its map tag and key field.
std::string MapKey(std::string_view line) {
    // Lines with equal keys count as the same entry, whatever their results. Tag "ABCD" with key
    // field '$65' gives "ABCD|$65".
    if (line.size() < 15) return {};
    std::string key(line.substr(4, 4));
    std::string_view field = line.substr(14);
    size_t end = 0;
    // '$(' keys may hold a blank as their character.
    if (field.size() >= 3 && field[0] == '$' && field[1] == '(') end = 3;
    while (end < field.size() && !IsBlank(field[end])) ++end;
    key += '|';
    key += field.substr(0, end);
    return key;
}

// The views point into text, which must outlive the vector.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachLine(text, [&](std::string_view l) {
        lines.push_back(l);
        return true;
    });
    return lines;
}

}  // namespace

std::string INP_MapMerge(std::string_view userText, std::string_view resourceText) {
    std::string_view user = Text(userText), resource = Text(resourceText);
    std::vector<std::string_view> userLines = Lines(user), resLines = Lines(resource);
    // The records of the user's ACT@ lines, with a break after each line so that a record cannot
    // match across two of them.
    std::string userActs;
    for (std::string_view l : userLines)
        if (StartsWith(l, "ACT@")) userActs.append(l.substr(4)).push_back('\n');

    // The first user line with the key wins, as in the lookups. A found line has at least 15
    // characters, so an empty view can only mean that there is none.
    auto userMapLine = [&](const std::string& key) -> std::string_view {
        for (std::string_view l : userLines)
            if (StartsWith(l, "MAP@") && l.size() >= 15 && MapKey(l) == key) return l;
        return {};
    };

    bool covered = true;
    for (std::string_view l : resLines) {
        if (StartsWith(l, "ACT@")) {
            // Steps through whole 13-character records and ignores a shorter rest. A line of 30
            // characters holds two, at columns 4-16 and 17-29.
            for (size_t i = 4; i + 13 <= l.size() && covered; i += 13)
                covered = userActs.find(l.substr(i, 13)) != std::string::npos;
        } else if (StartsWith(l, "MAP@") && l.size() >= 15) {
            covered = !userMapLine(MapKey(l)).empty();
        }
        if (!covered) break;
    }
    // KEY@ lines of the resource take no part in this decision.
    if (covered) return std::string(user);

    std::string merged;
    merged.reserve(resource.size() + 1);
    // The resource sets the lines and their order; user lines without a counterpart, and the
    // user's KEY@ and ACT@ lines, are not carried over.
    for (std::string_view l : resLines) {
        std::string line(l);
        if (StartsWith(l, "MAP@") && l.size() >= 15) {
            std::string_view u = userMapLine(MapKey(l));
            // Four characters replace four, so the columns after the result keep their places.
            if (!u.empty()) line.replace(9, 4, u.substr(9, 4));
        }
        merged += line;
        merged += '\n';
    }
    return merged;
}
