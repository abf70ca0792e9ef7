// The file chooser. The dialog keeps the listed folder in the volume's own
// terms ("/" for the root, "/a/b/" below it); the "Computer" volume's root
// lists its mounted file systems, and the file system root itself is the
// folder "//" there (a one-character folder would name the mount list).
#include "vrax/dialogs/getfile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/host.h"
#include "vrax/controls/ctl_internal.h"
#include "vrax/debug/debug.h"
#include "vrax/files/fileio.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/input/input.h"
#include "vrax/support/memory.h"
#include "vrax/text/text.h"

namespace {

// Counts the terminating NUL: Load gives the info callback a buffer of this size, and AddEntry
// stores at most 31 characters of the text.
constexpr int kInfoSize = 32;
// Bounds the match and picture tables. ReadOptions drops items beyond the fifteenth without
// failing.
constexpr int kMaxMatches = 15;
constexpr const char* kUpText = ".. (Up)";
constexpr Color kLoadColor = 0x0000A0, kUsedColor = 0xA00000;
constexpr Color kDefaultColors[gfcCount] = {0xEEEEFF, 0xFFFFFF, 0x0066CC, 0x000000, 0xFFE800, 0x999999, 0x0066CC};

// One entry in the entry buffer: the header, then the name and the
// information text, each NUL-terminated; entries start on 4-byte boundaries.
struct EntryHead {
    // 0 for folders, whatever size the directory walk reports, since Load stores the size it put
    // in the GetFileItem.
    uint32_t value;       // size in bytes
    uint32_t attributes;  // bit 0 folder
    uint32_t picture;     // bitmap id or tag drawn at the line's left
    // Locates the information text, which starts right after the name's NUL, so it must match the
    // stored, possibly shortened, name.
    uint16_t nameLength;
};

// The state of one run of the dialog. GUI_DialogGetFileV creates it and hands its address to the
// form as user data. ChooserHandler and the GUI_FileList functions get it back from there, so it
// has to outlive the form's run.
struct Chooser {
    // The caller's variables.
    int16_t* volumeOut;
    // Read for the starting folder and written at the end with up to FIO_PathSize bytes, so the
    // caller's buffer must be that large. May be null.
    char* folderOut;
    // Read for the name to fill in or preselect, then written with up to FIO_DirNameSize bytes.
    // May be null.
    char* nameOut;
    // Options.
    GetFileFilter filter;
    intptr_t value2, value3, callerValue;
    uint32_t flags;
    GetFileInfo info;
    intptr_t infoContext;
    uint32_t matches[4][kMaxMatches];
    int16_t matchCount[4];
    uint32_t pictureType[kMaxMatches], pictureTag[kMaxMatches];
    int16_t pictureCount;
    int32_t timeout;  // -1 none
    Color colors[gfcCount];
    int16_t setting21, setting22;
    // Where the dialog is.
    int16_t volume, volumeCount;
    // Uses '/' as its separator. The folders that OpenFolder builds end in '/', so that the next
    // name can be appended directly.
    char folder[FIO_PathSize];
    bool anyParentVolume;  // some volume has attribute bit 0
    // The entries.
    uint32_t* index;       // offsets into the buffer, in display order
    // count leaves out the up line, which has no entry; Lines adds it. indexCapacity counts
    // offsets, not bytes.
    int32_t count, indexCapacity;
    uint8_t* buffer;
    // Both in bytes. used is also the offset at which the next entry will start.
    uint32_t used, capacity;
    bool up;               // a ".. (Up)" line leads the list
    int32_t selected;      // line (the up line counts), -1 none
    int32_t scroll;        // first visible line
    // visible is measured anew by each DrawList that finds a visible list, and scrolling and
    // paging rely on it. It is kept at 1 or more.
    int16_t visible, lineHeight;
    // The gauge as last drawn (redrawn with the form).
    uint64_t gaugePart, gaugeWhole;
    Color gaugeColor;
    // Tells the first drawn event, which reads the folder, from later ones, which just repaint
    // what was read.
    bool started;
    // Reading progress.
    uint32_t lastUpdate;
    // armed is set once a poll during reading finds no input waiting. Until then input does not
    // stop the reading, so a key or tap already pending when it began cannot abandon it.
    bool armed, abandoned;
    Form* form;
};

// ---- entries ----

EntryHead* Entry(const Chooser* c, int32_t i) { return reinterpret_cast<EntryHead*>(c->buffer + c->index[i]); }
// The text begins directly behind the header, so moving the pointer on by one header reaches the
// name.
const char* EntryName(const EntryHead* e) { return reinterpret_cast<const char*>(e + 1); }
const char* EntryInfo(const EntryHead* e) { return EntryName(e) + e->nameLength + 1; }

// Selection, scroll position and the public line numbers all count in these lines, not in entries.
int32_t Lines(const Chooser* c) { return c->count + (c->up ? 1 : 0); }
// The entry of a line, or null for the up line and lines past the end.
EntryHead* EntryOfLine(const Chooser* c, int32_t line) {
    int32_t i = line - (c->up ? 1 : 0);
    return (i >= 0 && i < c->count) ? Entry(c, i) : nullptr;
}

// Leaves an empty list behind, so it can be called again or on a chooser that has read nothing.
// AddEntry then starts from null blocks.
void FreeEntries(Chooser* c) {
    void* p = c->index;
    if (p) MEM_Free(&p, 0);
    p = c->buffer;
    if (p) MEM_Free(&p, 0);
    c->index = nullptr;
    c->buffer = nullptr;
    c->count = c->indexCapacity = 0;
    c->used = c->capacity = 0;
}

// Grows a block; a block that cannot grow keeps its contents.
bool Grow(void** block, uint32_t size) {
    // A null block is a first allocation; an existing one is resized. The callers store the new
    // pointer and capacity after success, so a failure leaves the chooser's fields as they were.
    if (!*block) return MEM_Alloc(block, size, 0, 0, 0, __FILE__, __LINE__) == 0;
    return MEM_Resize(block, size, 0, 0, 0, __FILE__, __LINE__) == 0;
}

// False when memory ran out (the entries so far stay).
bool AddEntry(Chooser* c, const char* name, uint32_t value, uint32_t attributes, uint32_t picture, const char* info) {
    // Cutting the name here lets later copies into buffers of FIO_DirNameSize bytes hold it whole.
    size_t nameLength = std::min<size_t>(std::strlen(name), FIO_DirNameSize - 1);
    size_t infoLength = std::min<size_t>(std::strlen(info), kInfoSize - 1);
    // Adds the two NULs and rounds up to a multiple of 4 to keep the next header aligned. With a
    // 16-byte header, a 5-character name and a 3-character info text: 16 + 5 + 3 + 2 = 26, which
    // becomes 28.
    uint32_t need = uint32_t((sizeof(EntryHead) + nameLength + infoLength + 2 + 3) & ~size_t(3));
    if (c->count == c->indexCapacity) {
        void* p = c->index;
        if (!Grow(&p, uint32_t(c->indexCapacity + 100) * sizeof(uint32_t))) return false;
        c->index = static_cast<uint32_t*>(p);
        c->indexCapacity += 100;
    }
    // Growing may move the buffer. That is why the index holds offsets instead of pointers, and
    // why the new entry's address is worked out after this step.
    if (c->used + need > c->capacity) {
        void* p = c->buffer;
        // Growing by at least this much spares a resize for each entry; max with need covers an
        // entry larger than the step.
        uint32_t step = uint32_t(FIO_PathSize + 500);
        if (!Grow(&p, c->capacity + std::max(step, need))) return false;
        c->buffer = static_cast<uint8_t*>(p);
        c->capacity += std::max(step, need);
    }
    EntryHead* e = reinterpret_cast<EntryHead*>(c->buffer + c->used);
    e->value = value;
    e->attributes = attributes;
    e->picture = picture;
    e->nameLength = uint16_t(nameLength);
    char* text = reinterpret_cast<char*>(e + 1);
    std::memcpy(text, name, nameLength);
    text[nameLength] = 0;
    std::memcpy(text + nameLength + 1, info, infoLength);
    text[nameLength + 1 + infoLength] = 0;
    // The offset is recorded before used moves past the entry. Until this line the entry is not
    // part of the list, so the failures above leave no partial entry.
    c->index[c->count++] = c->used;
    c->used += need;
    return true;
}

// ---- folders ----

bool IsComputer(const Chooser* c) { return c->volume == c->volumeCount - 1; }

// On the "Computer" volume both "" and "/" are the root, the mount list. "//" has length 2 and
// therefore lies below it, which gives the file system root an up line of its own.
bool AtRoot(const Chooser* c) {
    if (IsComputer(c)) return std::strlen(c->folder) <= 1;
    return std::strcmp(c->folder, "/") == 0 || c->folder[0] == 0;
}

// A folder as the dialog keeps it: resolved against the volume's current
// folder and its designators. False when it cannot be resolved.
bool Resolve(int16_t volume, const char* folder, char* out) {
    char path[FIO_PathSize];
    VOL_RootPrefix(volume, path);
    // An empty or null folder means the home designator, not the root.
    if (!folder || !*folder) folder = "~";
    char current[FIO_CurrentDirSize] = {};
    VOL_GetCurrentDir(volume, current);
    // A folder is relative unless it starts with a separator or is a designator standing alone or
    // before a separator. So "docs/x" and "~x" are relative, while "~" and "~/x" are not.
    bool relative = folder[0] != '/' && folder[0] != '\\' &&
                    !(std::strchr("!:~^", folder[0]) && (folder[1] == 0 || folder[1] == '/' || folder[1] == '\\'));
    // A relative folder needs two steps: the path first moves to the volume's current folder, then
    // the given folder is applied on top of it.
    if (relative && current[0] && VOL_ResolveDir(volume, path, current) != 0) return false;
    if (VOL_ResolveDir(volume, path, folder) != 0) return false;
    // AtRoot, OpenFolder and ShowPath compare with '/', so backslashes are turned round before the
    // folder is kept.
    for (char* p = path; *p; ++p)
        if (*p == '\\') *p = '/';
    // The output is written after every step has succeeded; on failure it keeps its old value.
    STR_CopyN(out, path, FIO_PathSize);
    return true;
}

// The starting folder of a volume: the given one when it exists, else "~".
void StartFolder(Chooser* c, int16_t volume, const char* folder) {
    c->volume = volume;
    // The tests run from left to right, and the last one already stores the result. A folder that
    // is empty, does not exist or cannot be resolved ends up at "~".
    if (!folder || !*folder || !FIO_DirExists(volume, folder) || !Resolve(volume, folder, c->folder))
        Resolve(volume, "~", c->folder);
}

// ---- drawing ----

Surface* FormSurface(const Chooser* c) { return static_cast<Surface*>(c->form->surface); }

DrawState TextState(Color fore, uint32_t flags, int16_t width) {
    DrawState st{};
    GFX_DrawStateInit(&st);
    GFX_SetFontId(&st, 0);
    GFX_SetForeColor(&st, fore);
    GFX_SetBackColor(&st, 0xFFFFFF);
    GFX_SetTextFlags(&st, flags | 0x10000);  // transparent
    // A negative width would wrap when made unsigned, for example -5 to 65531, and the text would
    // no longer be limited. It becomes 0 instead.
    GFX_SetTextWidth(&st, uint16_t(std::max<int16_t>(width, 0)));
    return st;
}

// The values are stored before the visibility test, so a redraw can repeat the gauge even if it
// could not be drawn this time.
void DrawGauge(Chooser* c, uint64_t part, uint64_t whole, Color color) {
    c->gaugePart = part;
    c->gaugeWhole = whole;
    c->gaugeColor = color;
    Control* free = CTL_Find(c->form, TAG("FREE"));
    Surface* s = FormSurface(c);
    if (!free || !s || !CTL_IsVisible(free)) return;
    const Rect& r = free->bounds;
    bool mono = c->form->screenDepth <= 1;
    GFX_BeginBatch(s);
    GFX_FrameRect(s, nullptr, r.x, r.y, r.w, r.h, mono ? 0x000000 : 0xCCCCCC);
    GFX_FillRect(s, nullptr, int16_t(r.x + 1), int16_t(r.y + 1), int16_t(r.w - 2), int16_t(r.h - 2), 0xFFFFFF, 0);
    int16_t bar = GUI_GaugeBarWidth(r.w, part, whole);
    // The bar is inset by two pixels on each side, so an area of height 4 or less leaves no height
    // for it.
    if (bar > 0 && r.h > 4)
        GFX_FillRect(s, nullptr, int16_t(r.x + 2), int16_t(r.y + 2), bar, int16_t(r.h - 4),
                     int32_t(mono ? 0x000000 : color), 0);
    GFX_EndBatch(s);
}

void DrawPercent(Chooser* c, int32_t percent) { DrawGauge(c, uint32_t(std::clamp(percent, 0, 100)), 100, kLoadColor); }

void SetInfo(Chooser* c, const char* text) {
    if (Control* info = CTL_Find(c->form, TAG("INFO"))) CTL_SetText(info, 0, text);
}

// A form string's text, or the given default when the form lacks it or it is empty.
const char* FormString(const Chooser* c, Tag tag, const char* fallback) {
    Control* s = CTL_Find(c->form, tag);
    const char* text = s ? CTL_GetItemText(s, 0) : "";
    return *text ? text : fallback;
}

// Touches the control just when its hidden flag has to change, so UpdateScrollers can run after
// each list drawing. A control the form lacks is passed as null and ignored.
void ShowIf(Control* ctl, bool show) {
    if (!ctl) return;
    if (show && (ctl->flags & ctlflag::hidden)) CTL_Show(ctl, true);
    else if (!show && !(ctl->flags & ctlflag::hidden)) CTL_Hide(ctl);
}

// Depends on c->visible being up to date, so DrawList calls it last, after measuring the list.
void UpdateScrollers(Chooser* c) {
    Form* f = c->form;
    int32_t lines = Lines(c);
    ShowIf(CTL_Find(f, TAG("LSUP")), c->scroll > 0);
    ShowIf(CTL_Find(f, TAG("LSDN")), c->scroll + c->visible < lines);
    if (Control* drag = CTL_Find(f, TAG("DRAG"))) {
        // The number of lines that do not fit, which is also the largest scroll position: 30 lines
        // with 12 visible give 18. Zero or less means that everything fits, and the scroller is
        // set to 0.
        int32_t range = lines - c->visible;
        CTL_Scroll(drag, 4, std::max<int16_t>(c->visible, 1), false);
        if (range > 0) {
            // Capped at the largest 16-bit signed value; the list itself may have more lines than
            // that.
            CTL_Scroll(drag, 3, std::min<int32_t>(range, 32767), false);
            CTL_Scroll(drag, 2, std::min<int32_t>(c->scroll, 32767), false);
        } else {
            CTL_Scroll(drag, 3, 0, false);
            CTL_Scroll(drag, 2, 0, false);
        }
        CtlRedraw(drag);
    }
}

void DrawList(Chooser* c) {
    Form* f = c->form;
    Control* list = CTL_Find(f, TAG("LIST"));
    Surface* s = FormSurface(c);
    if (!list || !s || !CTL_IsVisible(list)) return;
    const Rect& r = list->bounds;
    const int16_t L = c->lineHeight;
    // Whole rows only, but at least 1 even if the list is lower than a line, so that paging still
    // moves.
    c->visible = int16_t(std::max(1, r.h / L));
    int32_t lines = Lines(c);
    GFX_BeginBatch(s);
    int16_t y = r.y;
    // Stops before a row that would stick out at the bottom. A height of 100 and a line height of
    // 24 give four rows; the 4 pixels left over are filled after the loop.
    for (int32_t line = c->scroll; line < lines && y + L <= r.y + r.h; ++line, y = int16_t(y + L)) {
        const EntryHead* e = EntryOfLine(c, line);
        bool selected = line == c->selected;
        // The stripes go by line number rather than screen position, so a line keeps its colour
        // while the list scrolls.
        Color back = selected ? c->colors[gfcSelected] : c->colors[line % 2 ? gfcOddRow : gfcEvenRow];
        GFX_FillRect(s, nullptr, r.x, y, r.w, L, int32_t(back), 0);
        uint32_t picture = e ? e->picture : TAG("@PAR");
        int16_t iconW = int16_t(L);
        GFX_DrawBitmap(s, nullptr, picture, int16_t(r.x + 3), int16_t(y + L / 2), GFX_BitmapCentreY | GFX_BitmapDisplay);
        const char* name = e ? EntryName(e) : kUpText;
        const char* info = e ? EntryInfo(e) : "";
        bool folder = !e || (e->attributes & 1);
        Color nameColor = selected ? c->colors[gfcSelText] : folder ? c->colors[gfcFolder] : c->colors[gfcText];
        Color infoColor = selected ? c->colors[gfcSelText] : c->colors[gfcInfo];
        int16_t infoW = 0;
        // The information is measured and drawn first, flush right, because the width left for the
        // name depends on it.
        if (*info) {
            DrawState st = TextState(infoColor, 0, 0);
            infoW = TXT_GetWidth(&st, info, STR_Length(info));
            TXT_DrawText(s, &st, info, STR_Length(info), int16_t(r.x + r.w - 4 - infoW), int16_t(y + 1));
        }
        int16_t nameX = int16_t(r.x + 3 + iconW + 2);
        // What remains between the icon and the information, with a gap of 8 if there is any. For
        // r.x 0, width 200, line height 24 and infoW 40: nameX is 29 and nameW is 200 - 4 - 48 -
        // 29 = 119.
        int16_t nameW = int16_t(r.x + r.w - 4 - (infoW ? infoW + 8 : 0) - nameX);
        DrawState st = TextState(nameColor, 0x20, nameW);  // truncated with "..."
        TXT_DrawText(s, &st, name, STR_Length(name), nameX, int16_t(y + 1));
    }
    if (y < r.y + r.h) GFX_FillRect(s, nullptr, r.x, y, r.w, int16_t(r.y + r.h - y), int32_t(c->colors[gfcOddRow]), 0);
    // Tests the entries, not the lines: a folder that shows just the up line still gets the
    // message, below that line.
    if (c->count == 0) {
        const char* none = FormString(c, TAG("$NUL"), "( No Files Found )");
        DrawState st = TextState(c->colors[gfcInfo], 0x1, r.w);
        // Half a row below the last line drawn, or at the top of the list when that would fall
        // outside it.
        int16_t at = int16_t(y + L / 2 < r.y + r.h ? y + L / 2 : r.y);
        TXT_DrawText(s, &st, none, STR_Length(none), int16_t(r.x + r.w / 2), at);
    }
    GFX_FrameRect(s, nullptr, int16_t(r.x - 1), int16_t(r.y - 1), int16_t(r.w + 2), int16_t(r.h + 2),
                  f->screenDepth <= 1 ? 0x000000 : 0xCCCCCC);
    GFX_EndBatch(s);
    UpdateScrollers(c);
}

// ---- reading a folder ----


// Progress while reading: the count, the gauge, and the poll that lets a
// key or tap abandon the reading.
void ReadingProgress(Chooser* c, int32_t n) {
    char text[64];
    STR_Format(text, FormString(c, TAG("$LOD"), "Loading Entry %ld..."), n);
    SetInfo(c, text);
    // Climbs from 33, where Load left the gauge, towards 66 without knowing the total: 50 entries
    // give 66 - 22 = 44, and 1000 give 66 - 3 = 63. It cannot pass 66, where sorting takes over.
    DrawPercent(c, 66 - 3300 / (n + 100));
    HOST_DisplayPresent();
    c->lastUpdate = HOST_TickCount();
    // The first poll that finds nothing waiting arms the check; input found by a later poll
    // abandons the reading.
    bool waiting = INP_InputWaiting(false);
    if (!waiting) {
        c->armed = true;
    } else if (c->armed) {
        INP_InputWaiting(true);
        SND_Play(1, 0);
        // Load's loop tests this before it reads the next entry. The entries read so far are kept,
        // sorted and shown.
        c->abandoned = true;
    }
}

// The filter is asked about folders too, so one that returns 0 for them hides them. Without a
// filter everything is listed.
bool Matches(const Chooser* c, const GetFileItem& item) {
    if (c->filter && c->filter(&item, c->value2, c->value3) == 0) return false;
    return true;
}

// The picture of a file whose database header carries a type of option 12.
uint32_t PictureOf(const Chooser* c, const char* name) {
    // Without picture options no file needs to be opened, which saves one open and read per listed
    // file.
    if (c->pictureCount == 0) return TAG("@FIL");
    FileRec* file = nullptr;
    uint32_t picture = TAG("@FIL");
    if (FIO_Open(&file, c->volume, c->folder, name, FIO_ModeRead) != 0) return picture;
    uint8_t head[64];
    // A file shorter than 64 bytes cannot hold the type and keeps the plain file picture.
    if (FIO_Read(file, head, sizeof head) == int32_t(sizeof head)) {
        // The type is stored with its most significant byte first: the bytes 0x44 0x41 0x54 0x41
        // make 0x44415441. Shifting gives the same value on any host.
        uint32_t type = uint32_t(head[60]) << 24 | uint32_t(head[61]) << 16 | uint32_t(head[62]) << 8 | head[63];
        // The loop runs to the end, so if a type was registered twice the later picture wins.
        for (int16_t i = 0; i < c->pictureCount; ++i)
            if (c->pictureType[i] == type) picture = c->pictureTag[i];
    }
    FIO_Close(&file);
    return picture;
}

void DefaultInfo(const GetFileItem* item, char* text, int16_t size, uint32_t* picture, intptr_t context) {
    // The context is the chooser itself unless an option replaced it; it is needed for the volume,
    // the folder and the picture table.
    const Chooser* c = reinterpret_cast<const Chooser*>(context);
    if (item->attributes & 1) {
        text[0] = 0;
        *picture = TAG("@FOL");
        return;
    }
    GUI_FileSizeText(item->size, text, size);
    *picture = c ? PictureOf(c, item->name) : TAG("@FIL");
}

void CompareProgress(Chooser* c, uint32_t comparisons) {
    // Climbs from 67 towards 100 as comparisons mount up, whatever their final number: 512
    // comparisons give 100 - 13200 / 912 = 86.
    DrawPercent(c, 100 - int32_t(13200 / (comparisons + 400)));
    HOST_DisplayPresent();
}

// Folders first, then names without regard to case.
int CompareEntries(const EntryHead* a, const EntryHead* b) {
    // A folder sorts before a file whatever their names are; names count just between two of a
    // kind. Names that differ in case alone compare equal.
    bool fa = a->attributes & 1, fb = b->attributes & 1;
    if (fa != fb) return fa ? -1 : 1;
    return STR_CaselessCompare(EntryName(a), EntryName(b));
}

// Counts comparisons for the gauge: every 512th moves it.
bool Before(Chooser* c, uint32_t a, uint32_t b, uint32_t* comparisons) {
    if (++*comparisons % 512 == 0) CompareProgress(c, *comparisons);
    // a and b are buffer offsets, not positions in the list. The test is strict, so equal entries
    // give false; SortEntries then takes the left one, which keeps equal entries in reading order.
    return CompareEntries(reinterpret_cast<const EntryHead*>(c->buffer + b),
                          reinterpret_cast<const EntryHead*>(c->buffer + a)) > 0;
}

// Folders first, then names. The order is that of an exchange sort (equal
// entries keep their reading order), reached by merging runs so that large
// folders take n log n comparisons; without room for the merge the exchange
// sort itself runs.
void SortEntries(Chooser* c) {
    SetInfo(c, FormString(c, TAG("$SRT"), "Sorting Entries..."));
    uint32_t comparisons = 0;
    void* p = nullptr;
    // Lists of 0 or 1 entries skip the allocation and take the else branch, whose inner loop finds
    // no pair to compare.
    if (c->count > 1 && MEM_Alloc(&p, uint32_t(c->count) * sizeof(uint32_t), 0, 0, 0, __FILE__, __LINE__) == 0) {
        uint32_t* from = c->index;
        uint32_t* to = static_cast<uint32_t*>(p);
        // Each pass merges neighbouring sorted runs of this width into runs twice as long. Five
        // entries take passes of width 1, 2 and 4.
        for (int32_t width = 1; width < c->count; width *= 2) {
            for (int32_t lo = 0; lo < c->count; lo += 2 * width) {
                // Both ends are cut to the count. For 5 entries, width 2 and lo 4, mid and hi are
                // both 5: the right run is empty and the last entry is simply copied across.
                int32_t mid = std::min(lo + width, c->count), hi = std::min(lo + 2 * width, c->count);
                int32_t i = lo, j = mid, k = lo;
                while (i < mid && j < hi) to[k++] = Before(c, from[j], from[i], &comparisons) ? from[j++] : from[i++];
                while (i < mid) to[k++] = from[i++];
                while (j < hi) to[k++] = from[j++];
            }
            // The pass just finished becomes the source of the next, so after the loop from points
            // at the sorted order.
            std::swap(from, to);
        }
        // After an odd number of passes the result lies in the temporary block and must be copied
        // back before that is freed. Five entries take three passes and need the copy.
        if (from != c->index) std::copy(from, from + c->count, c->index);
        MEM_Free(&p, 0);
    } else {
        bool moved = true;
        // Repeats until a pass makes no swap. Entries are exchanged when strictly out of order, so
        // equal ones stay put and the loop ends.
        while (moved) {
            moved = false;
            for (int32_t i = 0; i + 1 < c->count; ++i) {
                if (CompareEntries(Entry(c, i), Entry(c, i + 1)) > 0) {
                    // Just the offsets change places; the entries stay where they are in the
                    // buffer.
                    std::swap(c->index[i], c->index[i + 1]);
                    moved = true;
                }
                if (++comparisons % 512 == 0) CompareProgress(c, comparisons);
            }
        }
    }
    DrawPercent(c, 100);
}

void ShowPath(Chooser* c) {
    Control* path = CTL_Find(c->form, TAG("PATH"));
    if (!path) return;
    char text[101];
    char volumeName[64] = {};
    VOL_GetName(c->volume, volumeName, int16_t(sizeof volumeName));
    const char* folder = c->folder;
    // Skips one of the two slashes, so the file system root shows as "/".
    if (folder[0] == '/' && folder[1] == '/') ++folder;  // the file system root of "Computer"
    STR_CopyN(text, volumeName, int16_t(sizeof text));
    if (folder[0] != '/' && folder[0] != '\\') STR_CatN(text, "\\", int16_t(sizeof text));
    STR_CatN(text, folder, int16_t(sizeof text));
    CTL_SetText(path, 0, text);
}

// The space of the file system that holds the listed folder, read in full
// (the volume's 32-bit counts stop at 4 GB).
void ShowSpace(Chooser* c) {
    uint64_t total = 0, free = 0;
    char path[FIO_PathSize];
    // The mount list is asked for with an empty folder, here as in Load.
    const char* folder = IsComputer(c) && AtRoot(c) ? "" : c->folder;
    if (FIO_BuildPath(c->volume, path, folder, nullptr, true) != 0 || !HOST_FreeSpace(path, &total, &free)) {
        uint32_t u32 = 0, f32 = 0, t32 = 0;
        VOL_GetSpace(c->volume, &u32, &f32, &t32);
        total = t32;
        free = f32;
    }
    // Keeps the unsigned subtraction from wrapping should the free count exceed the total.
    uint64_t used = total > free ? total - free : 0;
    char text[64];
    GUI_FreeSpaceText(FormString(c, TAG("$FRE"), ""), free, total, text, int16_t(sizeof text));
    SetInfo(c, text);
    // Counted in kilobytes, with a started one counting as used: 1536 bytes are 2. The total is
    // rounded down, and GUI_GaugeBarWidth limits the part to the whole.
    DrawGauge(c, used / 1024 + (used % 1024 ? 1 : 0), total / 1024, kUsedColor);
}

void MarkVolume(Chooser* c) {
    // Relies on the tags DEV0 to DEV4 being consecutive numbers, as the handler does when it turns
    // a tag back into a volume. A button is redrawn just when its state changes.
    for (int i = 0; i < 5; ++i)
        if (Control* b = CTL_Find(c->form, TAG("DEV0") + Tag(i))) {
            int16_t v = i == c->volume ? 1 : 0;
            if (b->value != v) {
                b->value = v;
                CtlRedraw(b);
            }
        }
}

void Load(Chooser* c) {
    // Frees the entries of the previous folder, so names that point into the buffer must be copied
    // before a call that leads here.
    FreeEntries(c);
    c->selected = -1;
    c->scroll = 0;
    c->armed = c->abandoned = false;
    MarkVolume(c);
    // The up line needs both a PARN control on the form and a folder above. It is settled before
    // anything is drawn or selected, because it shifts the line numbers by one.
    c->up = CTL_Find(c->form, TAG("PARN")) && !AtRoot(c);
    DrawPercent(c, 33);
    c->lastUpdate = HOST_TickCount();
    DirWalk* walk = nullptr;
    int32_t n = 0;
    if (FIO_DirOpen(&walk, c->volume, IsComputer(c) && AtRoot(c) ? "" : c->folder) == 0) {
        char name[FIO_DirNameSize];
        uint32_t size = 0, time = 0, attributes = 0;
        while (!c->abandoned && FIO_DirNext(walk, name, &size, &time, &attributes, nullptr, 0, 0, 0) == 0) {
            // The item points to the local name buffer and the chooser's folder, so filter and
            // info callbacks can use it during the call; the next step of the walk reuses the
            // buffer.
            GetFileItem item{name, (attributes & 1) ? 0u : size, time, attributes, c->volume, c->folder};
            if (!Matches(c, item)) continue;
            char info[kInfoSize] = {};
            // A default for info callbacks that leave the picture alone.
            uint32_t picture = (attributes & 1) ? TAG("@FOL") : TAG("@FIL");
            c->info(&item, info, kInfoSize, &picture, c->infoContext);
            if (!AddEntry(c, name, item.size, attributes, picture, info)) break;  // out of memory: keep what was read
            ++n;
            // n counts the entries kept, not those the filter rejected. The time test gives a slow
            // volume progress and a chance to abandon before 50 entries are in.
            if (n % 50 == 0 || HOST_TickCount() - c->lastUpdate >= 250) ReadingProgress(c, n);
        }
        FIO_DirClose(&walk);
    }
    DrawPercent(c, 66);
    // Also runs after an abandoned or failed reading, so whatever was read is shown in order.
    // ShowSpace then replaces the sorting message in INFO.
    SortEntries(c);
    ShowPath(c);
    ShowSpace(c);
    DrawList(c);
}

// ---- moving around ----

void RememberFolder(const Chooser* c) { VOL_SetCurrentDir(c->volume, c->folder); }

void SwitchVolume(Chooser* c, int16_t volume) {
    if (volume < 0 || volume >= c->volumeCount) return;
    // Must come before StartFolder, which overwrites both the volume and the folder. This is how
    // each volume gets its last folder back when the user returns to it.
    RememberFolder(c);
    char remembered[FIO_CurrentDirSize] = {};
    VOL_GetCurrentDir(volume, remembered);
    StartFolder(c, volume, remembered);
    Load(c);
}

void GoParent(Chooser* c) {
    if (AtRoot(c)) return;
    char path[FIO_PathSize];
    // Works on a copy, so a folder whose parent cannot be resolved stays listed as it is.
    STR_CopyN(path, c->folder, FIO_PathSize);
    if (VOL_ResolveDir(c->volume, path, nullptr) != 0) return;
    STR_CopyN(c->folder, path, FIO_PathSize);
    Load(c);
}

void GoHome(Chooser* c) {
    // If this fails the folder is unchanged and Load simply reads it again.
    Resolve(c->volume, "~", c->folder);
    Load(c);
}

void OpenFolder(Chooser* c, const char* name) {
    char path[FIO_PathSize];
    if (IsComputer(c) && AtRoot(c)) {
        // A mount point of the mount list.
        if (std::strcmp(name, "/") == 0) {
            STR_CopyN(path, "//", FIO_PathSize);
        } else {
            STR_CopyN(path, name, FIO_PathSize);
            // A mount point such as "/mnt/usb" becomes "/mnt/usb/".
            if (path[0] && path[STR_Length(path) - 1] != '/') STR_CatN(path, "/", FIO_PathSize);
        }
    } else {
        // The name goes below the folder as it is: a name read from the disk
        // never holds a separator, and "." or ".." never come from a walk.
        if (std::strchr(name, '/') || std::strchr(name, '\\') || !std::strcmp(name, ".") || !std::strcmp(name, ".."))
            return;
        // Allows for two slashes: one that may be missing after the folder and the one that ends
        // the path. Too long a path is refused because a truncated one would name a different
        // folder.
        size_t need = std::strlen(c->folder) + std::strlen(name) + 2;
        if (need >= size_t(FIO_PathSize)) return;  // too deep for a path
        STR_CopyN(path, c->folder, FIO_PathSize);
        if (!path[0] || path[STR_Length(path) - 1] != '/') STR_CatN(path, "/", FIO_PathSize);
        STR_CatN(path, name, FIO_PathSize);
        STR_CatN(path, "/", FIO_PathSize);
    }
    STR_CopyN(c->folder, path, FIO_PathSize);
    Load(c);
}

void ScrollTo(Chooser* c, int32_t top) {
    // The last page stays full: 30 lines with 12 visible scroll to 18 at most. A list that fits
    // stays at 0.
    int32_t maxTop = std::max<int32_t>(0, Lines(c) - c->visible);
    top = std::clamp<int32_t>(top, 0, maxTop);
    if (top == c->scroll) return;
    c->scroll = top;
    DrawList(c);
}

void SelectionIntoView(Chooser* c) {
    if (c->selected < 0) return;
    if (c->selected < c->scroll) c->scroll = c->selected;
    else if (c->selected >= c->scroll + c->visible) c->scroll = c->selected - c->visible + 1;
}

bool EditableName(const Chooser* c, Control** out) {
    // The control is handed out even when the answer is false, so the result must be checked
    // before the field is used; it may then be null or not editable.
    Control* name = CTL_Find(c->form, TAG("NAME"));
    if (out) *out = name;
    return name && name->kind == ctlkind::feld && !(name->flags & ctlflag::readOnly);
}

// Chooses a line as a tap does: folders open, files give their name.
void ChooseLine(Chooser* c, int32_t line) {
    if (line < 0 || line >= Lines(c)) return;
    EntryHead* e = EntryOfLine(c, line);
    // The range was checked above, so a null entry here can only be the up line.
    if (!e) {
        GoParent(c);
        return;
    }
    if (e->attributes & 1) {
        // The name is copied because opening the folder frees the buffer it lies in.
        char name[FIO_DirNameSize];
        STR_CopyN(name, EntryName(e), FIO_DirNameSize);
        OpenFolder(c, name);
        return;
    }
    c->selected = line;
    Control* field = nullptr;
    if (EditableName(c, &field)) {
        CTL_SetText(field, 0, EntryName(e));
        CtlRedraw(field);
    }
    DrawList(c);
}

// At the start, a file named as the caller's name is selected.
void PreselectName(Chooser* c) {
    if (!c->nameOut || !*c->nameOut) return;
    for (int32_t line = 0; line < Lines(c); ++line) {
        const EntryHead* e = EntryOfLine(c, line);
        // Files alone, compared with regard to case. If none matches, nothing is selected and the
        // list stays at its top.
        if (e && !(e->attributes & 1) && std::strcmp(EntryName(e), c->nameOut) == 0) {
            c->selected = line;
            SelectionIntoView(c);
            DrawList(c);
            return;
        }
    }
}

// Type-ahead: the next entry after the selected one starting with the character.
void TypeAhead(Chooser* c, char ch) {
    int32_t lines = Lines(c);
    if (lines == 0) return;
    char want[2] = {ch, 0};
    for (int32_t step = 1; step <= lines; ++step) {
        int32_t line = ((c->selected < 0 ? -1 : c->selected) + step + lines) % lines;
        const EntryHead* e = EntryOfLine(c, line);
        // The up line has no entry and is passed over.
        if (e && STR_CaselessCompareN(EntryName(e), want, 1) == 0) {
            c->selected = line;
            SelectionIntoView(c);
            DrawList(c);
            return;
        }
    }
}

// Before the first draw: the volume buttons, the parent and home buttons and
// the path line show only where the volumes call for them.
void ShowControlsAtStart(Chooser* c) {
    Form* f = c->form;
    // Sets the flags directly instead of calling CTL_Show or CTL_Hide, since the form has not been
    // drawn yet.
    auto show = [f](Tag t, bool on) {
        if (Control* ctl = CTL_Find(f, t)) {
            if (on) ctl->flags &= ~ctlflag::hidden;
            else ctl->flags |= ctlflag::hidden;
        }
    };
    show(TAG("PARN"), c->anyParentVolume);
    show(TAG("ROOT"), c->anyParentVolume);
    // The first two buttons both need two volumes, because a single volume leaves nothing to
    // switch to. DEV2 needs three volumes, DEV3 four and DEV4 five.
    for (int i = 0; i < 5; ++i) show(TAG("DEV0") + Tag(i), c->volumeCount >= std::max(2, i + 1));
    show(TAG("PATH"), !(c->volumeCount == 1 && !(VOL_GetAttributes(0) & 1)));
    show(TAG("LIST"), true);
    // On a save form the name takes the typing.
    Control* name = nullptr;
    if (EditableName(c, &name)) {
        CTL_SetFocus(f, 1, TAG("NAME"));
        FLD_SetSelection(name, 0, FLD_Length(name));
    }
}

// A typed name that cannot be saved under is refused with an alert.
bool NameRefused(Chooser* c) {
    Control* field = nullptr;
    // A form without an editable name takes its result from the list, so there is no typed name to
    // check.
    if (!EditableName(c, &field)) return false;
    const char* text = FLD_Text(field);
    if (GUI_SafeFileName(c->volume, text)) return false;
    char shown[FIO_DirNameSize];
    STR_CopyN(shown, text, FIO_DirNameSize);
    GUI_AlertArgs(dlgres::badNameAlert, 0, shown);
    CTL_SetFocus(c->form, 1, TAG("NAME"));
    // The alert has covered the form. The chooser paints the list and the gauge itself, so they
    // are drawn after the form, the gauge from its remembered values.
    GUI_FormDraw(c->form, true);
    DrawList(c);
    DrawGauge(c, c->gaugePart, c->gaugeWhole, c->gaugeColor);
    return true;
}

// Returns 1 for an event the chooser has dealt with and 0 to leave it to the form. For the closing
// event, 1 keeps the dialog open.
int16_t ChooserHandler(Tag, Form* f, intptr_t user, uint32_t* result, int16_t event, EventArgs args) {
    Chooser* c = reinterpret_cast<Chooser*>(user);
    if (!c) return 0;
    c->form = f;
    switch (event) {
    case formevt::open:
        ShowControlsAtStart(c);
        return 0;
    case formevt::drawn:
        // Reading waits for the first drawn event because Load paints its progress into the form.
        // PreselectName needs the finished list.
        if (!c->started) {
            c->started = true;
            Load(c);
            PreselectName(c);
        } else {
            DrawList(c);
            DrawGauge(c, c->gaugePart, c->gaugeWhole, c->gaugeColor);
        }
        return 0;
    case formevt::closing:
        // Just a close with OKAY is checked; leaving the dialog another way is possible with any
        // name in the field.
        if (result && *result == TAG("OKAY") && NameRefused(c)) return 1;
        return 0;
    case formevt::wheel: {
        // The file list (drawn by the chooser) scrolls under the pointer.
        Control* list = CTL_Find(f, TAG("LIST"));
        int16_t x = int16_t(args[3]), y = int16_t(args[4]);
        if (!list || x < list->bounds.x || y < list->bounds.y || x >= list->bounds.x + list->bounds.w ||
            y >= list->bounds.y + list->bounds.h)
            return 0;
        ScrollTo(c, c->scroll + int32_t(args[2]) * GUI_WheelRows);
        return 1;
    }
    case formevt::drag:
    case formevt::select: {
        uint32_t tag = uint32_t(args[0]);
        if (tag == TAG("DRAG")) {
            // Without dragSelects the list waits for the select event and then jumps to the
            // scroller's value; with it, the list follows the drag.
            if (event == formevt::drag && !(c->flags & gfflag::dragSelects)) return 0;
            ScrollTo(c, CTL_GetValue(CTL_Find(f, TAG("DRAG"))));
            return 1;
        }
        if (event != formevt::select) return 0;
        if (tag >= TAG("DEV0") && tag <= TAG("DEV4")) {
            SwitchVolume(c, int16_t(tag - TAG("DEV0")));
            // SwitchVolume ignores a volume that does not exist and then does not reach Load, so
            // the buttons are set to the current volume here as well.
            MarkVolume(c);
            return 1;
        }
        if (tag == TAG("PARN")) {
            GoParent(c);
            return 1;
        }
        if (tag == TAG("ROOT")) {
            GoHome(c);
            return 1;
        }
        if (tag == TAG("LSUP") || tag == TAG("LSDN")) {
            ScrollTo(c, c->scroll + (tag == TAG("LSUP") ? -c->visible : c->visible));
            return 1;
        }
        if (tag == TAG("LIST")) {
            Control* list = CTL_Find(f, TAG("LIST"));
            // Counts rows from the top of the list: a tap at y 100 with the list at 40 and a line
            // height of 24 is row 2. The scroll position turns it into a line. The max guards
            // against dividing by zero.
            int32_t row = (int32_t(args[4]) - list->bounds.y) / std::max<int16_t>(c->lineHeight, 1);
            if (row >= 0 && row < c->visible) ChooseLine(c, c->scroll + row);
            // Without keepSelection the highlight is taken away again after the tap; a name that
            // ChooseLine put into an editable field stays there.
            if (!(c->flags & gfflag::keepSelection) && c->selected >= 0) {
                c->selected = -1;
                DrawList(c);
            }
            return 1;
        }
        return 0;
    }
    case formevt::key: {
        uint32_t key = uint32_t(args[0]);
        bool typeAhead = !(c->flags & gfflag::noTypeAhead);
        if (key == TAG("DNXT") || key == TAG("DPRV")) {
            // Adding the count keeps the sum from going negative: from volume 0 of 3, DPRV gives
            // (0 - 1 + 3) % 3 = 2. With one volume the key is used up without effect.
            if (c->volumeCount >= 2)
                SwitchVolume(c, int16_t((c->volume + (key == TAG("DNXT") ? 1 : -1) + c->volumeCount) % c->volumeCount));
            return 1;
        }
        if (key == TAG("DPAR") ||
            ((key == 8 || key == TAG("BACK")) && CTL_Find(f, TAG("PARN")) && typeAhead)) {
            GoParent(c);
            return 1;
        }
        if (key == TAG("DROO")) {
            GoHome(c);
            return 1;
        }
        if (key == TAG("SCUP") || key == TAG("SCDN")) {
            ScrollTo(c, c->scroll + (key == TAG("SCUP") ? -c->visible : c->visible));
            return 1;
        }
        // The mouse wheel: WUP1-WUP9 and WDN1-WDN9 move the list by that many lines.
        if (int steps = INP_WheelSteps(key)) {
            ScrollTo(c, c->scroll + steps);
            return 1;
        }
        if (key == 10 || key == 13 || key == TAG("SLCT")) {
            // While the name field takes the typing, Enter saves under the
            // typed name rather than the selected entry's.
            if (c->selected < 0 || (EditableName(c, nullptr) && f->focusField == TAG("NAME"))) return 0;
            const EntryHead* e = EntryOfLine(c, c->selected);
            ChooseLine(c, c->selected);
            // A file: the default button takes the key and ends the dialog.
            return (e && !(e->attributes & 1)) ? 0 : 1;
        }
        if (typeAhead && key < 256 && ((key >= '0' && key <= '9') || (key >= 'a' && key <= 'z') ||
                                       (key >= 'A' && key <= 'Z'))) {
            // Letters and digits alone get here; other characters go back to the form with 0.
            TypeAhead(c, char(key));
            return 1;
        }
        return 0;
    }
    default: return 0;
    }
}

// Reads the options into the state; false for an unknown option.
bool ReadOptions(Chooser* c, std::span<const DlgArg> options) {
    size_t i = 0;
    auto next = [&](intptr_t* v) {
        if (i >= options.size()) return false;
        *v = options[i++].value();
        return true;
    };
    for (;;) {
        intptr_t code = 0;
        // The list may end with a 0 code or simply run out between options. Running out within an
        // option is an error.
        if (!next(&code) || code == 0) return true;
        intptr_t v = 0, w = 0;
        if (!next(&v)) return false;
        switch (code) {
        case gfopt::filter: c->filter = reinterpret_cast<GetFileFilter>(v); break;
        case gfopt::value2: c->value2 = v; break;
        case gfopt::value3: c->value3 = v; break;
        case gfopt::callerValue: c->callerValue = v; break;
        case gfopt::flags: c->flags = uint32_t(v); break;
        case gfopt::info:
            // A null callback keeps DefaultInfo, so Load can call c->info without a test.
            if (v) c->info = reinterpret_cast<GetFileInfo>(v);
            break;
        case gfopt::infoContext: c->infoContext = v; break;
        case gfopt::match8: case gfopt::match9: case gfopt::match10: case gfopt::match11: {
            int k = int(code - gfopt::match8);
            if (c->matchCount[k] < kMaxMatches) c->matches[k][c->matchCount[k]++] = uint32_t(v);
            break;
        }
        case gfopt::picture:
            if (!next(&w)) return false;
            // Both operands have been read by now, so a picture that no longer fits is dropped
            // without putting the rest of the list out of step.
            if (c->pictureCount < kMaxMatches) {
                c->pictureType[c->pictureCount] = uint32_t(v);
                c->pictureTag[c->pictureCount++] = uint32_t(w);
            }
            break;
        case gfopt::timeout: c->timeout = int32_t(v); break;
        case gfopt::setting21: c->setting21 = int16_t(v); break;
        case gfopt::setting22: c->setting22 = int16_t(v); break;
        default:
            if (code >= gfopt::colorFirst && code <= gfopt::colorLast) {
                c->colors[code - gfopt::colorFirst] = Color(v) & 0xFFFFFF;
                break;
            }
            // How many operands an unknown code has cannot be told, so reading on is impossible.
            return false;
        }
    }
}

}  // namespace

