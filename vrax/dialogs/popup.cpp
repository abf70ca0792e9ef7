// Alerts, tips, forms bound to program variables and the text viewer.
#include <algorithm>
#include <cstring>

#include "vrax/controls/ctl_internal.h"
#include "vrax/debug/debug.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/form_loader.h"
#include "vrax/forms/layout.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/resources/resources.h"
#include "vrax/support/decimal.h"
#include "vrax/support/memory.h"
#include "vrax/support/modules.h"

namespace {

// Loads forms through a replaceable loader, fills their controls from caller variables named in a
// flat list of codes and operands, runs them and copies the controls back. Walk goes through that
// list twice: before the run to load the controls and pick up the run options, and after it to
// write back, unless the form ended with CANC or the list was malformed. Loading goes through
// GUI_DialogLoad and running through GUI_DialogRun, so a loader or observer in the module globals
// reaches alerts, tips and the text viewer alike. The form runtime must be started first, or
// loading fails.
constexpr uint16_t kDialogModule = 0xF011;  // beside the form runtime (0xF010)

// Registered while at least one of the two is set. A null loader means ArchiveLoad, a null
// observer that the caller's handler runs unwrapped.
struct DialogGlobals {
    DlgLoader loader;
    DlgObserver observer;
};

// Runs a dialog through the observer: it sees the form once it is drawn.
struct Observed {
    FormHandler handler;
    intptr_t userData;
    DlgObserver observer;
    bool seen;
};

int16_t ObservingHandler(Tag tag, Form* f, intptr_t user, uint32_t* result, int16_t event, EventArgs args) {
    // GUI_DialogRun passes its local Observed here in place of the caller's user data, so the
    // pointer is good only until GUI_FormRun returns.
    Observed* o = reinterpret_cast<Observed*>(user);
    // seen goes up before the observer is called, so a draw caused by the observer itself does not
    // call it again.
    if (event == formevt::drawn && !o->seen) {
        o->seen = true;
        o->observer(f);
    }
    return o->handler ? o->handler(tag, f, o->userData, result, event, args) : 0;
}

// The form loader: forms and alerts from the resource archive.
Err ArchiveLoad(Form** out, uint32_t v, Tag type) { return GUI_FormLoad(out, v, 0, type); }

bool IsTextKind(const Control* c) { return c->kind == ctlkind::feld; }

const char* ControlText(const Control* c) { return IsTextKind(c) ? FLD_Text(c) : CTL_GetItemText(c, 0); }

// Width of a binding variable by the code's last digit: 4, 2 or 1 bytes.
int Width(int32_t code, int32_t first) { return 1 << (2 - (code - first)); }

// Two and four bytes read signed, one byte unsigned: 0xFFFF gives -1, 0xFF gives 255. Bindings
// that compare or test bits therefore mask the result.
int32_t ReadVar(intptr_t var, int width) {
    switch (width) {
    case 4: return *reinterpret_cast<int32_t*>(var);
    case 2: return *reinterpret_cast<int16_t*>(var);
    default: return *reinterpret_cast<uint8_t*>(var);
    }
}
// Keeps the low bytes only: 300 written to a one-byte variable leaves 44.
void WriteVar(intptr_t var, int width, int32_t value) {
    switch (width) {
    case 4: *reinterpret_cast<int32_t*>(var) = value; break;
    case 2: *reinterpret_cast<int16_t*>(var) = int16_t(value); break;
    default: *reinterpret_cast<uint8_t*>(var) = uint8_t(value); break;
    }
}
// Four bytes are a case of their own because shifting a 32-bit value by 32 is undefined.
uint32_t Mask(int width) { return width == 4 ? 0xFFFFFFFFu : (1u << (width * 8)) - 1; }

// Operand count of a binding code; -1 for a code that is not known.
int Operands(int32_t code) {
    // The count leaves out the code itself. Walk steps by it and Bind reads that many operands, so
    // a new code needs a case in both; a wrong count makes Walk take an operand for the next code.
    switch (code) {
    case 60: case 61: case 62: case 63: return 1;
    case 1: case 2: case 3: case 4: case 51: case 52: case 53: case 54: case 55: case 56: case 57:
    case 68: case 69: case 70: case 71: case 72: case 73: case 74: case 75: case 76: case 200: return 2;
    case 5: case 6: case 7: case 11: case 12: case 13: case 21: case 22: case 23: case 31: case 32: case 33:
        return 3;
    case 41: case 42: case 43: return 4;
    default: return -1;
    }
}

void SetNumberText(Control* c, int32_t n) {
    char text[16];
    STR_Format(text, "%ld", n);
    CTL_SetText(c, 0, text);
}

// One entry before the run (before) or after it.
void Bind(Form* f, int32_t code, const intptr_t* op, bool before) {
    if (code >= 60 && code <= 63) return;
    // The first operand is the control's tag in each code handled below. An entry whose control is
    // not on the form is skipped, and the rest of the list still applies.
    Control* c = CTL_Find(f, uint32_t(op[0]));
    if (!c) return;
    intptr_t var = op[1];
    switch (code) {
    case 1: case 2: case 3: {
        if (!var) return;
        int w = code == 1 ? 4 : code == 2 ? 2 : 1;
        if (before) CTL_SetValue(c, int16_t(ReadVar(var, w)));
        else WriteVar(var, w, CTL_GetValue(c));
        return;
    }
    case 4:
        // A constant start value: there is no variable behind it, so nothing is written back.
        if (before) CTL_SetValue(c, int16_t(var));
        return;
    case 5: case 6: case 7: {
        // The second operand is a control here, the one that shows the chosen item's text, so the
        // variable comes third. For code 6 Width gives 1 << (2 - 1) = 2 bytes.
        intptr_t v = op[2];
        if (!v) return;
        int w = Width(code, 5);
        if (before) {
            int16_t sel = int16_t(ReadVar(v, w));
            CTL_SetValue(c, sel);
            if (Control* trigger = CTL_Find(f, uint32_t(op[1])))
                CTL_SetText(trigger, 0, CTL_GetItemText(c, sel));
        } else {
            WriteVar(v, w, CTL_GetValue(c));
        }
        return;
    }
    case 11: case 12: case 13: {
        if (!var) return;
        int w = Width(code, 11);
        // Several entries can share one variable, each with its own constant: after the run only a
        // control that is on writes, so those that are off do not overwrite the choice.
        int32_t constant = int32_t(op[2]);
        int32_t cur = ReadVar(var, w);
        // Both sides are cut to the variable's width, so a two-byte 0xFFFF, read as -1, matches
        // the constant 65535.
        if (before) CTL_SetValue(c, (uint32_t(cur) & Mask(w)) == (uint32_t(constant) & Mask(w)) ? 1 : 0);
        else if (CTL_GetValue(c) != 0) WriteVar(var, w, constant);
        return;
    }
    case 21: case 22: case 23: case 31: case 32: case 33: {
        if (!var) return;
        // Codes 21 to 23 are on when a mask bit is set, 31 to 33 when none is. Code 32 with mask 4
        // and value 5 starts off; switched on, it clears the bit and stores 1.
        bool setMeansOn = code < 30;
        int w = Width(code, setMeansOn ? 21 : 31);
        uint32_t mask = uint32_t(op[2]) & Mask(w);
        uint32_t cur = uint32_t(ReadVar(var, w));
        if (before) {
            bool any = (cur & mask) != 0;
            CTL_SetValue(c, (any == setMeansOn) ? 1 : 0);
        } else {
            bool on = CTL_GetValue(c) != 0;
            cur = (on == setMeansOn) ? (cur | mask) : (cur & ~mask);
            WriteVar(var, w, int32_t(cur));
        }
        return;
    }
    case 41: case 42: case 43: {
        if (!var) return;
        int w = Width(code, 41);
        int shift = int(op[2]), bits = int(op[3]);
        // A field that starts outside the variable is ignored, and one that runs past its end is
        // cut. Code 42 with shift 12 and 8 bits keeps 4 bits: 0xA123 shows 10, and a control value
        // of 3 stores 0x3123.
        if (shift < 0 || bits <= 0 || shift >= w * 8) return;
        if (bits > w * 8 - shift) bits = w * 8 - shift;
        uint32_t field = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        uint32_t cur = uint32_t(ReadVar(var, w));
        if (before) {
            CTL_SetValue(c, int16_t((cur >> shift) & field));
        } else {
            // Cut to the field first, so a larger value loses its high bits instead of changing
            // the neighbouring ones.
            uint32_t v = uint32_t(uint16_t(CTL_GetValue(c))) & field;
            cur = (cur & ~(field << shift)) | (v << shift);
            WriteVar(var, w, int32_t(cur));
        }
        return;
    }
    case 51: {
        char* buffer = reinterpret_cast<char*>(var);
        if (!buffer) return;
        if (before) {
            CTL_SetText(c, 0, buffer);
        } else {
            // The caller's buffer holds the field's maximum length (255
            // characters for a field without one).
            int16_t room = int16_t(c->limit > 0 && c->limit < 32767 ? c->limit : 255);
            // The largest limit taken is 32766, so room + 1 still fits in 16 bits.
            STR_CopyN(buffer, ControlText(c), int16_t(room + 1));
        }
        return;
    }
    case 52:
        if (before && var) CTL_SetText(c, 0, reinterpret_cast<const char*>(var));
        return;
    case 53: case 54: case 55: {
        if (!var) return;
        int w = Width(code, 53);
        if (before) SetNumberText(c, ReadVar(var, w));
        else WriteVar(var, w, STR_ToLong(ControlText(c)));
        return;
    }
    case 56:
        // Shows the operand itself, so there is nothing to write back.
        if (before) SetNumberText(c, int32_t(var));
        return;
    case 57: {
        Decimal* d = reinterpret_cast<Decimal*>(var);
        if (!d) return;
        if (before) {
            char text[21];
            if (DEC_ToText(d, text, sizeof text) == 0) CTL_SetText(c, 0, text);
        } else {
            Decimal parsed{};
            DEC_FromText(&parsed, ControlText(c));
            *d = parsed;
        }
        return;
    }
    case 68: case 69: case 70: {
        if (!var) return;
        int w = Width(code, 68);
        // Item i belongs to bit i. Starting from the current value keeps the bits above the last
        // item: with three items, 0x85 ticks items 0 and 2, and the 0x80 bit survives the write.
        uint32_t cur = uint32_t(ReadVar(var, w));
        int16_t n = CTL_GetCount(c);
        for (int16_t i = 0; i < n && i < w * 8; ++i) {
            if (before) CTL_SetItemCheck(c, i, int16_t((cur >> i) & 1));
            else cur = CTL_GetItemCheck(c, i) ? (cur | (1u << i)) : (cur & ~(1u << i));
        }
        if (!before) WriteVar(var, w, int32_t(cur));
        return;
    }
    case 71: case 72: case 73: {
        if (!var) return;
        int w = Width(code, 71);
        int16_t n = CTL_GetCount(c);
        for (int16_t i = 0; i < n; ++i) {
            // One variable per item, w bytes apart: with code 72, item 3 is at var + 6. The array
            // needs as many elements as the control has items.
            intptr_t item = var + intptr_t(i) * w;
            if (before) CTL_SetItemCheck(c, i, int16_t(ReadVar(item, w) != 0));
            else WriteVar(item, w, CTL_GetItemCheck(c, i) ? 1 : 0);
        }
        return;
    }
    case 74: case 75: case 76: {
        if (!var) return;
        // The reading command is taken to be the number after the setting one, so each pair has to
        // stay adjacent in ctlcmd.
        int16_t set = code == 74 ? ctlcmd::setColor : code == 75 ? ctlcmd::setDate : ctlcmd::setTime;
        if (before) CTL_Command(c, set, ReadVar(var, 4));
        else WriteVar(var, 4, CTL_Command(c, int16_t(set + 1)));
        return;
    }
    case 200:
        if (!before) return;
        if (var) CTL_Show(c, false);
        else CTL_Hide(c);
        return;
    default: return;
    }
}

// Walks the list; returns the number of entries that may be written back
// (the whole list, or none when an unknown code stops the walk).
bool Walk(Form* f, std::span<const DlgArg> list, bool before, intptr_t runOptions[4]) {
    // Gives true when the list runs to a zero code or to its end, false at an unknown code or one
    // whose operands are cut off. Entries before the bad one have been applied by then.
    size_t i = 0;
    while (i < list.size()) {
        int32_t code = int32_t(list[i].value());
        if (code == 0) return true;
        int n = Operands(code);
        if (n < 0 || i + 1 + size_t(n) > list.size()) {
            if (before) DBG_Print(TAG("REPO"), 0, 0, 0, "GUI_DialogPopup: Bad parameters (non-longword aligned tag?)");
            return false;
        }
        intptr_t op[4] = {};
        for (int k = 0; k < n; ++k) op[k] = list[i + 1 + size_t(k)].value();
        // Code 60 fills slot 0 and code 63 slot 3; the pass after the run gives null and steps
        // over them.
        if (code >= 60 && code <= 63) {
            if (runOptions) runOptions[code - 60] = op[0];
        } else {
            Bind(f, code, op, before);
        }
        i += 1 + size_t(n);
    }
    return true;
}

}  // namespace

