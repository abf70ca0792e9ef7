/*
 * Provides text primitives on NUL-terminated strings and, built on them, a small printf-like
 * formatter. Lengths are reported as signed 16-bit numbers, so counting stops or is clamped at
 * 32767. Several writers accept a null destination and then only measure. The formatter walks its
 * format once, takes an argument for each conversion it recognises, and sends all text through one
 * output object that holds the position and enforces the bound. Letter case is folded for ASCII
 * only.
 */
#include "vrax/support/strings.h"

#include <climits>
#include <cstring>

#include "vrax/support/memory.h"

namespace {

constexpr int32_t kMaxCount = INT16_MAX;

int16_t Clamp16(int64_t n) {
    if (n > kMaxCount) return kMaxCount;
    if (n < INT16_MIN) return INT16_MIN;
    return int16_t(n);
}

// Characters of s, stopping at kMaxCount.
int32_t BoundedLength(const char* s) {
    int32_t n = 0;
    while (n < kMaxCount && s[n]) ++n;
    return n;
}

// Signed 8-bit value of a character, as differences are reported.
int SChar(char c) { return int(static_cast<signed char>(c)); }

char FoldUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
unsigned char FoldLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c; }

// Unsigned decimal / hexadecimal digits into buf (no NUL); returns their count.
int UnsignedDigits(char* buf, uint32_t v, uint32_t base) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char tmp[12];
    int n = 0;
    // Digits come out lowest first and are reversed below. The loop body runs at least once, so 0
    // gives "0".
    do {
        tmp[n++] = kDigits[v % base];
        v /= base;
    } while (v != 0);
    for (int i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
    return n;
}

// Negating as unsigned avoids overflow: INT32_MIN gives 2147483648.
uint32_t Magnitude(int32_t v) { return v < 0 ? 0u - uint32_t(v) : uint32_t(v); }

int SignedDigits(char* buf, int32_t v) {
    int n = 0;
    if (v < 0) buf[n++] = '-';
    return n + UnsignedDigits(buf + n, Magnitude(v), 10);
}

}  // namespace

void STR_Copy(char* dest, const char* src) { std::strcpy(dest, src); }

void STR_Cat(char* dest, const char* src) { std::strcat(dest, src); }

int16_t STR_Length(const char* s) { return int16_t(BoundedLength(s)); }

int16_t STR_Compare(const char* a, const char* b) {
    int r = std::strcmp(a, b);  // strcmp compares as unsigned char
    return int16_t(r < 0 ? -1 : (r > 0 ? 1 : 0));
}

int16_t STR_CompareN(const char* a, const char* b, int16_t n) {
    for (int16_t i = 0; i < n; ++i) {
        // Bytes from 0x80 up count as negative here, so 0xE9 (-23) sorts before 'a' (97), whereas
        // STR_Compare puts it after.
        if (a[i] != b[i]) return int16_t(SChar(a[i]) - SChar(b[i]));
        if (a[i] == 0) break;
    }
    return 0;
}

int16_t STR_CaselessCompareN(const char* a, const char* b, int16_t n) {
    for (int16_t i = 0; i < n; ++i) {
        char ca = FoldUpper(a[i]), cb = FoldUpper(b[i]);
        if (ca != cb) return int16_t(SChar(ca) - SChar(cb));
        if (ca == 0) break;
    }
    return 0;
}

// Folds to lower case and compares unsigned, so its order can differ from that of
// STR_CaselessCompareN. For "A" against "_" this gives 97 - 95 = 2, while folding to upper case
// gives 65 - 95 = -30.
int16_t STR_CaselessCompare(const char* a, const char* b) {
    for (size_t i = 0;; ++i) {
        int ca = FoldLower((unsigned char)a[i]), cb = FoldLower((unsigned char)b[i]);
        if (ca != cb || ca == 0) return int16_t(ca - cb);
    }
}