namespace {
const Chooser* RunningChooser(const Form* f) {
    // The handler identifies a chooser's form; for any other form the user data is something else
    // and must not be cast.
    if (!f || f->handler != ChooserHandler) return nullptr;
    return reinterpret_cast<const Chooser*>(f->userData);
}
}  // namespace

bool GUI_FileListView(const Form* f, GetFileView* out) {
    const Chooser* c = RunningChooser(f);
    if (!c || !out) return false;
    *out = {c->volume, c->folder, Lines(c), c->up, c->selected, c->scroll, c->visible};
    return true;
}

bool GUI_FileListLine(const Form* f, int32_t line, const char** name, const char** info, uint32_t* attributes,
                      uint32_t* picture) {
    const Chooser* c = RunningChooser(f);
    if (!c || line < 0 || line >= Lines(c)) return false;
    const EntryHead* e = EntryOfLine(c, line);
    // Name and information point into the entry buffer, so they hold until the next folder is read
    // or the dialog ends. The up line reports itself as a folder with fixed texts.
    if (name) *name = e ? EntryName(e) : kUpText;
    if (info) *info = e ? EntryInfo(e) : "";
    if (attributes) *attributes = e ? e->attributes : 1u;
    if (picture) *picture = e ? e->picture : TAG("@PAR");
    return true;
}

