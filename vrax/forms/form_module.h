// The form module (0xF000): its globals, start and stop, and what the form
// loader and layout take from the screen and the text engine.
#pragma once
#include "vrax/forms/form.h"
#include "vrax/support/nodes.h"
#include "vrax/support/types.h"

// Text measuring used by the automatic layout: the text engine's (TXT_GetWidth,
// TXT_GetHeight, FNT_LineHeight) unless replaced here (tests); a plain
// estimate while the text engine is not started.
struct FormTextMetrics {
    // Width in pixels of `text` up to its first line feed, in `font`.
    int16_t (*width)(const char* text, int16_t font);
    // Total height of `text` in `font` with the text flags (0x40 wraps at
    // `wrapWidth`, 0x100 tight spacing); `widest` (may be null) receives the
    // widest line.
    int16_t (*height)(const char* text, int16_t font, int16_t wrapWidth, uint32_t flags, int16_t* widest);
    // Line height of a font.
    int16_t (*lineHeight)(int16_t font);
};

constexpr uint32_t TXT_MultiLine = 0x40;
constexpr uint32_t TXT_Tight = 0x100;

struct FormGlobals {
    NodeList stack;           // the form stack, top form first
    Form* running;
    uint32_t gotoForm;
    Rect layoutParent;        // 0, 0, screen width, screen height
    int16_t marginX, marginY; // window margins (window size less client size)
    int16_t scale;            // 8.8 fixed point: 512 is 2.0
    int16_t screenDepth;
    uint16_t serial;          // next form serial number
    int16_t textSize;         // size setting used while the text engine is not started
    FormTextMetrics metrics;
    // Receives every debug line of the form module as well (tests, tracing).
    void (*debugHook)(Tag channel, const char* text);
    uint8_t quit, suspended, windowReady;
};

constexpr Err GUI_NotStarted = 0xFFFF;
constexpr Err GUI_NoSurface = 0xF080;
constexpr Err GUI_ParseError = 0xF081;
constexpr Err GUI_CacheMiss = 0xF000;

// Registers the globals of the form loader and layout: scale 512, serial 1, an
// empty stack, an 800 x 480 screen of depth 24 until the window module
// reports its size. Started after the form runtime (GUI_FormStart), it takes
// the runtime's screen and scale and becomes the loader of GUI_FormDo; loaded
// forms then live on the runtime's form stack.
Err GUI_FormsStart();
void GUI_FormsStop();
FormGlobals* GUI_FormsGlobals();

// The screen that forms are laid out for.
void GUI_FormsSetScreen(int16_t width, int16_t height, int16_t depth);
void GUI_FormsSetMetrics(const FormTextMetrics* metrics);

// Measuring through the installed metrics (or the estimates).
int16_t GUI_TextWidth(const char* text, int16_t font);
int16_t GUI_TextHeight(const char* text, int16_t font, int16_t wrapWidth, uint32_t flags, int16_t* widest);
int16_t GUI_LineHeight(int16_t font);

// The text module's size setting 2 (100 until the text engine runs).
int16_t GUI_TextSize();
// A debug line of the form module on `channel`.
void GUI_FormsDebug(Tag channel, const char* text);
