// rescomp: compiles the readable resource sources (docs/resources.md) into
// the resource archive, and appends an archive to a program file.
//
//   rescomp -o <archive> <layer> [<layer>...]
//       Each layer is a folder (its *.rsrc files, in name order) or one file.
//       Layers are laid one after the other; each gets its own tag table.
//   rescomp --attach <program> <archive>
//       Appends the archive to the program, moving its file offsets by the
//       program's size (directory offsets are offsets in the whole file).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Turns resource sources into one archive in a pipeline: the lexer splits a file into tokens, the
// parser builds the finished bytes of each resource into a Layer, and the archive builder joins
// the layers and writes a directory and a trailer behind them. The files of one layer fill the
// same Layer, so a resource defined twice is caught across them, while separate layers may define
// the same one. Numbers go out high byte first, except inside generated sound data. Compile errors
// are thrown as this type and become an exit code in main; attaching is a separate path that works
// on a built archive.
struct CompileError {
    // The complete text for the user, with the source position already in front where there is
    // one; main adds only the program's name.
    std::string message;
};

// ---------------------------------------------------------------- bytes

void Put16(Bytes& b, uint32_t v) {
    // Bits above the low 16 are dropped without an error, which is why menu item ids and bitmap
    // ids are limited to 0xFFFF when they are parsed.
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}
// Overwrites four bytes already in the buffer and never grows it, so at + 3 must lie inside.
// Attach uses it to patch offsets in place.
void Set32(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}
uint32_t Get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
// Reads four characters without looking at the length, so the caller must have checked it. The
// parser's tagWord and the lexer's check on quoted tags do that for source text.
void PutTag(Bytes& b, const std::string& s) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(s[i]));
}
// Gives the same number that PutTag's four bytes read back as with Get32: "FORM" becomes
// 0x464F524D. Each character goes through uint8_t first, since a code page character above 0x7F
// could otherwise be sign-extended and spoil the higher bytes.
uint32_t TagValue(const std::string& s) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint8_t(s[3]);
}
// Pads relative to the start of this buffer, so it aligns data in the archive only if the buffer
// itself is placed at a multiple of four. A length that is already a multiple of four gets
// nothing.
void PadTo4(Bytes& b) {
    while (b.size() % 4) b.push_back(0);
}

// ---------------------------------------------------------------- text

// UTF-8 source text to the program's single-byte code page (Windows-1252).
std::string ToCodePage(const std::string& s, const std::string& where) {
    // The characters that Windows-1252 keeps in 0x80..0x9F, where its bytes differ from the
    // Unicode numbers. Everything else it can hold has the same value in both, so no entry is
    // needed.
    static const std::map<uint32_t, uint8_t> special = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
        {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
        {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92},
        {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
        {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
        {0x017E, 0x9E}, {0x0178, 0x9F}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        uint8_t c = uint8_t(s[i]);
        uint32_t cp;
        int n;
        // The lead byte tells the sequence length and gives the top bits. For the euro sign, E2 82
        // AC, n is 3 and cp starts as 2; the two following bytes add six bits each and make
        // 0x20AC, which the table turns into 0x80.
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; }
        else throw CompileError{where + ": invalid UTF-8 in text"};
        // Must come before the loop that reads the following bytes, as a text may end in the
        // middle of a sequence.
        if (i + n > s.size()) throw CompileError{where + ": invalid UTF-8 in text"};
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3F);
        i += n;
        // U+0080..U+009F are left out on purpose: those byte values mean other characters in the
        // code page, so such control characters end in the error below.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) out += char(cp);
        else if (auto it = special.find(cp); it != special.end()) out += char(it->second);
        else throw CompileError{where + ": character not in the code page"};
    }
    return out;
}

// ---------------------------------------------------------------- lexer

enum class Tok { Word, Number, String, QuotedTag, Open, Close, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // word, string (code page), quoted tag
    uint32_t number = 0;
    // File and line where the token starts, kept in each token so that the parser can report a
    // position long after the lexer has finished.
    std::string where;
};

class Lexer {
public:
    Lexer(std::string src, std::string file) : s_(std::move(src)), file_(std::move(file)) {}

    // The list always ends with exactly one End token. Parser::peek depends on that: it needs a
    // last element to stop at.
    std::vector<Token> all() {
        std::vector<Token> out;
        for (;;) {
            Token t = next();
            out.push_back(t);
            if (t.kind == Tok::End) return out;
        }
    }

private:
    std::string where() const { return file_ + ":" + std::to_string(line_); }