// Replaces the first text of each mess control with its formatted version. A control whose text
// cannot be measured or allocated keeps the unformatted one.
void GUI_AlertFormatMessages(Form* f, std::span<const StrArg> args) {
    if (!f) return;
    f->flags |= formflag::formatted;
    for (Control* c = CTL_First(f); c; c = CTL_Next(c)) {
        if (c->kind != ctlkind::mess || c->textCount < 1 || !c->texts || !c->texts[0]) continue;
        // This call only measures; the second one writes. The format is freed after that, because
        // the new text is made from it.
        int16_t length = STR_VPrintf(nullptr, 32000, c->texts[0], args);
        if (length < 0) continue;
        void* p = nullptr;
        if (MEM_Alloc(&p, uint32_t(length) + 1, 0, MEM_Clear, 0, __FILE__, __LINE__)) continue;
        char* text = static_cast<char*>(p);
        STR_VPrintf(text, length, c->texts[0], args);
        CtlFree(&c->texts[0]);
        c->texts[0] = text;
    }
}

namespace {

// Results below 256 come back one lower, so 1 gives 0; larger ones are unchanged. An alert that
// cannot be loaded gives -1.
int32_t RunAlert(uint32_t id, const std::span<const StrArg>* args) {
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, id, TAG("ALRT")) != 0 || !f) return -1;
    if (args) {
        GUI_AlertFormatMessages(f, *args);
        // Fitted again for the texts filled in, which may need more lines.
        GUI_FormFit(f);
    }
    // A tap outside the alert ends it like Escape.
    if (f->cancelButton != FORM_None) f->outsideEvent = f->cancelButton;
    if (f->defaultButton != FORM_None) f->focus = f->defaultButton;
    uint32_t result = GUI_DialogRun(f, nullptr, 0, -1, 1);
    GUI_FormClose(&f);
    if (result < 256) return int32_t(result) - 1;
    return int32_t(result);
}

}  // namespace

