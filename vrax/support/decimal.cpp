#include "vrax/support/decimal.h"

#include <utility>

#include "vrax/support/strings.h"

namespace {

constexpr uint64_t kMax31 = 0x7FFFFFFF;

// A Decimal being worked on: a wide exponent so that intermediate steps cannot
// overflow, and the radix to compute with (0 read as 10). Radix 1 only comes
// from damaged data; scaling by it changes nothing, so every loop that divides
// or multiplies by the radix is guarded against it.
struct Num {
    uint64_t mag;
    int32_t exp;
    bool neg;
    uint32_t r;
};

uint32_t RadixOf(const Decimal& d) { return d.radix ? d.radix : 10; }

Num Load(const Decimal& d) { return {d.magnitude, d.exponent, d.negative != 0, RadixOf(d)}; }

// Writes n into d. The magnitude is brought within 32 bits (dropping digits) and
// the exponent within 16 bits: far below the range the value becomes zero, far
// above it saturates at the largest value.
void Store(Num n, Decimal* d, uint8_t radixField) {
    if (n.r >= 2) {
        while (n.mag > 0xFFFFFFFFull) {
            n.mag /= n.r;
            ++n.exp;
        }
    } else if (n.mag > 0xFFFFFFFFull) {
        n.mag = 0xFFFFFFFFull;
    }
    if (n.mag == 0) {
        if (n.exp > INT16_MAX || n.exp < INT16_MIN) n.exp = 0;
    } else if (n.r < 2) {
        n.exp = n.exp > INT16_MAX ? INT16_MAX : (n.exp < INT16_MIN ? INT16_MIN : n.exp);
    } else {
        while (n.exp > INT16_MAX && n.mag <= kMax31 / n.r) {
            n.mag *= n.r;
            --n.exp;
        }
        if (n.exp > INT16_MAX) {
            n.mag = kMax31;
            n.exp = INT16_MAX;
        }
        while (n.exp < INT16_MIN && n.mag != 0) {
            n.mag /= n.r;
            ++n.exp;
        }
        if (n.mag == 0) n.exp = (n.exp < INT16_MIN) ? 0 : n.exp;
    }
    d->magnitude = uint32_t(n.mag);
    d->exponent = int16_t(n.exp);
    d->negative = n.neg ? 1 : 0;
    d->radix = radixField;
}

void Normalize(Num& n, int32_t target, bool loss) {
    if (n.mag == 0) {
        n.exp = (target == -32767 || target == 32767) ? 0 : target;
        return;
    }
    while (n.exp < target) {
        if (!loss && n.mag % n.r != 0) break;
        if (n.r < 2 || (n.mag /= n.r) == 0) {  // nothing more to drop: the rest of the way is exact
            n.exp = target;
            break;
        }
        ++n.exp;
    }
    while (n.exp > target) {
        if (n.mag >= kMax31 / n.r) break;
        if (n.r < 2) {
            n.exp = target;
            break;
        }
        n.mag *= n.r;
        --n.exp;
    }
}

// Drops digits until the magnitude fits 31 bits (radix 1 saturates instead).
void Fit31(Num& n) {
    while (n.mag > kMax31 && n.r >= 2) {
        n.mag /= n.r;
        ++n.exp;
    }
    if (n.mag > kMax31) n.mag = kMax31;
}

void Add(Num& a, Num b) {
    const int32_t e0 = a.exp;
    Normalize(a, -100, false);
    Normalize(b, -100, false);
    // One digit of headroom so that the sum cannot overflow.
    const int32_t e = (a.exp > b.exp ? a.exp : b.exp) + 1;
    Normalize(a, e, true);
    Normalize(b, e, true);
    const int64_t sa = a.neg ? -int64_t(a.mag) : int64_t(a.mag);
    const int64_t sb = b.neg ? -int64_t(b.mag) : int64_t(b.mag);
    const int64_t sum = sa + sb;
    a.neg = sum < 0;
    a.mag = uint64_t(sum < 0 ? -sum : sum);
    a.exp = e;
    Fit31(a);
    Normalize(a, e0, false);
}

void Mul(Num& a, Num b) {
    if (a.mag == 0 || b.mag == 0) {
        a.mag = 0;
        a.exp = 0;
        a.neg = b.neg;
        return;
    }
    const uint64_t limit = kMax31 / a.r;
    for (Num* n : {&a, &b}) {
        while (n->mag > limit && n->r >= 2) {
            n->mag /= n->r;
            ++n->exp;
        }
    }
    uint64_t product = a.mag * b.mag;  // both at most 2^32: exact in 64 bits
    int32_t count = 0;
    while (product > kMax31 && a.r >= 2) {
        product /= a.r;
        ++count;
    }
    a.mag = product;
    a.exp = a.exp + b.exp + count;
    a.neg = a.neg != b.neg;
    Fit31(a);
}

Err Div(Num& a, Num b) {
    if (b.mag == 0) return errc::decDivZero;
    Normalize(a, -100, false);
    Normalize(b, 100, false);
    while (b.r >= 2 && b.mag >= uint64_t(b.r) * 65536) {
        b.mag /= b.r;
        ++b.exp;
    }
    const uint64_t q = a.mag / b.mag, rem = a.mag % b.mag;
    const int32_t before = a.exp;
    a.mag = q;
    a.exp = a.exp - b.exp;
    // The remainder's digits, as many as fit, divided in turn.
    Num t{rem, before, false, a.r};
    Normalize(t, -100, false);
    t.mag /= b.mag;
    t.exp -= b.exp;
    t.neg = a.neg;
    Add(a, t);
    a.neg = a.neg != b.neg;
    return 0;
}

bool Compare(Num& a, Num b, uint16_t op) {
    Normalize(a, -100, false);
    Normalize(b, -100, false);
    const int32_t e = a.exp > b.exp ? a.exp : b.exp;
    Normalize(a, e, true);
    Normalize(b, e, true);
    if (a.neg != b.neg) {
        switch (op) {
            case DEC_OP("=="): return false;
            case DEC_OP("!="): return true;
            case DEC_OP("<"): case DEC_OP("<="): return a.neg;
            default: return b.neg;  // ">" and ">="
        }
    }
    uint64_t x = a.mag, y = b.mag;
    if (a.neg) std::swap(x, y);  // both negative: the larger magnitude is the smaller value
    switch (op) {
        case DEC_OP("<"): return x < y;
        case DEC_OP(">"): return x > y;
        case DEC_OP("<="): return x <= y;
        case DEC_OP(">="): return x >= y;
        case DEC_OP("=="): return x == y;
        default: return x != y;
    }
}

// The whole number a holds once brought to exponent 0 (where that stopped
// short, the remaining powers are multiplied out), saturated to 31 bits.
int32_t WholeMagnitude(const Num& a) {
    uint64_t v = a.mag;
    for (int32_t i = 0; i < a.exp && v != 0 && v <= kMax31; ++i) v *= a.r;
    return int32_t(v > kMax31 ? kMax31 : v);
}

}  // namespace