    // Skips blanks and comments, then reads one token from i_ onwards. Line numbers stay right
    // because newlines are consumed only in the skipping loop; a quoted text can't contain one.
    Token next() {
        for (;;) {
            // The cast to uint8_t is needed because isspace is undefined for negative values, and
            // bytes of UTF-8 text can be negative as char.
            while (i_ < s_.size() && std::isspace(uint8_t(s_[i_]))) {
                if (s_[i_] == '\n') ++line_;
                ++i_;
            }
            if (i_ < s_.size() && s_[i_] == ';') {
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
                // The comment stops in front of its newline, so another round of the loop is
                // needed to count that line and to skip further blanks or comments.
                continue;
            }
            break;
        }
        Token t;
        t.where = where();
        // The token still has its default kind End here, now with the position of the end of the
        // file for messages such as an unterminated brace.
        if (i_ >= s_.size()) return t;
        char c = s_[i_];
        if (c == '{') { ++i_; t.kind = Tok::Open; return t; }
        if (c == '}') { ++i_; t.kind = Tok::Close; return t; }
        if (c == '"' || c == '\'') {
            ++i_;
            std::string raw;
            for (;;) {
                if (i_ >= s_.size() || s_[i_] == '\n') throw CompileError{t.where + ": unterminated quote"};
                char d = s_[i_++];
                if (d == c) break;
                if (d == '\\') {
                    if (i_ >= s_.size()) throw CompileError{t.where + ": bad escape"};
                    char e = s_[i_++];
                    switch (e) {
                    case 'n': raw += '\n'; break;
                    case 't': raw += '\t'; break;
                    case '0': raw += '\0'; break;
                    case '\\': raw += '\\'; break;
                    case '"': raw += '"'; break;
                    case '\'': raw += '\''; break;
                    // Takes the two characters after the x as one byte. The marker pushed behind
                    // it lets Convert tell this byte from UTF-8 text, where a lone byte such as E9
                    // would be rejected.
                    case 'x': {
                        if (i_ + 2 > s_.size()) throw CompileError{t.where + ": bad escape"};
                        raw += char(std::stoi(s_.substr(i_, 2), nullptr, 16));
                        i_ += 2;
                        // A \x escape names a byte of the code page directly.
                        raw += '\x01';
                        break;
                    }
                    default: throw CompileError{t.where + ": bad escape"};
                    }
                } else {
                    raw += d;
                }
            }
            t.text = Convert(raw, t.where);
            if (c == '\'') {
                // Counted after conversion, so an accented letter that takes two bytes in UTF-8
                // counts as one character of the tag.
                if (t.text.size() != 4) throw CompileError{t.where + ": a quoted tag has four characters"};
                t.kind = Tok::QuotedTag;
            } else {
                t.kind = Tok::String;
            }
            return t;
        }
        // A bare word runs to a blank, a brace, a double quote or a semicolon. An apostrophe
        // inside it does not end it, and the text is not converted to the code page as quoted text
        // is.
        size_t start = i_;
        while (i_ < s_.size() && !std::isspace(uint8_t(s_[i_])) && s_[i_] != '{' && s_[i_] != '}' &&
               s_[i_] != '"' && s_[i_] != ';')
            ++i_;
        t.text = s_.substr(start, i_ - start);
        // A word made only of digits becomes a number, so a tag such as 1234 has to be quoted in
        // the source to be taken as a tag.
        bool digits = !t.text.empty() && std::all_of(t.text.begin(), t.text.end(), [](char d) {
            return std::isdigit(uint8_t(d));
        });
        bool hex = t.text.size() > 2 && t.text[0] == '0' && (t.text[1] == 'x' || t.text[1] == 'X') &&
                   std::all_of(t.text.begin() + 2, t.text.end(), [](char d) { return std::isxdigit(uint8_t(d)); });
        if (digits || hex) {
            // The base is chosen explicitly, so leading zeros don't mean octal: 010 is 10. The
            // wide type lets values just above 32 bits reach the range check instead of wrapping.
            unsigned long long v = std::stoull(t.text, nullptr, hex ? 16 : 10);
            if (v > 0xFFFFFFFFull) throw CompileError{t.where + ": number too large"};
            t.kind = Tok::Number;
            t.number = uint32_t(v);
        } else {
            t.kind = Tok::Word;
        }
        return t;
    }

    // Turns the UTF-8 parts of a quoted text into the code page; bytes given
    // with \x (each followed by a 0x01 marker) are kept as they are.
    static std::string Convert(const std::string& raw, const std::string& where) {
        // run collects UTF-8 bytes until a marked byte or the end, because a character of several
        // bytes can only be converted as a whole.
        std::string out, run;
        for (size_t k = 0; k < raw.size(); ++k) {
            // Looks one byte ahead for the marker. For é followed by \xE9 the raw bytes are C3 A9
            // E9 01: at E9 the run C3 A9 is converted to E9 first, which keeps the order, then E9
            // is copied as it is and the marker is skipped.
            if (k + 1 < raw.size() && raw[k + 1] == '\x01') {
                out += ToCodePage(run, where);
                run.clear();
                out += raw[k];
                ++k;
            } else {
                run += raw[k];
            }
        }
        return out + ToCodePage(run, where);
    }

    std::string s_;
    std::string file_;
    size_t i_ = 0;
    int line_ = 1;
};

// ---------------------------------------------------------------- parser

struct Resource {
    std::string type;
    uint32_t id;
    // The complete bytes as they go into the archive, including the chunk header for kinds that
    // have one. Padding between resources is added later and is not part of it.
    Bytes data;
    std::string where;
};

// Maps a tag, as a 32-bit number, to the id it stands for within one resource type. The resource
// itself need not exist in the same layer.
struct TagEntry {
    std::string type;
    uint32_t tag;
    uint32_t id;
};

// Collects the result of all files of one layer. The tags are kept apart from the resources
// because their table can be built only when the whole layer, and those before it, are known.
struct Layer {
    std::vector<Resource> resources;
    std::vector<TagEntry> tags;
};

// Recursive descent over the token list, with p_ as the only position. Each statement takes its
// own tokens and ends in add or in new tags; an error throws, so a half-read statement leaves no
// resource behind.
class Parser {
public:
    Parser(std::vector<Token> toks, Layer& layer, fs::path dir)
        : t_(std::move(toks)), layer_(layer), dir_(std::move(dir)) {}