void GUI_DialogSetLoader(DlgLoader loader) {
    DialogGlobals* g = MOD_Get<DialogGlobals>(kDialogModule);
    if (!g && loader && MOD_Register(&g, kDialogModule) != 0) return;
    if (!g) return;
    g->loader = loader;
    // The globals go once neither hook is left, so an observer keeps them after the loader is
    // cleared.
    if (!g->loader && !g->observer) MOD_Unregister(kDialogModule);
}

// Shares the globals with GUI_DialogSetLoader, so either hook can be set first. Clearing one when
// nothing is registered does nothing.
void GUI_DialogSetObserver(DlgObserver observer) {
    DialogGlobals* g = MOD_Get<DialogGlobals>(kDialogModule);
    if (!g && observer && MOD_Register(&g, kDialogModule) != 0) return;
    if (!g) return;
    g->observer = observer;
    if (!g->loader && !g->observer) MOD_Unregister(kDialogModule);
}

uint32_t GUI_DialogRun(Form* f, FormHandler handler, intptr_t userData, int32_t tick, uint32_t flags) {
    DialogGlobals* g = MOD_Get<DialogGlobals>(kDialogModule);
    Observed o{handler, userData, g ? g->observer : nullptr, false};
    if (o.observer) {
        handler = ObservingHandler;
        userData = reinterpret_cast<intptr_t>(&o);
    }
    // A negative tick is left out of the parameters instead of being passed on.
    if (tick >= 0)
        return GUI_FormRun(f, {{formparam::handler, handler}, {formparam::userData, userData},
                               {formparam::tick, tick}, {formparam::flags, intptr_t(flags)}});
    return GUI_FormRun(f, {{formparam::handler, handler}, {formparam::userData, userData},
                           {formparam::flags, intptr_t(flags)}});
}

