// Debug output (shares module 0xF800 with the tick counter).
#include "vrax/debug/debug.h"

#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "vrax/files/fileio.h"
#include "vrax/graphics/graphics.h"
#include "vrax/support/modules.h"
#include "vrax/support/tick.h"
#include "vrax/text/text.h"

namespace {

// Formats a line of debug text and delivers it to a screen, file, reporter or message box channel.
// DBG_VPrint resolves the channel in a fixed order: 0 becomes the default, small numbers become
// tags, and lowercase tags become uppercase ones, or nothing while the level is not raised. The
// default channel, the level and the last row live in the tick module's globals; without them
// printing fails and the setters do nothing. DBG_GetChannelInfo resolves tags the same way but
// does not replace 0 by the default channel.
constexpr Tag kScrn = TAG("SCRN"), kText = TAG("TEXT"), kRepo = TAG("REPO"), kMbox = TAG("MBOX"),
              kMemo = TAG("MEMO");
constexpr char kFileName[] = "VRAX Debug Output.txt";

// Module globals: whether the reporter channel reaches the console. On the
// original platform it went to an attached debugger, which a user never sees;
// the program turns it off unless asked for, tests leave it on.
struct ReporterSettings {
    bool toConsole = true;
};
ReporterSettings g_reporter;

int ScreenLineHeight() { return int(11 * GFX_GetMetric(267) / 256); }
// The text area is 160 pixels high: a line height of 22 gives 7 rows.
int ScreenRows() { return 160 / ScreenLineHeight(); }

Tag FromNumber(Tag channel) {
    switch (channel) {
        case 1: return kScrn;
        case 2: return kText;
        case 3: return kRepo;
        case 4: return kMbox;
        default: return channel;
    }
}

bool IsLowercase(Tag t) {
    return t == TAG("scrn") || t == TAG("text") || t == TAG("repo") || t == TAG("memo");
}

bool LevelRaised(const TickGlobals* g) { return (g->debugLevel >> 16) != 0; }

void DeliverScreen(const char* text, int16_t column, int16_t row) {
    Surface* win = nullptr;
    if (GFX_SurfaceOfWindow(&win) != 0) return;
    // Columns are 5 pixels apart, and a negative column counts as 0.
    TXT_DrawText(win, nullptr, text, 0, int16_t(5 * (column < 0 ? 0 : column)), int16_t(row * ScreenLineHeight()));
    GFX_SurfaceDestroy(&win);
}

Err DeliverText(TickGlobals* g, const char* text, int16_t volumeHint, int16_t row) {
    int n = VOL_Count();
    int volume = -1;
    for (int i = 0; i < n && volume < 0; ++i) {
        // Searches from the hinted volume and wraps round. The second modulo brings negative hints
        // into range: hint -1 with 3 volumes starts at (-1 + 3) % 3 = 2. With no volumes the loop
        // does not run, so nothing is divided by 0.
        int v = ((volumeHint + i) % n + n) % n;
        if (VOL_GetAttributes(int16_t(v)) & 0x200) volume = v;
    }
    // Having no suitable volume is not an error: the text is dropped and the caller sees success.
    if (volume < 0) return 0;
    FileRec* f = nullptr;
    if (FIO_Open(&f, int16_t(volume), "!", kFileName, FIO_ModeReadWrite) != 0 &&
        FIO_Open(&f, int16_t(volume), "!", kFileName, FIO_ModeWrite) != 0)
        return gfxerr::debugNotStarted;
    FIO_Seek(f, 0, 2);
    // Text for the same row as the last print continues its line; a new row, or row -1, starts
    // another.
    if (row != g->lastRow || row == -1) FIO_WriteByte(f, 0x0A);
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            FIO_WriteByte(f, 0x0D);
            FIO_WriteByte(f, 0x0A);
        } else {
            FIO_WriteByte(f, uint8_t(*p));
        }
    }
    FIO_Close(&f);
    return 0;
}