int16_t DEC_Normalize(Decimal* d, int16_t target, bool allowLoss) {
    Num n = Load(*d);
    Normalize(n, target, allowLoss);
    Store(n, d, d->radix);
    return d->exponent;
}

int32_t DEC_Op(Decimal* a, uint16_t op, const Decimal* b) {
    switch (op) {
        case DEC_OP("="):
            *a = *b;
            return 0;
        case DEC_OP("#"): {
            Num n = Load(*b);
            Normalize(n, 0, true);
            Store(n, a, b->radix);
            return WholeMagnitude(n);
        }
        case DEC_OP("##"): {
            const uint32_t r = RadixOf(*b);
            Num half{1, 0, b->negative != 0, r};
            Div(half, Num{2, 0, false, r});
            Add(half, Load(*b));
            Normalize(half, 0, true);
            Store(half, a, b->radix);
            const int32_t whole = WholeMagnitude(half);
            return half.neg ? -whole : whole;
        }
        case DEC_OP("+="): case DEC_OP("-="): case DEC_OP("*="): case DEC_OP("/="):
        case DEC_OP("<"): case DEC_OP(">"): case DEC_OP("<="): case DEC_OP(">="):
        case DEC_OP("=="): case DEC_OP("!="):
            break;
        default:
            return 0;
    }
    if (RadixOf(*a) != RadixOf(*b)) return errc::decRadix;
    Num x = Load(*a);
    Num y = Load(*b);
    int32_t result = 0;
    switch (op) {
        case DEC_OP("+="): Add(x, y); break;
        case DEC_OP("-="): y.neg = !y.neg; Add(x, y); break;
        case DEC_OP("*="): Mul(x, y); break;
        case DEC_OP("/="):
            if (Err e = Div(x, y)) return e;
            break;
        default: result = Compare(x, y, op) ? 1 : 0; break;
    }
    Store(x, a, a->radix);
    return result;
}