    void run() {
        while (peek().kind != Tok::End) statement();
    }

private:
    // Clamped to the last token, so looking past the end gives End again. The reference stays
    // valid because t_ is not changed after construction.
    const Token& peek(size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
    Token take() {
        Token t = peek();
        // Never steps past End, so loops that test for End or for a closing brace may call this
        // again without leaving the list.
        if (p_ < t_.size() - 1) ++p_;
        return t;
    }
    [[noreturn]] void fail(const Token& t, const std::string& msg) const {
        throw CompileError{t.where + ": " + msg};
    }
    void expect(Tok kind, const char* what) {
        Token t = take();
        if (t.kind != kind) fail(t, std::string("expected ") + what);
    }
    std::string tagWord(const char* what) {
        Token t = take();
        // Accepts bare and quoted tags alike. Quoting is needed for tags with blanks, braces or
        // semicolons, or made of digits only.
        if ((t.kind == Tok::Word || t.kind == Tok::QuotedTag) && t.text.size() == 4) return t.text;
        fail(t, std::string("expected ") + what + " (four characters)");
    }
    // The maximum is inclusive. Callers pass one where the value goes into a narrower field or
    // drives the size of generated data.
    uint32_t number(const char* what, uint32_t max = 0xFFFFFFFF) {
        Token t = take();
        if (t.kind != Tok::Number) fail(t, std::string("expected ") + what);
        if (t.number > max) fail(t, std::string(what) + " out of range");
        return t.number;
    }
    std::string string(const char* what) {
        Token t = take();
        if (t.kind != Tok::String) fail(t, std::string("expected ") + what);
        return t.text;
    }

    // A resource header: tag (or "-" for none) and id.
    std::optional<std::string> optionalTag() {
        if (peek().kind == Tok::Word && peek().text == "-") {
            take();
            return std::nullopt;
        }
        return tagWord("a tag or -");
    }

    void add(const std::string& type, const std::optional<std::string>& tag, uint32_t id, Bytes data,
             const Token& at) {
        // Compares only with this layer, whose files all add to the same object. A later layer can
        // therefore define the same type and id without an error.
        for (const Resource& r : layer_.resources)
            if (r.type == type && r.id == id) fail(at, type + " " + std::to_string(id) + " defined twice");
        layer_.resources.push_back({type, id, std::move(data), at.where});
        if (tag) layer_.tags.push_back({type, TagValue(*tag), id});
    }

    void statement() {
        Token kw = take();
        if (kw.kind != Tok::Word) fail(kw, "expected a resource statement");
        // kw is a copy of the token, so this reference stays valid while the branches below take
        // more tokens.
        const std::string& k = kw.text;
        if (k == "form" || k == "alert") {
            auto tag = optionalTag();
            uint32_t id = number("an id");
            Bytes payload = block();
            Bytes data;
            // The payload is wrapped in its own four-character name and 32-bit length. The data
            // statement stores the same kind of block without this header.
            PutTag(data, k == "form" ? "FORM" : "ALRT");
            Put32(data, uint32_t(payload.size()));
            data.insert(data.end(), payload.begin(), payload.end());
            add(k == "form" ? "FORM" : "ALRT", tag, id, std::move(data), kw);
        } else if (k == "string" || k == "text") {
            // A string statement is a text statement with the type fixed to tSTR; text names its
            // type in front of the tag.
            std::string type = k == "string" ? "tSTR" : tagWord("a resource type");
            auto tag = optionalTag();
            uint32_t id = number("an id");
            std::string s = string("a text");
            while (peek().kind == Tok::String) s += take().text;
            Bytes data(s.begin(), s.end());
            // The text is stored with a closing zero byte, which counts in the resource's size:
            // "OK" takes 3 bytes. The strings joined above get no separator.
            data.push_back(0);
            add(type, tag, id, std::move(data), kw);
        } else if (k == "tags") {
            // Declares names only: the entries go into the layer's tag table and no resource is
            // created, so neither the ids nor repeated tags are checked.
            std::string type = tagWord("a resource type");
            expect(Tok::Open, "{");
            while (peek().kind != Tok::Close) {
                if (peek().kind == Tok::End) fail(peek(), "unterminated tag list");
                std::string tag = tagWord("a tag");
                uint32_t id = number("an id");
                layer_.tags.push_back({type, TagValue(tag), id});
            }
            take();
        } else if (k == "menubar") {
            auto tag = optionalTag();
            uint32_t id = number("an id");
            add("MBAR", tag, id, menubar(), kw);
        } else if (k == "bitmap") {
            auto tag = optionalTag();
            // Limited to 16 bits because the id is also written into the bitmap's own Iden item,
            // which has only two bytes for it.
            uint32_t id = number("an id", 0xFFFF);
            add("BMAP", tag, id, bitmap(id, tag), kw);
        } else if (k == "sound") {
            auto tag = optionalTag();
            uint32_t id = number("an id");
            add("WAVE", tag, id, sound(), kw);
        } else if (k == "data") {
            std::string type = tagWord("a resource type");
            auto tag = optionalTag();
            uint32_t id = number("an id");
            add(type, tag, id, block(), kw);
        } else {
            fail(kw, "unknown statement '" + k + "'");
        }
    }

    // A tag stream in braces: words, numbers, texts and chunks.
    Bytes block() {
        // Reads up to the matching brace, calling itself for nested chunks. Every item added is a
        // multiple of four bytes long, so chunks stay aligned without extra padding.
        expect(Tok::Open, "{");
        Bytes out;
        for (;;) {
            Token t = take();
            switch (t.kind) {
            case Tok::Close: return out;
            case Tok::End: fail(t, "unterminated {");
            case Tok::Open: fail(t, "a chunk needs a four-character name before {");
            case Tok::Number:
                if (t.number > 0xFFFF) fail(t, "numbers in a tag stream are 0..65535");
                // "#_" followed by '_' reads as the rounding operator "#___".
                if ((t.number >> 8) == '_') fail(t, "numbers 0x5F00..0x5FFF read as the rounding operator");
                // A number takes four bytes like a tag: the two characters #_ and the value, high
                // byte first. 300 is written as 23 5F 01 2C.
                out.push_back('#');
                out.push_back('_');
                Put16(out, t.number);
                break;
            case Tok::String: text(out, t.text); break;
            case Tok::QuotedTag: PutTag(out, t.text); break;
            case Tok::Word:
                // Writing Text before a string changes nothing, as a bare string gets that tag
                // too. This must be tested before the plain four-character case, which would write
                // the tag a second time.
                if (t.text == "Text" && peek().kind == Tok::String) {
                    text(out, take().text);
                } else if (t.text.size() == 4 && peek().kind == Tok::Open) {
                    // The inner block is finished first because its length is written in front of
                    // it. Only a bare word can open a chunk; after a quoted tag the brace is an
                    // error.
                    Bytes inner = block();
                    PutTag(out, t.text);
                    Put32(out, uint32_t(inner.size()));
                    out.insert(out.end(), inner.begin(), inner.end());
                } else if (t.text.size() == 4) {
                    PutTag(out, t.text);
                } else if (t.text.size() == 1 && std::strchr("+-*/#%<>?:", t.text[0])) {
                    // One-character operators are filled up to a tag, so + becomes "+___". The
                    // length test in front also keeps strchr from matching the end of its own list
                    // with an empty word.
                    PutTag(out, t.text + "___");
                } else {
                    fail(t, "'" + t.text + "' is not a four-character word");
                }
                break;
            }
        }
    }

    // Writes the tag, the characters, a closing zero and padding. "Hello" takes 4 + 5 + 1 = 10
    // bytes and is padded to 12.
    static void text(Bytes& out, const std::string& s) {
        PutTag(out, "Text");
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
        PadTo4(out);
    }

    // ---- menu bars
    struct Item {
        uint32_t id;
        // Shortcut character, or 0 for none.
        uint8_t key;
        std::string text;
    };
    struct Menu {
        std::string title;
        std::vector<Item> items;
    };

    // Estimated width in base units of a text in the menu font; the display
    // scales these boxes, so an estimate that errs on the wide side is enough.
    static int EstimateWidth(const std::string& s) { return int(s.size()) * 4 + 8; }

    Bytes menubar() {
        expect(Tok::Open, "{");
        std::vector<Menu> menus;
        while (peek().kind != Tok::Close) {
            Token kw = take();
            if (kw.kind != Tok::Word || kw.text != "menu") fail(kw, "expected menu");
            Menu m;
            m.title = string("a menu title");
            expect(Tok::Open, "{");
            while (peek().kind != Tok::Close) {
                Token ik = take();
                if (ik.kind == Tok::Word && ik.text == "separator") {
                    // A separator is an item with id 0 and the text "-". The height calculation
                    // further down recognises it by that text alone.
                    m.items.push_back({0, 0, "-"});
                } else if (ik.kind == Tok::Word && ik.text == "item") {
                    std::string tag = tagWord("an item tag");
                    uint32_t id = number("an item id", 0xFFFF);
                    uint8_t key = 0;
                    // The shortcut is optional and is known by its length: a word of one character
                    // between the id and the text.
                    if (peek().kind == Tok::Word && peek().text.size() == 1) key = uint8_t(take().text[0]);
                    std::string txt = string("an item text");
                    m.items.push_back({id, key, txt});
                    // Item tags go into the layer's table under the type MITM, although no MITM
                    // resource is added here.
                    layer_.tags.push_back({"MITM", TagValue(tag), id});
                } else {
                    fail(ik, "expected item or separator");
                }
            }
            take();
            menus.push_back(std::move(m));
        }
        take();
        if (menus.empty() || menus.size() > 0xFFFF) fail(peek(), "a menu bar needs menus");

        size_t itemCount = 0;
        for (const Menu& m : menus) itemCount += m.items.size();
        // Layout is a 32-byte head, 34 bytes per menu, 8 per item, then the texts. With 2 menus
        // and 5 items the items start at 32 + 68 = 100 and the texts at 140. All offsets count
        // from the start of the resource, and both sizes must match what the loops below write.
        const uint32_t itemsAt = 32 + 34 * uint32_t(menus.size());
        uint32_t textAt = itemsAt + 8 * uint32_t(itemCount);
        Bytes head(32, 0), records, items, texts;
        head[20] = head[21] = 0xFF;
        head[26] = uint8_t(menus.size() >> 8);
        head[27] = uint8_t(menus.size());
        // Appends the text with a closing zero and returns its final offset. That is possible
        // before the parts are joined because textAt was worked out from the counts.
        auto addText = [&](const std::string& s) {
            uint32_t at = textAt + uint32_t(texts.size());
            texts.insert(texts.end(), s.begin(), s.end());
            texts.push_back(0);
            return at;
        };
        constexpr int kBarHeight = 11, kItemHeight = 11, kSeparatorHeight = 5;
        int titleX = 2;
        // Offset of the current menu's first item, moved on by 8 for each item. If the items start
        // at 100 and the first menu has 3, the second menu's begin at 124.
        uint32_t firstItem = itemsAt;
        for (const Menu& m : menus) {
            int titleW = EstimateWidth(m.title);
            int boxW = 0, boxH = 0;
            for (const Item& it : m.items) {
                // The widest item sets the box, with 20 more for one that has a shortcut. "Copy"
                // with a key gives 4 * 4 + 8 + 20 = 44, and the margin below makes it 52.
                boxW = std::max(boxW, EstimateWidth(it.text) + (it.key ? 20 : 0));
                boxH += it.text == "-" ? kSeparatorHeight : kItemHeight;
            }
            boxW = std::max(boxW + 8, titleW);
            // Exactly 34 bytes are written per menu: 4 zeros, the box, 4 more zeros, the title's
            // rectangle, the title's offset, the item count and the offset of the first item.
            // Changing a field means changing itemsAt as well.
            Bytes r(4, 0);
            Put16(r, uint32_t(titleX));
            Put16(r, kBarHeight);
            Put16(r, uint32_t(boxW));
            Put16(r, uint32_t(boxH));
            Put32(r, 0);
            Put16(r, uint32_t(titleX));
            Put16(r, 0);
            Put16(r, uint32_t(titleW));
            Put16(r, kBarHeight);
            Put32(r, addText(m.title));
            Put16(r, uint32_t(m.items.size()));
            Put32(r, firstItem);
            records.insert(records.end(), r.begin(), r.end());
            for (const Item& it : m.items) {
                Put16(items, it.id);
                items.push_back(it.key);
                items.push_back(0);
                Put32(items, addText(it.text));
            }
            firstItem += 8 * uint32_t(m.items.size());
            // Titles stand side by side, each starting where the one before ends: after "File", 24
            // wide at 2, the next starts at 26.
            titleX += titleW;
        }
        Bytes out = head;
        out.insert(out.end(), records.begin(), records.end());
        out.insert(out.end(), items.begin(), items.end());
        out.insert(out.end(), texts.begin(), texts.end());
        return out;
    }

    // ---- bitmaps from text art
    Bytes bitmap(uint32_t id, const std::optional<std::string>& tag) {
        expect(Tok::Open, "{");
        Token pk = take();
        if (pk.kind != Tok::Word || pk.text != "palette") fail(pk, "a bitmap starts with its palette");
        std::string pal = string("a palette");
        // Keyed by the character used in the art. Entries are separated by blanks, so a blank
        // can't be a palette character; a character given twice takes the later colour.
        std::map<char, uint32_t> colours;
        std::istringstream ps(pal);
        std::string entry;
        while (ps >> entry) {
            if (entry.size() < 3 || entry[1] != '=') fail(pk, "palette entries read c=RRGGBB or c=none");
            std::string v = entry.substr(2);
            // none is stored as white, so from here on the two are the same colour; PixelValue
            // gives 0 for it at every depth.
            if (v == "none") colours[entry[0]] = 0xFFFFFF;
            else if (v.size() == 6 && std::all_of(v.begin(), v.end(), [](char d) { return std::isxdigit(uint8_t(d)); }))
                colours[entry[0]] = uint32_t(std::stoul(v, nullptr, 16));
            else fail(pk, "bad palette colour '" + v + "'");
        }
        std::vector<std::string> rows;
        while (peek().kind == Tok::String) rows.push_back(take().text);
        if (rows.empty() || rows[0].empty()) fail(peek(), "a bitmap needs rows");
        const size_t w = rows[0].size(), h = rows.size();
        if (w > 1024 || h > 1024) fail(peek(), "bitmap too large");
        // Looks up each character and returns the colours row by row without gaps, which is the
        // layout Entry indexes. It insists on equal row lengths, because one short row would shift
        // everything after it.
        auto pixels = [&](const std::vector<std::string>& art, size_t aw, const Token& at) {
            std::vector<uint32_t> px;
            for (const std::string& r : art) {
                if (r.size() != aw) fail(at, "bitmap rows differ in length");
                for (char c : r) {
                    auto it = colours.find(c);
                    if (it == colours.end()) fail(at, std::string("character '") + c + "' is not in the palette");
                    px.push_back(it->second);
                }
            }
            return px;
        };
        // Art drawn for a higher density: "density 2 { rows }" replaces the
        // doubled pixels of the double-density entries; "density 4 { rows }"
        // adds quadruple-density entries (drawn at 200 % where the bitmap is
        // drawn at the framework scale).
        std::map<int, std::vector<uint32_t>> finer;
        while (peek().kind == Tok::Word && peek().text == "density") {
            Token dt = take();
            Token kt = take();
            if (kt.kind != Tok::Number || (kt.number != 2 && kt.number != 4)) fail(kt, "density 2 or density 4");
            const int k = int(kt.number);
            if (finer.count(k)) fail(kt, "density given twice");
            expect(Tok::Open, "{");
            std::vector<std::string> art;
            while (peek().kind == Tok::String) art.push_back(take().text);
            Token end = take();
            if (end.kind != Tok::Close) fail(end, "expected } after the density rows");
            // Only the first row's width is checked here; pixels below compares the others with
            // it. As h and k are at least 1, a matching row count means that art[0] exists.
            if (art.size() != h * size_t(k) || art[0].size() != w * size_t(k))
                fail(dt, "density " + std::to_string(k) + " rows are " + std::to_string(w * size_t(k)) + " x " +
                             std::to_string(h * size_t(k)));
            finer[k] = pixels(art, w * size_t(k), dt);
        }
        Token close = take();
        if (close.kind != Tok::Close) fail(close, "expected } after the bitmap rows");
        std::vector<uint32_t> px = pixels(rows, w, close);
        Bytes payload;
        PutTag(payload, "Iden");
        payload.push_back('#');
        payload.push_back('_');
        Put16(payload, id);
        if (tag) {
            PutTag(payload, "Tagg");
            PutTag(payload, *tag);
        }
        PutTag(payload, "Bwid");
        payload.push_back('#');
        payload.push_back('_');
        Put16(payload, uint32_t(w));
        PutTag(payload, "Bhei");
        payload.push_back('#');
        payload.push_back('_');
        Put16(payload, uint32_t(h));
        // Four depths are written for each density, from low to high: 8 entries, or 12 when
        // density 4 art was given. Without that art there is no quadruple size at all, while the
        // double size is always made.
        for (int scale : {1, 2, 4}) {
            if (scale == 4 && !finer.count(4)) break;
            for (int depth : {1, 2, 4, 8}) {
                auto art = finer.find(scale);
                // Finer art already has its full size and is passed with scale 1; otherwise the
                // base pixels are repeated. A 16 x 16 bitmap gives 32 x 32 at scale 2 either way.
                Bytes e = art == finer.end() ? Entry(px, int(w), int(h), scale, depth)
                                             : Entry(art->second, int(w) * scale, int(h) * scale, 1, depth);
                PutTag(payload, "BENT");
                Put32(payload, uint32_t(e.size()));
                payload.insert(payload.end(), e.begin(), e.end());
            }
        }
        Bytes out;
        PutTag(out, "BMAP");
        Put32(out, uint32_t(payload.size()));
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }

    static uint32_t PixelValue(uint32_t c, int depth) {
        int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
        // Green counts double. The low depths run from 0 for white to the highest value for black,
        // so the brightness is turned round below.
        int bright = (r + 2 * g + b) / 4;
        switch (depth) {
        case 1: return bright < 128 ? 1 : 0;
        // Rounds to the nearest of four steps of 85. Brightness 128 gives (127 + 42) / 85 = 1, and
        // black gives 297 / 85 = 3.
        case 2: return uint32_t((255 - bright + 42) / 85);
        case 4: return uint32_t((255 - bright + 8) / 17);
        default: {
            // The default palette's index rule.
            static const int greyIndex[16] = {255, 215, 216, 190, 217, 218, 165, 219,
                                              220, 50,  221, 222, 25,  223, 224, 0};
            static const int blueStep[6] = {0, 6, 12, 108, 114, 120};
            if (c == 0) return 255;
            // Greys go by their top four bits to one of 16 entries. They must be handled before
            // the colour rule, which is meant for the rest: grey 0x80 takes entry 8, which is 220.
            if (r == g && g == b) return uint32_t(greyIndex[r >> 4]);
            // Each component falls into one of six steps of 45. Pure red is 215 - 18 * 5 = 125,
            // pure blue 215 - 120 = 95 and pure green 215 - 5 = 210.
            return uint32_t(215 - 18 * (r / 45) - blueStep[b / 45] - g / 45);
        }
        }
    }

    // One BENT payload: size items and the image with a version 1 header
    // (version 2 with the transparency flag for 8-bit entries).
    static Bytes Entry(const std::vector<uint32_t>& px, int w, int h, int scale, int depth) {
        const int ew = w * scale, eh = h * scale;
        // Rows are rounded up to whole 16-bit units. 10 pixels at depth 4 are 40 bits, and (40 +
        // 15) / 16 * 2 gives 6 bytes.
        const int rowBytes = (depth * ew + 15) / 16 * 2;
        Bytes img;
        Put16(img, uint32_t(ew));
        Put16(img, uint32_t(eh));
        Put16(img, uint32_t(rowBytes));
        Put16(img, depth == 8 ? 0x2000 : 0);
        img.push_back(uint8_t(depth));
        img.push_back(depth == 8 ? 2 : 1);
        Put16(img, 0);
        img.push_back(0);  // transparent index: white
        img.push_back(0);
        Put16(img, 0);
        for (int y = 0; y < eh; ++y) {
            Bytes row(size_t(rowBytes), 0);
            for (int x = 0; x < ew; ++x) {
                // Dividing by the scale repeats pixels: at scale 2, columns 0 and 1 both read
                // source column 0, and rows work the same way.
                uint32_t v = PixelValue(px[size_t((y / scale) * w + x / scale)], depth);
                int bit = x * depth;
                // The leftmost pixel goes into the highest bits. At depth 2 pixel 1 starts at bit
                // 2, so it is shifted by 8 - 2 - 2 = 4. Each depth divides 8, so a pixel never
                // crosses into the next byte.
                row[size_t(bit / 8)] |= uint8_t(v << (8 - depth - bit % 8));
            }
            img.insert(img.end(), row.begin(), row.end());
        }
        // Done before the length is taken, so the Edat length includes the padding and the next
        // BENT chunk stays aligned.
        PadTo4(img);
        Bytes e;
        for (auto [name, v] : {std::pair<const char*, int>{"Ewid", ew}, {"Ehei", eh}, {"Edep", depth}}) {
            PutTag(e, name);
            e.push_back('#');
            e.push_back('_');
            Put16(e, uint32_t(v));
        }
        PutTag(e, "Edat");
        Put32(e, uint32_t(img.size()));
        e.insert(e.end(), img.begin(), img.end());
        return e;
    }

    // ---- sounds
    Bytes sound() {
        Token kw = take();
        if (kw.kind == Tok::Word && kw.text == "file") {
            // The name is relative to the folder of the source file, not to the directory the tool
            // is started from.
            fs::path p = dir_ / string("a file name");
            std::ifstream in(p, std::ios::binary);
            if (!in) fail(kw, "cannot read " + p.string());
            Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Only the two RIFF marks are checked, then the file is stored byte for byte. The size
            // test comes first because the second mark ends at byte 12.
            if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
                fail(kw, p.string() + " is not a RIFF WAVE file");
            return b;
        }
        if (kw.kind != Tok::Word || kw.text != "tone") fail(kw, "expected tone or file");
        uint32_t hz = number("a frequency", 20000);
        uint32_t ms = number("a length in ms", 10000);
        uint32_t repeats = 1;
        // The next statement starts with a word, so a number here can only be the count. Without
        // one there is a single beep.
        if (peek().kind == Tok::Number) repeats = number("a count of beeps", 20);
        return Tone(hz, ms, repeats);
    }

    // A 22,050 Hz 16-bit mono tone that fades out; `repeats` beeps separated
    // by silence as long as one beep.
    static Bytes Tone(uint32_t hz, uint32_t ms, uint32_t repeats) {
        constexpr uint32_t rate = 22050;
        // Samples per beep: 100 ms gives 2205. With the parser's limit of 10000 ms the product is
        // 220,500,000, which fits in 32 bits. A length of 0 gives no samples, and the divisions by
        // n are never reached.
        const uint32_t n = rate * ms / 1000;
        std::vector<int16_t> s;
        for (uint32_t k = 0; k < repeats; ++k) {
            for (uint32_t i = 0; i < n; ++i) {
                double t = double(i) / rate;
                double env = 1.0 - double(i) / n;
                // Raises the volume over the first millisecond, about 22 samples, alongside the
                // linear fade to silence. Each beep starts again at i = 0 and so gets its own rise
                // and fade.
                double attack = std::min(1.0, double(i) / (rate / 1000.0));
                s.push_back(int16_t(std::lround(12000.0 * env * attack * std::sin(2 * M_PI * hz * t))));
            }
            if (k + 1 < repeats) s.insert(s.end(), n, 0);
        }
        // RIFF files store numbers low byte first, so the tone can't use Put16 and Put32 as the
        // rest of the archive does.
        auto le16 = [](Bytes& b, uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
        auto le32 = [&](Bytes& b, uint32_t v) { le16(b, v & 0xFFFF); le16(b, v >> 16); };
        const uint32_t dataBytes = uint32_t(s.size() * 2);
        Bytes w;
        PutTag(w, "RIFF");
        // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and
        // 8 for the data chunk's header make the 36.
        le32(w, 36 + dataBytes);
        PutTag(w, "WAVE");
        PutTag(w, "fmt ");
        le32(w, 16);
        le16(w, 1);
        le16(w, 1);
        le32(w, rate);
        le32(w, rate * 2);
        le16(w, 2);
        le16(w, 16);
        PutTag(w, "data");
        le32(w, dataBytes);
        for (int16_t v : s) le16(w, uint16_t(v));
        return w;
    }

    std::vector<Token> t_;
    size_t p_ = 0;
    // Owned by CompileLayer and shared by the parsers of all files in the layer, one after the
    // other.
    Layer& layer_;
    fs::path dir_;
};

// ---------------------------------------------------------------- archive

Bytes TagTable(const std::vector<TagEntry>& entries) {
    Bytes b;
    PutTag(b, "TTBL");
    // Length of the entries alone, without this 8-byte header: each takes 12 bytes for type, tag
    // and id.
    Put32(b, uint32_t(entries.size() * 12));
    for (const TagEntry& e : entries) {
        PutTag(b, e.type);
        Put32(b, e.tag);
        Put32(b, e.id);
    }
    return b;
}

// A folder without .rsrc files gives an empty layer, not an error. A path to a single file is
// compiled whatever its extension is.
Layer CompileLayer(const fs::path& path) {
    std::vector<fs::path> files;
    if (fs::is_directory(path)) {
        for (const auto& e : fs::directory_iterator(path))
            if (e.is_regular_file() && e.path().extension() == ".rsrc") files.push_back(e.path());
        // directory_iterator gives no fixed order, so without sorting the same sources could
        // produce archives with a different layout.
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(path);
    }
    Layer layer;
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) throw CompileError{"cannot read " + f.string()};
        std::stringstream ss;
        ss << in.rdbuf();
        // Each file is lexed and parsed by itself, so a statement can't continue in the next file;
        // only the layer carries over.
        Parser(Lexer(ss.str(), f.string()).all(), layer, f.parent_path()).run();
    }
    return layer;
}