int16_t GUI_FileListLineHeight() {
    int16_t h = FNT_LineHeight(0);
    if (h <= 0) h = CtlLineHeight(0);
    // At least 16 for the icon and text, plus 4 of spacing: a font height of 12 gives 20, one of
    // 20 gives 24.
    return int16_t(std::max<int16_t>(h, 16) + 4);
}

void GUI_FileSizeText(uint32_t bytes, char* out, int16_t size) {
    if (!out || size <= 0) return;
    if (bytes < 10000) {
        STR_Printf(out, int16_t(size - 1), "%ld", int32_t(bytes));
        return;
    }
    // Divisions round down and each unit is used up to 9999: 10000 bytes show as "9k", and
    // 10240000 bytes, which are 10000k, as "9M".
    uint32_t k = bytes / 1024;
    if (k < 10000) STR_Printf(out, int16_t(size - 1), "%ldk", int32_t(k));
    else STR_Printf(out, int16_t(size - 1), "%ldM", int32_t(k / 1024));
}

void GUI_FreeSpaceText(const char* format, uint64_t freeBytes, uint64_t totalBytes, char* out, int16_t size) {
    if (!out || size <= 0) return;
    char pattern[64];
    // Copied because the unit letter may be changed below; the caller's format stays as it is.
    STR_CopyN(pattern, format && *format ? format : "Free: %ldk/%ld%c", int16_t(sizeof pattern));
    uint64_t freeK = freeBytes / 1024;
    // The total is rounded to the nearest unit, while the free space is rounded down so as not to
    // promise too much.
    uint64_t totalK = (totalBytes + 512) / 1024;
    char unit = 'k';
    if (totalK > 10240) {
        totalK = (totalK + 512) / 1024;
        unit = 'M';
    }
    if (freeK > 10240) {
        freeK /= 1024;
        // The unit of the free space is a letter in the pattern itself, while that of the total is
        // the %c argument. "Free: %ldk/%ld%c" becomes "Free: %ldM/%ld%c".
        if (char* k = std::strstr(pattern, "k/")) *k = 'M';
    }
    // The pattern takes 32-bit numbers, so larger values stop at 2147483647.
    auto fit = [](uint64_t v) { return int32_t(std::min<uint64_t>(v, 0x7FFFFFFF)); };
    STR_Printf(out, int16_t(size - 1), pattern, fit(freeK), fit(totalK), unit);
}