// Fails with notStarted until the form runtime has its globals. A loader that is set replaces the
// archive completely: its failure is returned, with no second try there.
Err GUI_DialogLoad(Form** out, uint32_t v, Tag type) {
    if (!out) return errc::badParams;
    *out = nullptr;
    if (!GUI_FormRunGlobals()) return dlgerr::notStarted;
    DialogGlobals* g = MOD_Get<DialogGlobals>(kDialogModule);
    return (g && g->loader) ? g->loader(out, v, type) : ArchiveLoad(out, v, type);
}

int32_t GUI_Alert(uint32_t id) { return RunAlert(id, nullptr); }

int32_t GUI_AlertArgsV(uint32_t id, std::span<const StrArg> args) { return RunAlert(id, &args); }

// Closing the form is left to the caller. A malformed list does not keep the form from running,
// but then nothing is written back.
uint32_t GUI_DialogPopupForm(Form* f, std::span<const DlgArg> list) {
    if (!f) return FORM_Error;
    intptr_t options[4] = {0, 0, -1, 0};  // handler, user data, tick, flags
    bool complete = Walk(f, list, true, options);
    FormHandler handler = reinterpret_cast<FormHandler>(options[0]);
    uint32_t result = GUI_DialogRun(f, handler, options[1], int32_t(options[2]), uint32_t(options[3]));
    if (complete && result != TAG("CANC")) Walk(f, list, false, nullptr);
    return result;
}