// Lays the layers out one after the other: every resource's bytes, then the
// directory (layer by layer, each layer's tag table last), then the trailer.
// Each tag table lists its own layer's tags first, then the earlier layers',
// so the last table (the one that lookups find) knows every tag.
Bytes BuildArchive(std::vector<Layer>& layers) {
    std::vector<TagEntry> earlier;
    Bytes data, dir;
    for (Layer& l : layers) {
        std::vector<TagEntry> table = l.tags;
        table.insert(table.end(), earlier.begin(), earlier.end());
        // Added to the layer itself, so the loop below writes it like any other resource, and
        // last. This changes the caller's layers, and a second call on them would add the tables
        // again. With no tags so far, no table is written.
        if (!table.empty()) l.resources.push_back({"TTBL", 1, TagTable(table), "tag table"});
        earlier = table;
        // Each directory entry is 16 bytes: type, id, offset and size. Attach steps by that length
        // and patches the offset at byte 8, so both places must change together.
        for (const Resource& r : l.resources) {
            PutTag(dir, r.type);
            Put32(dir, r.id);
            Put32(dir, uint32_t(data.size()));
            // The size without padding. A resource of 5 bytes is listed with 5, while the next one
            // starts at offset 8.
            Put32(dir, uint32_t(r.data.size()));
            data.insert(data.end(), r.data.begin(), r.data.end());
            PadTo4(data);
        }
    }
    Bytes out = data;
    uint32_t dirAt = uint32_t(out.size());
    out.insert(out.end(), dir.begin(), dir.end());
    // The trailer is the last 12 bytes, so the directory can be found from the end of the file,
    // also when a program stands in front.
    PutTag(out, "TRES");
    Put32(out, dirAt);
    Put32(out, uint32_t(dir.size()));
    return out;
}

