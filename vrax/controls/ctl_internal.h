// Shared by the controls and the form runtime; not for application code.
#pragma once
#include <cstdint>

#include "vrax/controls/controls.h"

// Text measuring and the click sound, through the text engine and sound module.
int16_t CtlLineHeight(int16_t font);
int16_t CtlTextWidth(int16_t font, const char* text, int32_t length);
void CtlClick(const Form* form, const Control* control);
// The form module's scale factor (256 = 1x).
int16_t CtlScale();

// Whether value names the control (by tag or id).
inline bool CtlNamed(const Control* c, uint32_t value) {
    return c && value != 0 && value != 0xFFFFFFFF && (c->tag == value || c->id == value);
}
inline uint32_t CtlName(const Control* c) { return c->tag ? c->tag : c->id; }

// Text storage (MEM blocks).
char* CtlDup(const char* text, int32_t length);
void CtlFree(char** text);

// Sends an event to the form's handler; returns its answer (0 without one).
int16_t CtlNotify(Form* form, int16_t event, intptr_t a0 = 0, intptr_t a1 = 0, intptr_t a2 = 0,
                  intptr_t a3 = 0, intptr_t a4 = 0, intptr_t a5 = 0);
// Notification 8 for a control, with pen x, y and value.
int16_t CtlNotifySelect(Control* c, int16_t x, int16_t y, int16_t value);
void CtlRedraw(Control* c);
// Paints the background over the focus rings a control draws outside its
// bounds (text fields, hot spots without text, pop-up triggers, check
// boxes), for when it loses the focus:
// its own redraw covers only its bounds.
void CtlEraseOuterRings(Control* c);

// Text fields.
void FLD_Init(Control* c);
const char* FLD_Text(const Control* c);
int16_t FLD_Length(const Control* c);
bool FLD_IsEditable(const Control* c);
// Replaces the range with the text; the selection becomes a caret after it.
Err FLD_Replace(Control* c, int16_t start, int16_t length, const char* text, int16_t textLength);
void FLD_SetSelection(Control* c, int16_t start, int16_t end);
void FLD_KeepUndo(Control* c);
void FLD_Undo(Form* form);
void FLD_ForgetUndo(Form* form, const Control* c);
bool FLD_Copy(Control* c);
bool FLD_Cut(Control* c);
bool FLD_Paste(Control* c);
// The key handling of a focused editable field; true when the key was used.
// Besides the caret keys and characters it takes the control characters that
// Control with A, C, X and V type (fldkey): select all, copy, cut, paste.
// Home and End arrive as the commands fldkey::home and fldkey::end when a
// field or list may take them (the caret to its line's start or end).
namespace fldkey {
constexpr uint32_t selectAll = 1, copy = 3, paste = 22, cut = 24;
constexpr Tag home = TAG("HOME"), end = TAG("END ");
}
bool FLD_HandleKey(Control* c, uint32_t key, uint32_t heldKeys);
// Character offset under a point relative to the field.
int16_t FLD_OffsetAt(const Control* c, int16_t x, int16_t y);
// Visual lines of a field: offsets of line starts (wrapped at the width).
int16_t FLD_LineStarts(const Control* c, int16_t* starts, int16_t max);
void FLD_ScrollToCaret(Control* c);

// Lists.
int16_t LST_Rows(const Control* c);
int16_t LST_LineHeight(const Control* c);
int16_t LST_Popup(Control* c);
void LST_ShowSelection(Control* c);
void LST_SelectionIntoView(Control* c);
// Pop-up list key reaction: the new selection, -2 to accept, -3 to cancel.
int16_t LST_PopupKey(Control* c, uint32_t key);

// Tables: the members (objects whose Tbtg names the table) that fit in the
// table are shown; scrolling moves them all by whole rows.
void TBL_Init(Control* table);
// The table a member belongs to, or null.
Control* TBL_Of(Control* member);
// Units as CTL_Scroll: 1 pages, 5 to an end, otherwise rows; -1 when nothing moved.
int16_t TBL_Scroll(Control* table, int16_t unit, int32_t amount, bool relative);
// Scrolls the member's table row by row until the member shows; false when it cannot.
bool TBL_Reveal(Control* member);

// Pen tracking of a control hit by a pen-down (point relative to the form).
void CTL_PenTrack(Control* c, int16_t x, int16_t y);
// Drag-bar geometry along its track: track length, thumb position and length.
struct DragGeometry {
    int16_t track, thumbPos, thumbLen;
};
DragGeometry CtlDragGeometry(Control* c);

struct Surface;
// Draws text at (x, y) relative to the surface's draw window in the colour;
// back < 0 draws transparently.
void CtlDrawText(Surface* s, int16_t font, int16_t x, int16_t y, const char* text, int32_t length,
                 uint32_t color, int32_t back);
// The same within `width` pixels: text that does not fit ends in "...".
void CtlDrawTextFit(Surface* s, int16_t font, int16_t x, int16_t y, int16_t width, const char* text,
                    int32_t length, uint32_t color, int32_t back);

// Rounded rectangles and system sounds through the graphics module.
Err CtlFillRound(Surface* s, const struct DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h,
                 int16_t radius, int32_t color, uint32_t options);
Err CtlFrameRound(Surface* s, const struct DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h,
                  int16_t radius, int32_t color, uint32_t options);
void CtlSound(int16_t sound, uint32_t reserved);
