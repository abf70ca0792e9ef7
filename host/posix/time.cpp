#include "host/host_time.h"

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The environment's locale for times, reopened when the environment changes.
struct TimeLocale {
    locale_t loc = nullptr;
    std::string key;
    std::string dateFormat;  // test overrides; empty means the locale's own
    std::string timeFormat;
    ~TimeLocale() {
        if (loc) freelocale(loc);
    }
};
TimeLocale g_time;

// What decides the locale's time formats and character set.
std::string EnvLocaleKey() {
    std::string key;
    for (const char* var : {"LC_ALL", "LC_TIME", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(var);
        key += v ? v : "";
        key += '\n';
    }
    return key;
}

locale_t CurrentLocale() {
    std::string key = EnvLocaleKey();
    if (g_time.loc && g_time.key == key) return g_time.loc;
    // "" takes each category from the environment; the character set says how
    // the formatted text is encoded.
    locale_t loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", locale_t(0));
    if (!loc) loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", locale_t(0));
    if (!loc) return locale_t(0);
    if (g_time.loc) freelocale(g_time.loc);
    g_time.loc = loc;
    g_time.key = key;
    return loc;
}

// Unicode code points 0x80-0x9F of Windows-1252, in byte order (0 where undefined).
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ToCp1252(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return char(cp);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] && kCp1252High[i] == cp) return char(0x80 + i);
    return '?';
}

// UTF-8 to Windows-1252 in place (the text only gets shorter). Malformed
// sequences and characters outside the code page become '?'.
void Utf8ToCp1252(char* s) {
    const auto* in = reinterpret_cast<const unsigned char*>(s);
    char* out = s;
    while (*in) {
        unsigned char c = *in;
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) {
            *out++ = '?';
            ++in;
            continue;
        }
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        int i = 1;
        for (; i <= extra; ++i) {
            if ((in[i] & 0xC0) != 0x80) break;
            cp = (cp << 6) | (in[i] & 0x3F);
        }
        if (i <= extra) {  // cut short
            *out++ = '?';
            in += i;
            continue;
        }
        *out++ = ToCp1252(cp);
        in += extra + 1;
    }
    *out = 0;
}

bool IsUtf8(locale_t loc) {
    const char* cs = nl_langinfo_l(CODESET, loc);
    return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// Expands the composite time conversions so that the seconds can be found.
void ExpandTimeFormat(const char* fmt, locale_t loc, std::string& out, int depth) {
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        const char* q = p + 1;
        if (*q == 'E' || *q == 'O') ++q;  // alternative-representation modifiers
        if (!*q) {
            out.append(p, size_t(q - p));
            break;
        }
        const char* sub = nullptr;
        switch (*q) {
            case 'T': sub = "%H:%M:%S"; break;
            case 'R': sub = "%H:%M"; break;
            case 'r': {
                const char* ampm = loc ? nl_langinfo_l(T_FMT_AMPM, loc) : "";
                sub = (ampm && *ampm) ? ampm : "%I:%M:%S %p";
                break;
            }
            case 'X': sub = loc ? nl_langinfo_l(T_FMT, loc) : "%H:%M:%S"; break;
            default: break;
        }
        if (sub && depth < 3) {
            ExpandTimeFormat(sub, loc, out, depth + 1);
        } else {
            out.append(p, size_t(q - p + 1));
        }
        p = q;
    }
}

// Removes the seconds conversion together with the separator that leads to it
// ("%I:%M:%S %p" becomes "%I:%M %p").
std::string WithoutSeconds(const std::string& fmt) {
    struct Piece {
        std::string text;
        bool conversion;
        bool seconds;
    };
    std::vector<Piece> pieces;
    for (size_t i = 0; i < fmt.size();) {
        if (fmt[i] == '%' && i + 1 < fmt.size()) {
            size_t j = i + 1;
            while (j < fmt.size() && (fmt[j] == 'E' || fmt[j] == 'O')) ++j;
            if (j >= fmt.size()) j = fmt.size() - 1;
            pieces.push_back({fmt.substr(i, j - i + 1), true, fmt[j] == 'S'});
            i = j + 1;
        } else {
            size_t j = i;
            while (j < fmt.size() && !(fmt[j] == '%' && j + 1 < fmt.size())) ++j;
            pieces.push_back({fmt.substr(i, j - i), false, false});
            i = j;
        }
    }
    std::string out;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (pieces[k].seconds) continue;
        // A separator directly before the seconds goes with them, when something precedes it.
        if (!pieces[k].conversion && k + 1 < pieces.size() && pieces[k + 1].seconds && k > 0) continue;
        // With nothing before the seconds, the separator after them goes instead.
        if (!pieces[k].conversion && k == 1 && pieces[0].seconds) continue;
        out += pieces[k].text;
    }
    return out;
}

size_t FormatTm(char* buffer, size_t size, const std::string& fmt, const tm& t, locale_t loc) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    char tmp[256];
    size_t n = loc ? strftime_l(tmp, sizeof tmp, fmt.c_str(), &t, loc) : strftime(tmp, sizeof tmp, fmt.c_str(), &t);
    if (n == 0) return 0;
    tmp[n] = 0;
    if (loc && IsUtf8(loc)) Utf8ToCp1252(tmp);
    n = std::strlen(tmp);
    if (n > size - 1) n = size - 1;
    std::memcpy(buffer, tmp, n);
    buffer[n] = 0;
    return n;
}

tm CalendarTm(int year, int month, int day, int hour, int minute) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = 0;
    t.tm_isdst = -1;
    // Day of week and day of year for formats that name them (Zeller-free: via timegm).
    tm copy = t;
    copy.tm_isdst = 0;
    if (timegm(&copy) != time_t(-1)) {
        t.tm_wday = copy.tm_wday;
        t.tm_yday = copy.tm_yday;
    }
    return t;
}

}  // namespace

bool HOST_LocalTime(int64_t unixTime, HostDateTime* out) {
    if (!out) return false;
    tzset();  // follow changes of TZ
    time_t tt = time_t(unixTime);
    tm t{};
    if (!localtime_r(&tt, &t)) return false;
    *out = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday};
    return true;
}

size_t HOST_FormatShortDate(char* buffer, size_t size, int year, int month, int day) {
    locale_t loc = CurrentLocale();
    std::string fmt = g_time.dateFormat;
    if (fmt.empty()) fmt = loc ? nl_langinfo_l(D_FMT, loc) : "%m/%d/%y";
    if (fmt.empty()) fmt = "%m/%d/%y";
    return FormatTm(buffer, size, fmt, CalendarTm(year, month, day, 0, 0), loc);
}

size_t HOST_FormatShortTime(char* buffer, size_t size, int hour, int minute) {
    locale_t loc = CurrentLocale();
    std::string base = g_time.timeFormat;
    if (base.empty()) base = loc ? nl_langinfo_l(T_FMT, loc) : "%H:%M:%S";
    if (base.empty()) base = "%H:%M:%S";
    std::string expanded;
    ExpandTimeFormat(base.c_str(), loc, expanded, 0);
    return FormatTm(buffer, size, WithoutSeconds(expanded), CalendarTm(2000, 1, 1, hour, minute), loc);
}

void HOST_SetTimeFormats(const char* dateFormat, const char* timeFormat) {
    g_time.dateFormat = dateFormat ? dateFormat : "";
    g_time.timeFormat = timeFormat ? timeFormat : "";
}

void HOST_Sleep(uint32_t ms) {
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