int32_t STR_ToLong(const char* s) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    // Accumulate as a negative number so INT32_MIN needs no special case.
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 - (*s - '0');
        // The floor lies one below INT32_MIN so that overflow stays visible after the loop, yet
        // the next multiplication by 10 still fits 64 bits. "9999999999" ends as INT32_MAX.
        if (v < int64_t(INT32_MIN) - 1) v = int64_t(INT32_MIN) - 1;  // saturate, stay bounded
    }
    if (neg) return v < INT32_MIN ? INT32_MIN : int32_t(v);
    return -v > INT32_MAX ? INT32_MAX : int32_t(-v);
}

// Reads at most eight digits and stops at the first other character: "1Fz" gives 1 * 16 + 15 = 31,
// and "0x1F" gives 0 because the 'x' ends it.
uint32_t STR_ParseHex(const char* s) {
    uint32_t v = 0;
    for (int i = 0; i < 8; ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') v = v * 16 + uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f') v = v * 16 + uint32_t(c - 87);
        else if (c >= 'A' && c <= 'F') v = v * 16 + uint32_t(c - 55);
        else break;
    }
    return v;
}

// A null dest only measures. Otherwise it needs up to 12 bytes, as for "-2147483648" and its NUL.
int16_t STR_FromLong(char* dest, int32_t value) {
    char buf[12];
    int n = SignedDigits(buf, value);
    if (dest) {
        std::memcpy(dest, buf, size_t(n));
        dest[n] = 0;
    }
    return int16_t(n);
}

int16_t STR_FromHex(char* dest, uint32_t value) {
    char buf[12];
    int n = UnsignedDigits(buf, value, 16);
    if (dest) {
        std::memcpy(dest, buf, size_t(n));
        dest[n] = 0;
    }
    return int16_t(n);
}

// The size includes the NUL: "hello" with size 4 becomes "hel" and returns 3. A null dest returns
// the length that would be copied.
int16_t STR_CopyN(char* dest, const char* src, int16_t size) {
    if (size < 1) return 0;  // no room even for the NUL: write nothing
    int32_t n = 0;
    int32_t limit = size - 1;
    while (n < limit && src[n]) ++n;
    if (dest) {
        // memmove permits the source and destination to overlap.
        std::memmove(dest, src, size_t(n));
        dest[n] = 0;
    }
    return int16_t(n);
}

// The size is that of the whole buffer, not of the room left. Adding "cdef" to "ab" with size 5
// leaves 3 bytes, so the result is "abcd" and 4. A buffer with no room left is not changed.
int16_t STR_CatN(char* dest, const char* src, int16_t size) {
    int32_t len = dest ? BoundedLength(dest) : 0;
    if (size - len < 1) return int16_t(len);
    int32_t n = STR_CopyN(dest ? dest + len : nullptr, src, int16_t(size - len));
    return Clamp16(len + n);
}

int16_t STR_FromLongN(char* dest, int32_t value, int16_t size) {
    char buf[12];
    buf[SignedDigits(buf, value)] = 0;
    // Digits that do not fit are cut from the right: -1234 with size 4 gives "-12".
    return STR_CopyN(dest, buf, size);
}

const char* STR_Find(const char* haystack, const char* needle) { return std::strstr(haystack, needle); }

const char* STR_FindCaseless(const char* haystack, const char* needle) {
    // An empty haystack never matches, even for an empty needle, unlike in STR_Find.
    if (!*haystack) return nullptr;
    int16_t n = STR_Length(needle);
    for (const char* p = haystack; *p; ++p)
        if (STR_CaselessCompareN(p, needle, n) == 0) return p;
    return nullptr;
}

namespace {
template <class Cmp>
const char* FindLastWith(const char* haystack, const char* needle, Cmp cmp) {
    // Only the first 32767 characters are searched. An empty needle matches at the last of them.
    int32_t len = BoundedLength(haystack);
    int16_t n = STR_Length(needle);
    for (int32_t i = len - 1; i >= 0; --i)
        if (cmp(haystack + i, needle, n) == 0) return haystack + i;
    return nullptr;
}
}  // namespace