// The reporter channel: the host's debugger output is stderr, which gets the
// whole text.
void DeliverReporter(const char* text) {
    if (!g_reporter.toConsole) return;
    std::fputs(text, stderr);
    size_t n = std::strlen(text);
    // Adds the line end only when the text lacks one, so an empty text still prints an empty line.
    if (n == 0 || text[n - 1] != '\n') std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

void DBG_SetReporterConsole(bool on) { g_reporter.toConsole = on; }

Err DBG_VPrint(Tag channel, int16_t volumeHint, int16_t column, int16_t row, const char* format,
               std::span<const StrArg> args) {
    auto* g = MOD_Get<TickGlobals>(modid::tick);
    if (!g) return gfxerr::debugNotStarted;
    if (channel == 0) channel = g->defaultChannel;
    channel = FromNumber(channel);
    // Subtracting 0x20 from each of the four bytes makes the letters uppercase, as 0x73 (s)
    // becomes 0x53 (S). With the level not raised the channel becomes 0, which delivers nothing.
    if (IsLowercase(channel)) channel = LevelRaised(g) ? channel - 0x20202020u : 0;
    char text[256];
    // Called only in the cases that deliver, so discarded text is never formatted. The limit is
    // one less than the buffer's size.
    auto format255 = [&] { STR_VPrintf(text, 255, format ? format : "", args); };
    switch (channel) {
        case kScrn:
            // A negative row means the one after the last print, starting again at the top: after
            // row 6 of 7 comes row 0.
            if (row < 0) {
                row = int16_t(g->lastRow + 1);
                if (row >= ScreenRows()) row = 0;
            }
            format255();
            DeliverScreen(text, column, row);
            break;
        case kText:
            format255();
            // A failed write returns before lastRow is updated, so the next print still compares
            // with the earlier row.
            if (Err e = DeliverText(g, text, volumeHint, row)) return e;
            break;
        case kRepo:
            format255();
            DeliverReporter(text);
            break;
        case kMbox:
            format255();
            HOST_MessageBox("VRAX Debug Output", text);
            break;
        default:  // Null, MEMO and unknown channels deliver nothing
            break;
    }
    // Stored for discarded text too, and for the screen it is the row worked out above rather than
    // the negative one passed in.
    g->lastRow = row;
    return 0;
}

Err DBG_GetChannelInfo(Tag channel, Tag* tag, const char** name, const char** description, uint16_t* columns,
                       uint16_t* rows, uint32_t* kind) {
    auto* g = MOD_Get<TickGlobals>(modid::tick);
    channel = FromNumber(channel);
    if (IsLowercase(channel)) {
        // A lowercase channel is reported as failed while the level is not raised, whereas
        // printing to it succeeds silently.
        if (!g || !LevelRaised(g)) return gfxerr::failed;
        channel -= 0x20202020u;
    }
    struct Info {
        Tag tag;
        const char* name;
        const char* description;
        uint16_t columns, rows;
        uint32_t kind;
    };
    Info info;
    switch (channel) {
        case 0: info = {0, "Null", "Discards debug text", 0, 0, 0}; break;
        case kScrn:
            info = {kScrn, "Screen", "Draws debug text directly to screen display", 32, uint16_t(ScreenRows()), 1};
            break;
        case kText: info = {kText, "Text File", "Outputs debug text to file in root of first stdio-capable device", 0, 0, 3}; break;
        case kRepo: info = {kRepo, "Reporter", "Outputs debug text to simulator console", 0, 0, 3}; break;
        case kMbox: info = {kMbox, "MessageBox", "Outputs text to a popup window", 0, 0, 0}; break;
        // Succeeds without writing any of the outputs, so the caller's variables keep what they
        // held.
        case kMemo: return 0;
        default: return gfxerr::debugBadChannel;
    }
    // Each output is optional; a null pointer skips it.
    if (tag) *tag = info.tag;
    if (name) *name = info.name;
    if (description) *description = info.description;
    if (columns) *columns = info.columns;
    if (rows) *rows = info.rows;
    if (kind) *kind = info.kind;
    return 0;
}

void DBG_SetLevel(uint32_t level) {
    if (auto* g = MOD_Get<TickGlobals>(modid::tick)) g->debugLevel = level;
}

uint32_t DBG_GetLevel() {
    auto* g = MOD_Get<TickGlobals>(modid::tick);
    // A result of 0 can mean either a level of 0 or that the tick module's globals are absent.
    return g ? g->debugLevel : 0;
}

void DBG_SetDefaultChannel(Tag channel) {
    if (auto* g = MOD_Get<TickGlobals>(modid::tick)) g->defaultChannel = channel;
}