int16_t DEC_FromText(Decimal* d, const char* text) {
    *d = Decimal{0, 0, 0, 10};
    if (!text) return 0;
    uint32_t mag = 0;
    int32_t exp = 0;
    bool separator = false;
    int32_t i = 0;
    // At most 32,767 characters, so the exponent stays within 16 bits.
    for (; i < INT16_MAX && text[i]; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (mag < 0x0CCCCCCC) {
                mag = mag * 10 + uint32_t(c - '0');
                if (separator) --exp;
            } else if (!separator) {
                ++exp;  // the digit is dropped; the number keeps its size
            }
        } else if (c == '.' || c == ',') {
            if (separator) break;
            separator = true;
        } else if (c == '-' && i == 0) {
            d->negative = 1;
        } else {
            break;
        }
    }
    d->magnitude = mag;
    d->exponent = int16_t(exp);
    return int16_t(i);
}

Err DEC_ToText(const Decimal* d, char* buffer, int16_t size) {
    char digits[12];
    int32_t n = 0;
    int32_t e = 0;
    bool neg = false;
    if (d->magnitude == 0) {
        digits[n++] = '0';
    } else {
        if (RadixOf(*d) != 10) return errc::decRadix;
        // The magnitude as unsigned decimal digits.
        char rev[12];
        for (uint32_t m = d->magnitude; m; m /= 10) rev[n++] = char('0' + m % 10);
        for (int32_t i = 0; i < n; ++i) digits[i] = rev[n - 1 - i];
        e = d->exponent;
        neg = d->negative != 0;
    }
    // Length of the whole text: sign, digits, and zeros or a point.
    int32_t need = neg ? 1 : 0;
    if (e >= 0) need += n + e;
    else if (-e < n) need += n + 1;
    else need += 2 - e;  // "0." then -e - n zeros then the digits
    if (need + 1 > size) {
        STR_CopyN(buffer, "OVR", size);
        return errc::decNoRoom;
    }
    char* p = buffer;
    if (neg) *p++ = '-';
    if (e >= 0) {
        for (int32_t i = 0; i < n; ++i) *p++ = digits[i];
        for (int32_t i = 0; i < e; ++i) *p++ = '0';
    } else if (-e < n) {
        const int32_t before = n + e;
        for (int32_t i = 0; i < n; ++i) {
            if (i == before) *p++ = '.';
            *p++ = digits[i];
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int32_t i = 0; i < -e - n; ++i) *p++ = '0';
        for (int32_t i = 0; i < n; ++i) *p++ = digits[i];
    }
    *p = 0;
    return 0;
}

Err DEC_ToShortText(const Decimal* d, char* buffer, int16_t size) {
    // Exponent 0 without loss: trailing fractional zeros go, and a positive
    // exponent is multiplied out where it fits.
    Decimal narrow = *d;
    DEC_Normalize(&narrow, 0, false);
    return DEC_ToText(&narrow, buffer, size);
}

void DEC_FromLong(Decimal* d, int32_t n) {
    d->magnitude = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
    d->exponent = 0;
    d->negative = n < 0 ? 1 : 0;
    d->radix = 10;
}

int32_t DEC_ToLongRounded(const Decimal* d) {
    Decimal a;
    return DEC_Op(&a, DEC_OP("##"), d);
}

int16_t DEC_ReadField(const char* text, Decimal* d) {
    char scratch[20];
    STR_CopyN(scratch, text ? text : "", sizeof scratch);
    const char* start = scratch;
    while (*start == ' ' || *start == '\t') ++start;
    int16_t len = STR_Length(start);
    while (len > 0 && (start[len - 1] == ' ' || start[len - 1] == '\t')) --len;
    char trimmed[20];
    STR_CopyN(trimmed, start, int16_t(len + 1));
    Decimal value;
    if (DEC_FromText(&value, trimmed) != len) return -1;
    if (len == 0) {
        DEC_FromText(d, "-999");
        return -2;
    }
    DEC_Op(d, DEC_OP("="), &value);
    return 0;
}