int16_t GUI_GaugeBarWidth(int16_t areaWidth, uint64_t part, uint64_t whole) {
    if (whole == 0 || areaWidth <= 5) return 0;
    part = std::min(part, whole);
    // A full bar is areaWidth - 4 pixels wide, matching the two-pixel inset on each side in
    // DrawGauge. For a width of 105, half gives 100 * 50 / 100 + 1 = 51 and the whole 101. The
    // added 1 keeps a sliver visible at zero.
    uint64_t inner = uint64_t(areaWidth - 5);
    // Halving both numbers keeps their ratio while the product is brought down to 31 bits.
    while (inner * part > 0x7FFFFFFFu) {
        part /= 2;
        whole /= 2;
    }
    if (whole == 0) return 0;
    return int16_t(inner * part / whole + 1);
}

bool GUI_SafeFileName(int16_t volume, const char* name) {
    // ".." is refused anywhere in the name, so "a..b" fails too, and so does either kind of
    // separator.
    if (!name || !*name || std::strstr(name, "..") || std::strchr(name, '/') || std::strchr(name, '\\')) return false;
    char copy[FIO_DirNameSize];
    // A name that would not fit with its NUL is refused rather than checked in shortened form.
    if (std::strlen(name) >= sizeof copy) return false;
    STR_CopyN(copy, name, int16_t(sizeof copy));
    return FIO_IsValidName(volume, copy, false);
}

