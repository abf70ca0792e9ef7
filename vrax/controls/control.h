// The control record: one object of a form's object list. The form loader
// creates and fills it from the form definition; the controls module draws it
// and runs its behaviour.
#pragma once
#include <cstdint>

#include "vrax/support/nodes.h"
#include "vrax/support/types.h"

struct Form;  // the form record (vrax/forms)

// Control kinds.
namespace ctlkind {
constexpr Tag labl = TAG("LABL"), mess = TAG("MESS"), butn = TAG("BUTN"), btns = TAG("BTNS"),
              push = TAG("PUSH"), chek = TAG("CHEK"), ptrg = TAG("PTRG"), strg = TAG("STRG"),
              hots = TAG("HOTS"), feld = TAG("FELD"), list = TAG("LIST"), clst = TAG("CLST"),
              vdrg = TAG("VDRG"), hdrg = TAG("HDRG"), fbmp = TAG("FBMP"), back = TAG("BACK"),
              tabl = TAG("TABL"), fstr = TAG("FSTR"), graf = TAG("GRAF"), rept = TAG("REPT");
}

// Control flag bits (the object flag words of the form definition set most).
namespace ctlflag {
constexpr uint32_t overlap = 0x00000001;
constexpr uint32_t textChangedHidden = 0x00000002;
constexpr uint32_t hidden = 0x00000004;       // not usable / CTL_Hide
constexpr uint32_t layoutHidden = 0x00000008;  // left out by the layout
constexpr uint32_t noFrame = 0x00000010;
constexpr uint32_t blackFrame = 0x00000020;
constexpr uint32_t upPressed = 0x00000040;     // list arrow / drag thumb; left anchored
constexpr uint32_t downPressed = 0x00000080;   // list arrow / drag page; right anchored
constexpr uint32_t rightAnchored = 0x00000080;
constexpr uint32_t ellipsis = 0x00000100;
constexpr uint32_t fixedWidth = 0x00000400;
constexpr uint32_t multiLine = 0x00000800;
constexpr uint32_t readOnly = 0x00001000;
constexpr uint32_t numeric = 0x00002000;
constexpr uint32_t underlined = 0x00004000;
constexpr uint32_t scrollBar = 0x00008000;
constexpr uint32_t checkColumn = 0x00010000;   // Bsel
constexpr uint32_t selectAll = 0x00020000;     // SAll / GSek
constexpr uint32_t selected = 0x00040000;      // Slct
constexpr uint32_t noTap = 0x00080000;         // NTap / Shft
constexpr uint32_t rounded = 0x00100000;
constexpr uint32_t silent = 0x00200000;
constexpr uint32_t noPressDraw = 0x00400000;
constexpr uint32_t masked = 0x00800000;
constexpr uint32_t userDraw = 0x01000000;
constexpr uint32_t popped = 0x02000000;      // runtime: a pop-up list open, bounds in window coordinates
constexpr uint32_t fixedBounds = 0x40000000;
constexpr uint32_t noPrevious = 0x80000000;
}  // namespace ctlflag

// Edit state of a text field.
struct FieldEdit {
    int16_t selStart;      // selection start
    int16_t selLen;        // 0: an insertion caret
    int16_t penX, penY;    // pen point of the last tap
    int16_t anchor;        // selection anchor while the pen drags
    uint8_t tracking;
    int16_t firstVisible;  // offset of the first visible character
    int16_t changedFirst, changedLast;  // changed since the last draw (-1: none)
    int16_t lastEditPos;   // position after the last edit (-1: none)
};

// All fields start zero (the record is a zero-filled node).
struct Control {
    Node node;             // links in the form's object list
    Form* form;            // owning form
    Tag tag;
    uint32_t flags;        // ctlflag bits
    Rect bounds;           // relative to the form
    uint16_t id;           // numeric id (lookup key)
    uint16_t defaultId;    // 9000 + position in the form
    FieldEdit* edit;       // text fields
    void* backImage;       // BACK: the saved image surface
    int16_t value;         // pressed / checked / selected item / drag position
    int16_t* checks;       // CLST: one check value per item (MEM block)
    Tag tabL, tabU, tabR, tabD;  // focus neighbours: a tag, AUTO, or 0
    char** texts;          // MEM block of MEM-allocated NUL-terminated texts
    int16_t textCount;
    char mnemonic;         // lower case, 0 for none
    int8_t mnemonicPos;    // -1 for none
    Tag kind;
    int16_t font;
    uint8_t drawn;
    Tag action;            // command (Goto, Popu, Rtrn, Lstg, KDwn, ...)
    uint32_t actionParam;  // its operand
    uint32_t bitmap;       // bitmap id or tag, 0 for none
    int32_t limit;         // Grup / Maxc / DMax
    int32_t limit2;        // DNob
    uint32_t word;         // list top item; custom colour (bit 31); picker date or time
    int16_t pageSize, thumbPos, thumbLen;  // drag bars
    Tag tableTag;          // Tbtg
    int16_t frameX, frameY;  // spacing margin kept free around the object
    void* user;            // kept for the application
    void* layout;          // the kept layout expression and modes (form layout)
};