bool WriteFile(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(out);
}

std::optional<Bytes> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Only a file that can't be opened gives nullopt; an empty one gives empty bytes.
    if (!in) return std::nullopt;
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Appends `archive` (whose offsets count from its own start) to `program`.
int Attach(const fs::path& program, const fs::path& archive) {
    auto exe = ReadFile(program);
    auto res = ReadFile(archive);
    if (!exe || !res) {
        std::cerr << "rescomp: cannot read " << (exe ? archive : program) << "\n";
        return 1;
    }
    Bytes& a = *res;
    // The size test must come first, as the comparison reaches back 12 bytes from the end.
    if (a.size() < 12 || std::memcmp(a.data() + a.size() - 12, "TRES", 4) != 0) {
        std::cerr << "rescomp: " << archive << " is not a resource archive\n";
        return 1;
    }
    const uint32_t base = uint32_t(exe->size());
    const size_t t = a.size() - 12;
    const uint32_t dirAt = Get32(&a[t + 4]), dirBytes = Get32(&a[t + 8]);
    // Added in 64 bits, so that two large values in a damaged trailer can't wrap to a small sum
    // and pass. The patch loop below relies on this limit.
    if (uint64_t(dirAt) + dirBytes > t) {
        std::cerr << "rescomp: damaged archive " << archive << "\n";
        return 1;
    }
    // Moves the data offset of each entry: with a program of 1000 bytes, offset 8 becomes 1008. It
    // walks the directory by its place in the archive alone, so the trailer's own offset is
    // changed only afterwards.
    for (uint32_t e = dirAt; e + 16 <= dirAt + dirBytes; e += 16) Set32(a, e + 8, Get32(&a[e + 8]) + base);
    Set32(a, t + 4, dirAt + base);
    exe->insert(exe->end(), a.begin(), a.end());
    // The joined file is written beside the program and then renamed over it, so a failed write
    // leaves the program as it was.
    fs::path tmp = program;
    tmp += ".res-tmp";
    if (!WriteFile(tmp, *exe)) {
        std::cerr << "rescomp: cannot write " << tmp << "\n";
        return 1;
    }
    // Read before the rename, because afterwards the name refers to the new file, which doesn't
    // have the program's execute permission by itself.
    auto perms = fs::status(program).permissions();
    fs::rename(tmp, program);
    fs::permissions(program, perms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--attach") return Attach(args[1], args[2]);
    // At least one layer is required after the archive name. Wrong usage returns 2, to tell it
    // from a failed run, which returns 1.
    if (args.size() < 3 || args[0] != "-o") {
        std::cerr << "usage: rescomp -o <archive> <layer>...\n       rescomp --attach <program> <archive>\n";
        return 2;
    }
    try {
        std::vector<Layer> layers;
        // The order on the command line is the order in the archive, and it decides which layers'
        // tags each table can include.
        for (size_t i = 2; i < args.size(); ++i) {
            if (!fs::exists(args[i])) throw CompileError{"no such source: " + args[i]};
            layers.push_back(CompileLayer(args[i]));
        }
        // Writing starts only when all layers have compiled, so an error in a source leaves an
        // existing archive untouched.
        if (!WriteFile(args[1], BuildArchive(layers))) throw CompileError{"cannot write " + args[1]};
    } catch (const CompileError& e) {
        std::cerr << "rescomp: " << e.message << "\n";
        return 1;
    } catch (const std::exception& e) {
        // Takes what the standard library throws, such as file system errors or std::stoull on a
        // number too long for its type; these messages carry no source position.
        std::cerr << "rescomp: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
