// The form runtime: the form module, the form stack, running and closing
// forms, the event loop over the main window's messages, pen and key
// handling, drawing and redrawing, timers and the menu bar.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "vrax/forms/form.h"

namespace formerr {
constexpr Err notStarted = 0xFFFF;
constexpr Err noSurface = 0xF080;
}  // namespace formerr

// Results.
constexpr uint32_t FORM_Stop = TAG("STOP");
constexpr uint32_t FORM_Error = TAG("ERR!");

// Event codes.
namespace formevt {
constexpr int16_t tick = 0, open = 2, drawn = 3, closing = 4, penDown = 5, penUp = 6, penMove = 7,
                  select = 8, key = 9, menu = 10, relaid = 12, drag = 13, focusMove = 14,
                  focusNone = 15, drawAfter = 16, drawBefore = 17, wheel = 18, doubleTap = 19;
}

// Run parameters: (code, value) pairs.
namespace formparam {
constexpr int32_t flags = 1, handler = 2, userData = 3, tick = 4;
}
struct FormParam {
    int32_t code;
    intptr_t value;
    FormParam(int32_t c, intptr_t v) : code(c), value(v) {}
    FormParam(int32_t c, FormHandler h) : code(c), value(reinterpret_cast<intptr_t>(h)) {}
};
using FormParams = std::initializer_list<FormParam>;

// Run-time state of the form module (its own globals block, 0xF010).
struct FormRunGlobals {
    NodeList stack;            // first node: the top form
    Form* running;             // the form being run
    uint32_t gotoNext;         // form to run next (GUI_FormGoto), 0 none
    Rect parent;               // layout parent: 0, 0, screen width, height
    int16_t marginW, marginH;  // window size less client size
    int16_t scale;             // 8.8 fixed point (512)
    Tag prevKind;              // layout: previous object kind, bounds and frame
    Rect prevBounds;
    int16_t prevFrameX, prevFrameY;
    uint16_t serial;           // next form serial number
    uint8_t quit, suspended, ready, screenChanged;
    uint8_t penDown;
    int16_t penX, penY;        // relative to the top form; -1 when up
    uint32_t caretSecond;
    uint16_t shiftBits, controlBits;  // left (1) and right (2) keys held
    uint8_t capsUsed, capsHeld;
    uint8_t altAlone;          // Alt is down and no other key was pressed with it
    uint8_t keyTrace;
    int16_t heldKeys;
    uint8_t tracking;          // a control follows the pen
    uint16_t tapSerial;        // serial of the form the last press went to
    Rect windowPos;            // the main window's saved position and size
    uint32_t redraws;          // counts GUI_FormRedrawAll, so that what is drawn over the forms can follow
    int16_t minW, minH;        // smallest window at 100 % (GUI_SetMinimumWindow); 0: none
    Err (*load)(Form** out, uint32_t idOrTag);  // the form loader used by GUI_FormDo
};

Err GUI_FormStart();
Err GUI_FormStop();
FormRunGlobals* GUI_FormRunGlobals();

// Loading support for the form loader: a zero-filled form record whose node
// destroys it with its objects, and the step that puts it on the form stack
// (the previous top form gives up its text focus). The object destructor frees
// a control's texts and state.
Err GUI_FormNew(Form** out);
void GUI_FormPush(Form* form);
Err GUI_FormDestroyObject(Node* node, uint32_t arg);
// Prepares a loaded form's objects for running (edit state, check values,
// editable-field count) and marks it for a full draw.
void GUI_FormInitObjects(Form* form);

uint32_t GUI_FormDo(uint32_t idOrTag, FormParams params = {});
uint32_t GUI_FormRun(Form* form, FormParams params = {});
void GUI_FormClose(Form** form);
Err GUI_FormGoto(uint32_t idOrTag);
// -1 the first running form, 0 the top form, otherwise by id or tag.
Form* GUI_FormGetForm(int32_t value);
uint32_t GUI_FormGetTopTag();
int16_t GUI_FormHandleEvent(Form* form, uint32_t* result, uint32_t key, bool enterFlag, bool handlerFlag);
void GUI_FormRedrawAll();
void GUI_FormResizeAll();