Err GUI_DialogGetFileV(uint32_t formRef, uint32_t* result, int16_t* volume, char* folder, char* name,
                       std::span<const DlgArg> options) {
    MemPtr<Chooser> state;
    if (Err e = state.alloc(sizeof(Chooser), true, __FILE__, __LINE__)) return e;
    Chooser* c = state.get();
    c->volumeOut = volume;
    c->folderOut = folder;
    c->nameOut = name;
    c->info = DefaultInfo;
    // DefaultInfo casts its context to a Chooser, so this belongs with the default callback. Both
    // are set before the options are read, which may replace them.
    c->infoContext = reinterpret_cast<intptr_t>(c);
    c->timeout = -1;
    c->setting21 = 1;
    c->selected = -1;
    std::copy(std::begin(kDefaultColors), std::end(kDefaultColors), c->colors);
    if (!ReadOptions(c, options)) {
        DBG_Print(TAG("REPO"), 0, 0, 0, "GUI_DialogGetFile: Bad parameters (non-longword aligned tag?)");
        return errc::badParams;
    }
    if (GFX_GetMetric(1) <= 1)
        for (Color& col : c->colors) {
            // The division by 6 after doubling gives the average of the three components. 0x0066CC
            // averages 102 and turns black; 0xFFE800 averages 162 and turns white.
            uint32_t sum = ((col >> 16) & 0xFF) + ((col >> 8) & 0xFF) + (col & 0xFF);
            col = sum * 2 / 6 < 128 ? 0x000000 : 0xFFFFFF;
        }
    c->volumeCount = VOL_Count();
    for (int16_t v = 0; v < c->volumeCount; ++v)
        if (VOL_GetAttributes(v) & 1) c->anyParentVolume = true;
    int16_t startVolume = volume ? *volume : 0;
    if (startVolume < 0 || startVolume >= c->volumeCount) startVolume = 0;
    StartFolder(c, startVolume, folder);
    c->lineHeight = GUI_FileListLineHeight();
    // A valid value for paging and scrolling until DrawList has measured the list.
    c->visible = 1;

    Form* f = nullptr;
    if (GUI_DialogLoad(&f, formRef, TAG("FORM")) != 0 || !f) {
        FreeEntries(c);
        return 0xFFFF;
    }
    // EditableName looks the field up through c->form, so this must be set before the handler sees
    // its first event.
    c->form = f;
    Control* field = nullptr;
    if (name && EditableName(c, &field) && *name) CTL_SetText(field, 0, name);
    uint32_t closed = GUI_DialogRun(f, ChooserHandler, reinterpret_cast<intptr_t>(c), c->timeout, 0);

    // The choice goes back to the caller.
    if (name) {
        // The typed text belongs to the form and the entry names to the buffer, so the results are
        // copied out before both are released below.
        if (EditableName(c, &field)) {
            const char* typed = FLD_Text(field);
            // A name that could not be saved under never reaches the caller.
            if (closed == TAG("OKAY") || GUI_SafeFileName(c->volume, typed)) STR_CopyN(name, typed, FIO_DirNameSize);
        } else {
            // Gives an empty name when nothing is selected or the line is not a file.
            const EntryHead* e = EntryOfLine(c, c->selected);
            STR_CopyN(name, e && !(e->attributes & 1) ? EntryName(e) : "", FIO_DirNameSize);
        }
    }
    // Volume and folder are handed back however the dialog was closed; the caller tells the
    // outcome from *result, as the return value is 0 in each case.
    if (volume) *volume = c->volume;
    if (folder) STR_CopyN(folder, c->folder, FIO_PathSize);
    if (result) *result = closed;
    RememberFolder(c);
    GUI_FormClose(&f);
    FreeEntries(c);
    return 0;
}
