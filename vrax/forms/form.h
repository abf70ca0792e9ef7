// The form record: one loaded form of the form stack, with its objects. The
// loader fills the definition fields; the form runtime adds the run-time ones.
#pragma once
#include <cstdint>

#include "vrax/controls/control.h"
#include "vrax/support/nodes.h"
#include "vrax/support/types.h"

struct Form;

// Up to six event arguments, pointer-sized so that an object can be passed.
using EventArgs = const intptr_t*;
// A form's event handler; returns non-zero when it dealt with the event. It
// may end the form by storing a result through `result`.
using FormHandler = int16_t (*)(Tag formTag, Form* form, intptr_t userData, uint32_t* result,
                                int16_t event, EventArgs args);

// Form flags.
namespace formflag {
constexpr uint32_t modal = 0x0001;
constexpr uint32_t titled = 0x0002;
constexpr uint32_t formatted = 0x0004;  // loaded with format arguments
constexpr uint32_t relaidOut = 0x0008;  // laid out again; event 12 pending
constexpr uint32_t saveBits = 0x0010;   // keeps the screen it covers
constexpr uint32_t noFx = 0x0020;
constexpr uint32_t alertInfo = 0x10000, alertConf = 0x20000, alertWarn = 0x40000,
                   alertError = 0x80000;
}  // namespace formflag

// The seven colours of a form.
enum FormColor { fcBackground, fcTitle, fcFace, fcText, fcFrame, fcSelFill, fcSelText, fcCount };

// The undo copy of a text field, kept by the form before a destructive edit.
struct FieldUndo {
    Tag tag;           // the field's tag (0: none kept)
    Control* field;
    char* text;        // MEM block
    int16_t selStart, selLen;
};

struct Form {
    Node node;                // links in the form stack
    // Definition (filled by the loader).
    Tag resType;              // FORM or ALRT
    uint32_t resRef;          // the id or tag it was loaded by
    uint32_t checksum;
    uint16_t serial;
    uint16_t id;
    Tag tag;
    char* title;              // MEM block, or null
    int16_t titleHeight;
    uint32_t flags;           // formflag bits
    int16_t spacing;          // spacing percentage
    Rect bounds;              // window coordinates
    int16_t frameX, frameY;
    int16_t screenW, screenH, screenDepth;
    uint32_t defaultButton;   // a tag, or a button-strip index + 1; 0xFFFFFFFF none
    uint32_t cancelButton;
    uint32_t helpId;
    Tag helpTag;
    uint32_t menuId;
    Tag menuTag;
    Tag keyMapTag;
    uint32_t timerId;         // timer tag, or id + 1
    uint32_t timerInterval;   // milliseconds, 0 none
    uint32_t colors[fcCount]; // 0xRRGGBB
    NodeList objects;         // Control records in resource order
    void* layout;             // the kept form layout expression and modes
    void* module;             // the form module's globals

    // Run time.
    intptr_t userData;
    uint32_t runFlags;
    FormHandler handler;
    int32_t tickPeriod;       // milliseconds, -1 none
    uint32_t result;          // 0 while running
    uint8_t running, loaded;
    uint8_t drawPending;      // 0 none, 1 objects, 2 everything
    uint8_t caretPhase;
    uint32_t focus;           // navigation focus: tag or id, 0xFFFFFFFF none
    Tag focusField;           // tag of the text field that takes typed characters
    Tag savedFocusField;      // remembered while a form lies on top
    Tag thirdTag;             // CTL_SetFocus which 2
    Tag keyMode;              // key-mapping mode (ARRO)
    void* savedBits;          // the screen under the form
    void* surface;            // drawing surface
    uint32_t timerElapsed, timerLastTick;
    int16_t menuIndex, menuItem;  // last use of the menu bar
    int16_t editableFields;
    FieldUndo undo;
    uint8_t marker;           // set on media ejection
    uint8_t muted;            // no click sounds
    Tag outsideEvent;         // result of a tap outside a modal form (OUTS)
};

constexpr uint32_t FORM_None = 0xFFFFFFFF;