uint32_t GUI_DialogPopupV(uint32_t form, std::span<const DlgArg> list) {
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, form, TAG("FORM")) != 0 || !f) return FORM_Stop;
    uint32_t result = GUI_DialogPopupForm(f, list);
    GUI_FormClose(&f);
    return result;
}

// Gives 0 without showing anything when a mask bit is already set, and HIDE when the form cannot
// be loaded. With null flags the tip shows each time, since the bits go into a local.
uint32_t GUI_Tip(uint32_t formId, uint32_t* flags, uint32_t mask) {
    uint32_t scratch = 0;
    if (!flags) flags = &scratch;
    if (*flags & mask) return 0;
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, formId, TAG("FORM")) != 0 || !f) return TAG("HIDE");
    CtlSound(1, 0);
    // Code 21 ties the HIDE control to the mask bits, so leaving it on makes the next call return
    // at once: flags 1 with mask 4 become 5.
    const DlgArg list[] = {21, TAG("HIDE"), flags, mask, 0};
    uint32_t result = GUI_DialogPopupForm(f, list);
    GUI_FormClose(&f);
    return result;
}

void GUI_TextScrollButtons(Form* f) {
    Control* text = f ? CTL_Find(f, TAG("TEXT")) : nullptr;
    if (!text) return;
    FLD_Init(text);
    constexpr int16_t kMaxLines = 512;
    int16_t starts[kMaxLines];
    int16_t lines = FLD_LineStarts(text, starts, kMaxLines);
    int16_t first = text->edit ? text->edit->firstVisible : 0;
    int16_t lh = CtlLineHeight(text->font);
    int16_t rows = int16_t(lh > 0 ? std::max(1, text->bounds.h / lh) : 1);
    int16_t firstLine = 0;
    while (firstLine + 1 < lines && starts[firstLine + 1] <= first) ++firstLine;
    // A full starts array may hide further lines, so down stays on. Otherwise 10 lines in 6 rows
    // leave it on at firstLine 3 (9 < 10) and off at 4.
    bool up = first > 0, down = lines >= kMaxLines || firstLine + rows < lines;
    for (Control* c = CTL_First(f); c; c = CTL_Next(c)) {
        // Only scroll buttons whose action parameter names this text are touched.
        if ((c->action != TAG("Scup") && c->action != TAG("Scdn")) || !CtlNamed(text, c->actionParam)) continue;
        bool show = c->action == TAG("Scup") ? up : down;
        bool hidden = c->flags & ctlflag::hidden;
        if (show && hidden) CTL_Show(c, true);
        else if (!show && !hidden) CTL_Hide(c);
    }
}