const char* STR_FindLast(const char* haystack, const char* needle) {
    return FindLastWith(haystack, needle, STR_CompareN);
}

const char* STR_FindLastCaseless(const char* haystack, const char* needle) {
    return FindLastWith(haystack, needle, STR_CaselessCompareN);
}

const char* STR_FindChar(const char* s, char c) { return std::strchr(s, c); }

// The NUL is never matched, so searching for character 0 gives null here, whereas STR_FindChar
// returns the terminator's address.
const char* STR_FindCharCaseless(const char* s, char c) {
    char f = FoldUpper(c);
    for (; *s; ++s)
        if (FoldUpper(*s) == f) return s;
    return nullptr;
}

const char* STR_FindLastChar(const char* s, char c) { return std::strrchr(s, c); }

const char* STR_FindLastCharCaseless(const char* s, char c) {
    char f = FoldUpper(c);
    const char* found = nullptr;
    for (; *s; ++s)
        if (FoldUpper(*s) == f) found = s;
    return found;
}

// ---------------------------------------------------------------------------
// The formatter

namespace {

constexpr char kBlanks[] = "          ";
constexpr char kZeros[] = "0000000000";
constexpr char kMinusZeros[] = "-000000000";
// Must not exceed the length of the three padding texts above, because PutNumber takes its padding
// from them in one piece.
constexpr int kMaxPad = 10;

// Collects the formatted text, or only its length when there is no destination. A destination
// needs maxLen + 1 bytes, since the NUL may land at dest[maxLen].
class Output {
public:
    Output(char* dest, int16_t maxLen) : dest_(dest), limit_(maxLen) {}

    // The bound check made before each element of the format; true means stop.
    bool AtBound() const {
        if (count_ < limit_) return false;
        // Without a destination a limit of 0 means measure everything. Another limit stops only
        // between elements, so the measured count can pass it.
        return dest_ != nullptr || limit_ != 0;
    }
    // Characters of an element that is written whole: with a destination they
    // stop at the bound so nothing lands past dest[maxLen].
    void Put(const char* s, int32_t n) {
        if (n <= 0) return;
        if (dest_) {
            int64_t room = limit_ - count_;
            if (n > room) n = int32_t(room);
            if (n <= 0) return;
            MEM_Move(dest_ + count_, s, uint32_t(n));
        }
        count_ += n;
    }
    void PutChar(char c) { Put(&c, 1); }
    // %s: cut below the bound with a destination; measured whole otherwise.
    void PutString(const char* s) {
        if (!s) return;
        // STR_CopyN reserves a byte for the NUL, so a string stops one short of the bound: with
        // maxLen 5, "abcdef" gives "abcd", and one more character may still follow.
        if (dest_) count_ += STR_CopyN(dest_ + count_, s, int16_t(limit_ - count_));
        else count_ += BoundedLength(s);
    }
    int16_t Finish() {
        if (dest_) dest_[count_] = 0;
        return Clamp16(count_);
    }

private:
    char* dest_;
    int32_t limit_;
    int64_t count_ = 0;
};

// Writes padding then the number's text.
void PutNumber(Output& out, const char* text, int len, int width, bool zero, bool negative, bool decimal) {
    int pad = width > len ? width - len : 0;
    // The cap applies to the padding, not to the width: a two-digit number with width 15 gets 10
    // characters of padding and comes out 12 long.
    if (pad > kMaxPad) pad = kMaxPad;
    if (zero && decimal) {
        // len counts the digits of the absolute value; the sign lives in the padding.
        if (pad > 0) out.Put(negative ? kMinusZeros : kZeros, pad);
        else if (negative) out.PutChar('-');
    } else if (pad > 0) {
        out.Put(zero ? kZeros : kBlanks, pad);
    }
    out.Put(text, len);
}

// With zeros the sign goes before the padding, with blanks it belongs to the number: -5 in width 3
// gives "-05" or " -5". With zeros, -123 in width 3 needs no padding but still gets its sign,
// which makes four characters.
void PutDecimal(Output& out, int32_t v, int width, bool zero) {
    char buf[12];
    if (zero) {
        int len = UnsignedDigits(buf, Magnitude(v), 10);
        PutNumber(out, buf, len, width, true, v < 0, true);
    } else {
        int len = SignedDigits(buf, v);
        PutNumber(out, buf, len, width, false, v < 0, true);
    }
}

void PutHex(Output& out, uint32_t v, int width, bool zero) {
    char buf[12];
    int len = UnsignedDigits(buf, v, 16);
    PutNumber(out, buf, len, width, zero, false, false);
}

// Values below 4096 show as '$' and three hex digits, so 0x1F gives "$01F". Larger ones show as
// four characters, high byte first, with a blank for a zero byte.
void PutTag(Output& out, uint32_t v) {
    char buf[4];
    if (v < 4096) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        buf[0] = '$';
        buf[1] = kHex[(v >> 8) & 15];
        buf[2] = kHex[(v >> 4) & 15];
        buf[3] = kHex[v & 15];
    } else {
        for (int i = 0; i < 4; ++i) {
            char c = char((v >> (24 - 8 * i)) & 0xFF);
            buf[i] = c ? c : ' ';
        }
    }
    out.Put(buf, 4);
}

}  // namespace

