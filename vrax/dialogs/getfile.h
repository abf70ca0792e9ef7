// The file chooser: volumes, folders and files in a list, with free space,
// type-ahead, paging and the volume buttons; on a save form also the name.
#pragma once
#include <cstdint>
#include <span>

#include "vrax/dialogs/dialogs.h"

// Option numbers of GUI_DialogGetFile (each followed by its value).
namespace gfopt {
constexpr int32_t filter = 1, value2 = 2, value3 = 3, callerValue = 4, flags = 5, info = 6, infoContext = 7,
                  match8 = 8, match9 = 9, match10 = 10, match11 = 11, picture = 12, timeout = 13,
                  colorFirst = 14, colorLast = 20, setting21 = 21, setting22 = 22;
}
// Flags of option 5.
namespace gfflag {
constexpr uint32_t keepSelection = 0x20, multiple = 0x40, sortKeys = 0x380, noTypeAhead = 0x400,
                   dragSelects = 0x1000;
constexpr uint32_t load = 0x1020, save = 0x1420;  // what the application passes
}  // namespace gfflag

// List colours (options 14-20), in option order.
enum GetFileColor {
    gfcEvenRow,     // 14: background of even lines
    gfcOddRow,      // 15: background of odd lines
    gfcSelected,    // 16: background of the selected line
    gfcText,        // 17: names of files
    gfcSelText,     // 18: text of the selected line
    gfcInfo,        // 19: information texts
    gfcFolder,      // 20: names of folders
    gfcCount
};

// One folder entry as the callbacks see it.
struct GetFileItem {
    const char* name;
    uint32_t size;        // bytes (0 for folders)
    uint32_t time;        // last change, seconds since 1904
    uint32_t attributes;  // bit 0 folder, bit 1 read-only
    int16_t volume;
    const char* folder;   // the folder being read
};
// Option 1: a zero result leaves the entry out (values of options 2 and 3).
using GetFileFilter = int32_t (*)(const GetFileItem* item, intptr_t value2, intptr_t value3);
// Option 6: fills the entry's information text (text holds textSize bytes) and
// may replace its picture (a bitmap id or tag); context is option 7's value.
using GetFileInfo = void (*)(const GetFileItem* item, char* text, int16_t textSize, uint32_t* picture,
                             intptr_t context);

// Runs the chooser form (by tag or id) and returns 0, or 0xF001 for an unknown
// option (nothing is shown then), or -1 when the form cannot be loaded. The
// result is the closing button's tag. Volume, folder (a buffer of
// FIO_PathSize bytes) and name (a buffer of at least FIO_DirNameSize bytes)
// start the dialog and receive the choice: the folder in the volume's own
// terms (for example "/Reports/"), and the file's name. On a load form the
// name is the selected file (empty when none is selected).
Err GUI_DialogGetFileV(uint32_t form, uint32_t* result, int16_t* volume, char* folder, char* name,
                       std::span<const DlgArg> options);
template <class... A>
Err GUI_DialogGetFile(uint32_t form, uint32_t* result, int16_t* volume, char* folder, char* name,
                      const A&... options) {
    const DlgArg list[] = {DlgArg(options)..., DlgArg(0)};
    return GUI_DialogGetFileV(form, result, volume, folder, name, std::span<const DlgArg>(list, sizeof...(A) + 1));
}

// The default information text of a file's size: bytes below 10,000, then
// whole kilobytes with "k" below 10,000 k, then whole megabytes with "M".
void GUI_FileSizeText(uint32_t bytes, char* out, int16_t size);
// The free-space text: the format (the form string, "Free: %ldk/%ld%c" when
// null or empty) with the free kilobytes, the total and its unit; large
// amounts in megabytes. Byte counts are 64-bit so that disks beyond 4 GB
// show their real size.
void GUI_FreeSpaceText(const char* format, uint64_t freeBytes, uint64_t totalBytes, char* out, int16_t size);
// Width in pixels of the gauge's bar inside an area of the given width, or
// 0 for no bar.
int16_t GUI_GaugeBarWidth(int16_t areaWidth, uint64_t part, uint64_t whole);
// Whether a typed name may be used to save a file: not empty, valid for the
// volume, without a path separator and without "..".
bool GUI_SafeFileName(int16_t volume, const char* name);

// The line height of the chooser's list.
int16_t GUI_FileListLineHeight();

// What a running chooser form shows (tests and scripts); false when the form
// is not a running chooser.
struct GetFileView {
    int16_t volume;
    const char* folder;
    int32_t lines;     // the ".. (Up)" line included
    bool up;           // line 0 is ".. (Up)"
    int32_t selected;  // -1 none
    int32_t scroll;
    int16_t visible;
};
bool GUI_FileListView(const Form* form, GetFileView* out);
// One line: its name, information text, attributes (bit 0 folder) and the
// picture drawn at its left; false past the end.
bool GUI_FileListLine(const Form* form, int32_t line, const char** name, const char** info, uint32_t* attributes,
                      uint32_t* picture = nullptr);

// Ids of the framework's file-chooser resources.
namespace dlgres {
constexpr uint32_t badNameAlert = 10010;
}