namespace {

// The text viewer keeps its page buttons to the directions the text can go.
int16_t ViewerHandler(Tag, Form* f, intptr_t, uint32_t*, int16_t event, EventArgs args) {
    if (event == formevt::open || (event == formevt::select && uint32_t(args[0]) == TAG("TEXT")))
        GUI_TextScrollButtons(f);
    return 0;
}

}  // namespace

// The title is the one given, else a short first line of the text, else the one the form came
// with.
Err GUI_ShowText(uint32_t stringId, const char* title) {
    void* h = nullptr;
    const char* text = static_cast<const char*>(RES_Get(&h, TAG("tSTR"), stringId));
    if (!text) return dlgerr::noText;
    // The resource may lack its terminator; copy it bounded by its size.
    uint32_t size = RES_Size(h);
    void* p = nullptr;
    if (MEM_Alloc(&p, size + 1, 0, MEM_Clear, 0, __FILE__, __LINE__)) {
        RES_Release(&h);
        return errc::noMemory;
    }
    char* copy = static_cast<char*>(p);
    std::memcpy(copy, text, size);
    RES_Release(&h);

    Form* f = nullptr;
    if (GUI_DialogLoad(&f, dlgform::textViewer, TAG("FORM")) == 0 && f) {
        char firstLine[40] = {};
        const char* body = copy;
        if (!title || !*title) {
            const char* lf = std::strchr(copy, '\n');
            // Up to 38 characters fit with their terminator. The line then leaves the body, so it
            // is not shown twice; a longer one stays there.
            if (lf && lf - copy < 39) {
                std::memcpy(firstLine, copy, size_t(lf - copy));
                title = firstLine;
                body = lf + 1;
            }
        }
        if (title && *title) {
            // The form gets its own copy, since title may point to the local firstLine.
            CtlFree(&f->title);
            f->title = CtlDup(title, -1);
        }
        // Code 52 fills the text before the run only, and code 60 installs ViewerHandler. body
        // points into copy, which is therefore freed after the form is closed.
        const DlgArg list[] = {52, TAG("TEXT"), body, 60, ViewerHandler, 0};
        GUI_DialogPopupForm(f, list);
        GUI_FormClose(&f);
    }
    MEM_Free(&p, 0);
    return 0;
}