int16_t STR_VPrintf(char* dest, int16_t maxLen, const char* format, std::span<const StrArg> args) {
    Output out(dest, maxLen);
    size_t next = 0;
    // Arguments are used up strictly in order, and once they run out a default StrArg stands in,
    // so the span is never read past its end.
    auto take = [&]() { return next < args.size() ? args[next++] : StrArg(); };
    const char* f = format ? format : "";
    while (*f) {
        if (out.AtBound()) return out.Finish();
        if (*f != '%') {
            out.PutChar(*f++);
            continue;
        }
        const char* start = f++;
        if (*f == '%') {
            out.PutChar('%');
            ++f;
            continue;
        }
        bool zero = false;
        int width = 0;
        // A leading zero counts as the flag only when a digit from 1 to 9 follows, as in "%05d";
        // "%0d" is printed as ordinary text.
        if (*f == '0' && f[1] >= '1' && f[1] <= '9') {
            zero = true;
            width = f[1] - '0';
            f += 2;
        }
        // A zero ends the width, so "%12d" has width 12 but "%10d" is not a conversion and appears
        // as written. The test against 1000 keeps the width at 9999 or less, however many digits
        // follow.
        for (; *f >= '1' && *f <= '9'; ++f)
            if (width < 1000) width = width * 10 + (*f - '0');

        if (*f == 's') {
            out.PutString(take().text());
            ++f;
        } else if (*f == 't') {
            PutTag(out, take().bits());
            ++f;
        } else if (*f == 'c') {
            out.PutChar(char(take().bits() & 0xFF));
            ++f;
        } else if (*f == 'd') {
            PutDecimal(out, int32_t(take().bits()), width, zero);
            ++f;
        } else if (*f == 'l' && (f[1] == 'd' || f[1] == 'x')) {
            uint32_t v = take().bits();
            if (f[1] == 'd') PutDecimal(out, int32_t(v), width, zero);
            else PutHex(out, v, width, zero);
            f += 2;
        } else if (*f == 'h' && (f[1] == 'd' || f[1] == 'x')) {
            // The sign also carries into the hexadecimal form: 0x8000 prints as "FFFF8000" with
            // "%hx" and as -32768 with "%hd".
            int32_t v = int16_t(uint16_t(take().bits() & 0xFFFF));  // low 16 bits with their sign
            if (f[1] == 'd') PutDecimal(out, v, width, zero);
            else PutHex(out, uint32_t(v), width, zero);
            f += 2;
        } else {
            // Not a conversion: the '%' is ordinary text and so is what follows it.
            out.PutChar('%');
            // Going back to just after the '%' prints any flag and width already read, so "%5q"
            // comes out unchanged and uses no argument.
            f = start + 1;
        }
    }
    return out.Finish();
}