// Display scale, in percent (100: the design's size; see GFX_SetDisplayScale).
// Setting it scales the whole framework: text, the forms' scale factor, lines,
// the window's size (in the same proportion, so that it keeps showing as much)
// and its minimum size; the open forms are laid out again and redrawn.
void GUI_SetDisplayScale(int16_t percent);
// The scale the desktop asks for (the host's hint, HOST_DisplayScaleHint),
// lowered in quarters while the smallest window (GUI_SetMinimumWindow) would
// not fit on the display (HOST_DisplayUsableSize).
int16_t GUI_DisplayScaleAuto();
// The smallest window, in 100 % units, below which forms would overlap: given
// to the window system times the display scale, and kept when the scale changes.
void GUI_SetMinimumWindow(int16_t width, int16_t height);
void GUI_FormDraw(Form* form, bool complete);
void GUI_FormDrawTitle(Form* form, const char* title);
void GUI_FormDrawTimerBar(Form* form);
void GUI_FormPenDown(Form* form, int16_t x, int16_t y);
void GUI_FormObjectCommand(Form* form, Control* c);
// Activates an object as its key would: the click, the object's own change
// (a push button, check box or check list row), event select, then its command.
void GUI_FormActivate(Form* form, Control* c);
// Sends an event to the form's handler.
int16_t GUI_FormSendEvent(Form* form, int16_t event, intptr_t a0 = 0, intptr_t a1 = 0, intptr_t a2 = 0,
                          intptr_t a3 = 0, intptr_t a4 = 0, intptr_t a5 = 0);
// Dispatches waiting window messages, first waiting up to waitMs for one.
void GUI_FormDispatch(uint32_t waitMs);

// The mouse wheel at a point of the form (relative to it), in notches,
// positive towards the user (down). The handler hears it first (event wheel:
// tag and control under the point or 0, notches, x, y); otherwise the list,
// check list, table or multi-line field under the point scrolls by
// GUI_WheelRows rows a notch, whether or not it has the focus. True when
// something took it.
constexpr int GUI_WheelRows = 3;
bool GUI_FormWheel(Form* form, int16_t x, int16_t y, int notches);
// The control the wheel scrolls at a point (null for none).
Control* GUI_FormWheelTarget(Form* form, int16_t x, int16_t y);
// A double click at a point of the form, after the first click was handled
// as a tap: on a row of a list or check list it does what the form's default
// button does with that row (the handler hears it first: event doubleTap
// with the list's tag, the list and the row; a check list's row is checked).
// True when something took it.
bool GUI_FormDoubleTap(Form* form, int16_t x, int16_t y);

// Keyboard: focus navigation from an object with a navigation key.
Control* GUI_FormNeighbour(Form* form, uint32_t key, Control* from);
// Resolves a neighbour value (a tag, id or AUTO) in a direction:
// 0 forwards, 1 backwards, 2 up, 3 down.
Control* GUI_FormResolveNeighbour(Form* form, uint32_t value, Control* from, int direction);

// Key tracing (a debug aid): while on, every key down, key up and character
// message is written to the debug channel scrn, with a short pause after each.
void GUI_FormKeyTrace(bool on);

// Window position file: "%hd %hd %hd %hd" (left, top, width, height); false
// for text that does not hold four numbers or a position to be ignored.
bool GUI_ParseWindowPrefs(const char* text, int32_t length, Rect* out);

// The MITM tag of a menu item id (the id itself when the table has none).
Tag GUI_MenuItemTag(int16_t id);
// Menu bar: interactive display (character 0) or a Control-key shortcut.
int16_t GUI_MenuDo(Form* form, char character, uint32_t modifiers);
