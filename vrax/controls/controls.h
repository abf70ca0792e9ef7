// Controls: lookup, state, texts, focus, scrolling, commands and drawing of
// the objects of a form.
#pragma once
#include <cstdint>

#include "vrax/controls/control.h"
#include "vrax/forms/form.h"

namespace ctlerr {
constexpr Err nullControl = 0xF082;
}

// Control lookup: first the controls that the layout did not leave out, then all.
Control* CTL_Find(Form* form, uint32_t tagOrId);
void CTL_GetBounds(const Control* c, Rect* out);
uint32_t CTL_GetFlags(const Control* c);
int16_t CTL_GetCount(const Control* c);
// The text or item at index; "" for a null control, a bad index or a missing text.
const char* CTL_GetItemText(const Control* c, int16_t index);
int16_t CTL_GetValue(const Control* c);
Err CTL_SetValue(Control* c, int16_t value);
int16_t CTL_GetItemCheck(const Control* c, int16_t index);
void CTL_SetItemCheck(Control* c, int16_t index, int16_t value);
Err CTL_SetText(Control* c, int16_t index, const char* text);
void CTL_Show(Control* c, bool forceRedraw);
int16_t CTL_Hide(Control* c);
// which 0: navigation focus, 1: focused text field, 2: a third tag kept by the form.
void CTL_SetFocus(Form* form, int16_t which, Tag tag);
int16_t CTL_Draw(Control* c);
void CTL_Erase(Control* c);
uint32_t CTL_UiColor(const Form* form, int16_t index);
// Units: 1 pages, 5 to an end, 2-4 drag-bar value, maximum and page; others rows.
int16_t CTL_Scroll(Control* c, int16_t unit, int32_t amount, bool relative);

// CTL_Command codes.
namespace ctlcmd {
constexpr int16_t popup = 0, cut = 1, copy = 2, paste = 3, selectAll = 4, undo = 5,
                  showSelection = 8, selectionIntoView = 9, setFont = 10, getSelection = 11,
                  setSelection = 12, insert = 13, deleteSelection = 14, setStyle = 15,
                  setColor = 16, getColor = 17, setDate = 18, getDate = 19, setTime = 20,
                  getTime = 21, sort = 22, setUser = 23, getUser = 24, sortRange = 25,
                  sortWith = 26, keepUndo = 27, setAction = 28, getFont = 29;
}
// A null control means the focused text field of the top form. Arguments are
// pointer-sized so that texts, out pointers and functions can be passed.
int32_t CTL_Command(Control* c, int16_t command, intptr_t a1 = 0, intptr_t a2 = 0,
                    intptr_t a3 = 0, intptr_t a4 = 0);
// Comparison for command 26.
using CtlCompare = int (*)(const char* a, const char* b, void* context);

// The controls of a form in list order.
Control* CTL_First(const Form* form);
Control* CTL_Next(const Control* c);
bool CTL_IsVisible(const Control* c);  // neither hidden nor left out by the layout
