// Form layout: layout expressions, automatic placement, the collision test,
// the fitting search and the form cache file.
#pragma once
#include "vrax/forms/form.h"
#include "vrax/support/types.h"

// Bits of a layout mode word (one per coordinate: x, y, width, height).
namespace laymode {
constexpr uint32_t right = 0x01;   // x names the right edge
constexpr uint32_t bottom = 0x02;  // y names the bottom edge
constexpr uint32_t centre = 0x04;  // x names the horizontal centre
constexpr uint32_t middle = 0x08;  // y names the vertical centre
constexpr uint32_t automatic = 0x10;
constexpr uint32_t aMin = 0x20;    // size class 0
constexpr uint32_t aMax = 0x40;    // size class 125
constexpr uint32_t aStd = 0x80;    // size class 100
}  // namespace laymode

// The layout expression kept with a form or an object for re-layout, with the
// modes it gave. An object without a `Rect` keeps no words and its default modes.
struct LayoutKeep {
    uint32_t modes[4];
    uint8_t hidByLayout;   // the expression hid the object (flag 0x8 is ours)
    uint16_t length;       // bytes of expression words, which follow the record
    const uint8_t* words() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    uint8_t* words() { return reinterpret_cast<uint8_t*>(this + 1); }
};

// Evaluates the expression at *pos (big-endian words up to `end`); *pos ends at
// the first word not consumed. Out-parameters may be null. Returns true when
// the expression hides the object.
bool GUI_LayoutEval(Form* form, int16_t* x, int16_t* y, int16_t* w, int16_t* h, uint32_t modes[4],
                    const uint8_t** pos, const uint8_t* end, const Rect* parent, const Rect* prev,
                    int16_t spacing, bool scaling);

// Applies the automatic rules to `b`, which holds the evaluated values.
void GUI_LayoutPlace(Form* form, Tag kind, Tag prevKind, Rect* b, const Rect* prev, const Rect* parent,
                     int16_t fx, int16_t fy, int16_t qfx, int16_t qfy, int16_t px, int16_t py,
                     uint32_t modes[4], char* const* texts, int16_t count, int16_t font, int16_t spacing);

// Number of collisions (1 at the first with `stopAtFirst`).
int16_t GUI_FormCheckLayout(Form* form, bool stopAtFirst);
Err GUI_FormRelayout(Form* form, int16_t spacing, int16_t width, int16_t height);
void GUI_FormFit(Form* form);

Err GUI_FormCacheFind(uint32_t ref, Tag type, uint32_t checksum, int16_t screenW, int16_t screenH,
                      int16_t* spacing, int16_t* width, int16_t* height);
Err GUI_FormCacheStore(uint32_t ref, Tag type, uint32_t checksum, int16_t screenW, int16_t screenH,
                       int16_t spacing, int16_t width, int16_t height);
// "Cached_Forms_Data_Brsq_100.dat" with the current text size.
void GUI_FormCacheName(char* name, int16_t size);

// Used by the loader and by re-layout.
int16_t GUI_Scaled(int32_t n);       // n x scale / 256
int16_t GUI_FormPadding(const Form* form, int16_t spacing);
Err GUI_KeepExpression(void** keep, const uint8_t* words, uint16_t length, const uint8_t* extra,
                       uint16_t extraLength, const uint32_t defaultModes[4]);
void GUI_FreeKeep(void** keep);

// The previous object while a form is laid out.
struct LayoutPrev {
    Tag kind;
    Rect bounds;
    int16_t fx, fy;
};
// The title bar's height at the current scale: 12 scaled for a modal form, 15
// otherwise, at least the line height of font 1 + 2.
int16_t GUI_TitleHeight(const Form* form);
LayoutPrev GUI_TitlePrevious(const Form* form);
// Evaluates an object's kept expression (unless its bounds are fixed).
void GUI_EvalObject(Form* form, Control* c, const LayoutPrev& prev, int16_t spacing);
// Places an object and makes it the previous one unless excluded.
void GUI_PlaceObject(Form* form, Control* c, LayoutPrev& prev, int16_t spacing);
// Resolves the form's own bounds (at `FBeg` and in re-layout).
void GUI_PlaceForm(Form* form, int16_t spacing, int16_t width, int16_t height);
