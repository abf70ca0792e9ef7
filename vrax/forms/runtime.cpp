// The form module: form stack, running forms, the event loop and the main
// window's messages.
#include "vrax/forms/runtime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "vrax/controls/ctl_internal.h"
#include "vrax/files/fileio.h"
#include "vrax/forms/form_module.h"
#include "vrax/forms/layout.h"
#include "vrax/graphics/graphics.h"
#include "vrax/input/input.h"
#include "vrax/support/memory.h"
#include "vrax/support/modules.h"
#include "vrax/support/notify.h"
#include "vrax/text/text.h"

namespace {

// The run-time state has its own block beside the form module's.
constexpr uint16_t kRunModule = 0xF010;

// Looked up afresh instead of being kept across calls: a form handler may stop the module, so
// callers fetch it again and test for null after running one.
FormRunGlobals* G() { return MOD_Get<FormRunGlobals>(kRunModule); }

// The form stack: its first node is the top form.
NodeList* Stack(FormRunGlobals* g) { return &g->stack; }

// The list header closes the chain at both ends, so reaching it by next or prev means there are no
// more forms. The cast relies on the node standing at the start of Form.
Form* FormOf(Node* n, FormRunGlobals* g) {
    return (n && n != reinterpret_cast<const Node*>(Stack(g))) ? reinterpret_cast<Form*>(n) : nullptr;
}

Form* Top(FormRunGlobals* g) { return g ? FormOf(g->stack.next, g) : nullptr; }

// Compares addresses without reading f, so it can be asked about a form that may already be
// destroyed.
bool OnStack(FormRunGlobals* g, const Form* f) {
    for (Form* k = Top(g); k; k = FormOf(k->node.next, g))
        if (k == f) return true;
    return false;
}

void WindowMessage(const HostEvent& ev);
void FreeRunParts(Form* f);

// --- the input module's view of the window ---

void InpDispatch(uint32_t waitMs, bool) { GUI_FormDispatch(waitMs); }
// The position is relative to the top form, as SetPen stored it, and is -1, -1 while the pen is
// up.
bool InpPen(int16_t* x, int16_t* y) {
    FormRunGlobals* g = G();
    if (!g) return false;
    *x = g->penX;
    *y = g->penY;
    return g->penDown;
}
bool InpCaps() {
    FormRunGlobals* g = G();
    return g && g->capsHeld;
}
bool InpKeyDown(uint16_t vk) { return HOST_KeyIsDown(vk); }

void InstallInputHost() {
    InpHost h;
    h.dispatch = InpDispatch;
    h.pen = InpPen;
    h.capsCounted = InpCaps;
    h.keyDown = InpKeyDown;
    INP_SetHost(h);
}

}  // namespace

// ---- module ----

namespace {

void WindowPrefsName(char (&name)[40]) { STR_Format(name, "Window_Preferences_%t", TAG("Brsq")); }

// Puts the main window at its saved place and size; it has not been shown
// yet, so it appears there with its first frame.
void LoadWindowPrefs(FormRunGlobals* g) {
    char name[40];
    WindowPrefsName(name);
    FileRec* f = nullptr;
    if (FIO_Open(&f, 0, "!", name, FIO_ModeRead) != 0 || !f) return;
    char text[81] = {};
    int32_t n = FIO_Read(f, text, 80);
    FIO_Close(&f);
    Rect r{};
    if (n <= 0 || !GUI_ParseWindowPrefs(text, n, &r)) return;
    g->windowPos = r;
    // The size is kept in 100 % units, so it means the same at any scale.
    const int pct = GFX_DisplayScale();
    HOST_DisplayPlace(r.x, r.y, r.w * pct / 100, r.h * pct / 100);
}

void SaveWindowPrefs(FormRunGlobals* g) {
    int x = -1, y = -1, w = 0, h = 0;
    if (!HOST_DisplayGetPlace(&x, &y, &w, &h)) return;
    // A window that never appeared keeps the place it was given.
    if (x >= 0 && y >= 0) {
        g->windowPos.x = int16_t(std::min(x, 32767));
        g->windowPos.y = int16_t(std::min(y, 32767));
    }
    const int pct = GFX_DisplayScale();
    w = (w * 100 + pct / 2) / pct;
    h = (h * 100 + pct / 2) / pct;
    char name[40];
    WindowPrefsName(name);
    char text[80];
    STR_Printf(text, int16_t(sizeof text - 1), "%hd %hd %hd %hd ", int16_t(g->windowPos.x), int16_t(g->windowPos.y),
               int16_t(w), int16_t(h));
    // A failed save keeps the previous position file whole.
    FIO_ReplaceFile(0, "!", name, text, int32_t(std::strlen(text)));
}

}  // namespace

FormRunGlobals* GUI_FormRunGlobals() { return G(); }

namespace {

// System notifications. Nothing on this host broadcasts them: the window's
// size changes reach the forms through its messages.
void DisplayChanged(Tag, uint32_t, uint32_t, uint32_t) {
    FormRunGlobals* g = G();
    if (!g) return;
    const int32_t density = int32_t(GFX_GetMetric(258));
    const int16_t w = int16_t(int32_t(GFX_GetMetric(256)) * density / 256);
    const int16_t h = int16_t(int32_t(GFX_GetMetric(257)) * density / 256);
    // An unchanged size returns early, so screenChanged is raised for a real change alone. With
    // density 512, a metric of 240 gives 480 here.
    if (w == g->parent.w && h == g->parent.h) return;
    g->parent.w = w;
    g->parent.h = h;
    g->screenChanged = 1;
}
void Suspended(Tag code, uint32_t, uint32_t, uint32_t) {
    // Registered for both SUSP and RSME: the first sets the flag and the second clears it. While
    // it is set, TakeKeys leaves keys queued and pen events are not passed to forms.
    if (FormRunGlobals* g = G()) g->suspended = code == TAG("SUSP");
}
void MediaEjected(Tag, uint32_t, uint32_t, uint32_t) {
    FormRunGlobals* g = G();
    for (Form* f = Top(g); f; f = FormOf(f->node.next, g)) f->marker = 0xFF;
}
void MediaInserted(Tag, uint32_t, uint32_t, uint32_t) {}

struct Notification {
    Tag code;
    AppNotifyFn fn;
};
// GUI_FormStart and GUI_FormStop both walk this table, so an entry added here is registered and
// unregistered alike.
constexpr Notification kNotifications[] = {{TAG("DISP"), DisplayChanged}, {TAG("SUSP"), Suspended},
                                           {TAG("RSME"), Suspended},      {TAG("EJCT"), MediaEjected},
                                           {TAG("INSR"), MediaInserted}};

}  // namespace

Err GUI_FormStart() {
    FormRunGlobals* g = nullptr;
    if (Err e = MOD_Register(&g, kRunModule)) return e;
    // The stack must be a valid empty list before anything calls Top. A failed registration has
    // returned by now, with nothing to undo.
    NODE_ListInit(Stack(g));
    g->scale = int16_t(GFX_GetMetric(267));
    if (g->scale <= 0) g->scale = 512;
    // Starts at 1 because GUI_FormPush reads a serial of 0 as not yet assigned.
    g->serial = 1;
    g->penX = g->penY = -1;
    for (const Notification& n : kNotifications) APP_NotifyRegister(n.code, n.fn, 0);
    // Comes before the size query below, so that the query can see the restored window size.
    LoadWindowPrefs(g);
    int w = 0, h = 0;
    if (HOST_DisplayGetSize(&w, &h)) g->parent = Rect{0, 0, int16_t(w), int16_t(h)};
    else g->parent = Rect{0, 0, int16_t(GFX_GetMetric(256)), int16_t(GFX_GetMetric(257))};
    InstallInputHost();
    return 0;
}

Err GUI_FormStop() {
    FormRunGlobals* g = G();
    if (!g) return formerr::notStarted;
    // Saving needs the globals, and so does emptying the stack: FreeRunParts looks them up. That
    // is why the module is unregistered last.
    SaveWindowPrefs(g);
    // The loop ends because destroying a node takes it off the stack, which brings the next form
    // to the top.
    while (Form* f = Top(g)) {
        FreeRunParts(f);
        Node* n = &f->node;
        NODE_Destroy(&n, true, 0);
    }
    INP_SetHost(InpHost{});
    for (const Notification& n : kNotifications) APP_NotifyUnregister(n.code, n.fn);
    MOD_Unregister(kRunModule);
    return 0;
}

void GUI_FormKeyTrace(bool on) {
    FormRunGlobals* g = G();
    if (!g) return;
    g->keyTrace = on;
    GUI_FormsDebug(TAG("scrn"), on ? "(K) Key tracing enabled...   " : "(K) Key tracing disabled...   ");
}

// Reads four decimals into out and leaves out untouched on failure. The text need not be
// terminated: up to 80 characters are copied and closed with a zero, which strtol needs. Anything
// after the fourth number is ignored.
bool GUI_ParseWindowPrefs(const char* text, int32_t length, Rect* out) {
    if (!text || length <= 0) return false;
    char buf[81];
    int32_t n = length < 80 ? length : 80;
    std::memcpy(buf, text, size_t(n));
    buf[n] = 0;
    long v[4];
    const char* p = buf;
    for (long& x : v) {
        char* end = nullptr;
        x = std::strtol(p, &end, 10);
        // No digits were consumed, so the text holds fewer than four numbers.
        if (end == p) return false;
        p = end;
    }
    // Checked while still long, so that a large number is refused instead of wrapping in the
    // int16_t casts. On overflow strtol returns the limit of long, which fails here too.
    for (long x : v)
        if (x < -32768 || x > 32767) return false;
    // Sizes must exceed 50: "10 20 50 300" is refused and "10 20 51 300" accepted.
    if (v[0] < 0 || v[1] < 0 || v[2] <= 50 || v[3] <= 50) return false;
    *out = Rect{int16_t(v[0]), int16_t(v[1]), int16_t(v[2]), int16_t(v[3])};
    return true;
}

// ---- records ----

Err GUI_FormDestroyObject(Node* node, uint32_t) {
    // Releases what the control owns. Pointers are cleared after freeing so that no later step
    // finds a stale one, and every part may be absent.
    Control* c = reinterpret_cast<Control*>(node);
    // The strings go before the array that holds their pointers.
    for (int16_t i = 0; c->texts && i < c->textCount; ++i) CtlFree(&c->texts[i]);
    void* p = c->texts;
    if (p) MEM_Free(&p, 0);
    p = c->checks;
    if (p) MEM_Free(&p, 0);
    p = c->edit;
    if (p) MEM_Free(&p, 0);
    p = c->layout;  // the loader's kept layout expression
    if (p) MEM_Free(&p, 0);
    c->layout = nullptr;
    if (c->backImage) {
        Surface* s = static_cast<Surface*>(c->backImage);
        GFX_SurfaceDestroy(&s);
        c->backImage = nullptr;
    }
    // The form's undo record may point at this field and would otherwise outlive it.
    if (c->form && c->form->undo.field == c) FLD_ForgetUndo(c->form, c);
    c->texts = nullptr;
    c->checks = nullptr;
    c->edit = nullptr;
    return 0;
}

namespace {

// Frees what the runtime added to a form and its objects (the undo copy,
// surfaces, saved screen bits), whichever destructor frees the records.
void FreeRunParts(Form* f) {
    // May run twice on one form, first from GUI_FormClose or GUI_FormStop and then from
    // DestroyForm. Each part is cleared once freed, so the second run finds nothing to free.
    CtlFree(&f->undo.text);
    f->undo = FieldUndo{};
    // Clearing backImage also keeps GUI_FormDestroyObject from destroying the same surface again.
    for (Control* c = CTL_First(f); c; c = CTL_Next(c)) {
        if (c->backImage) {
            Surface* s = static_cast<Surface*>(c->backImage);
            GFX_SurfaceDestroy(&s);
            c->backImage = nullptr;
        }
    }
    // The saved pixels are dropped here without being drawn. GUI_FormClose puts them back on the
    // screen before it calls this.
    if (f->savedBits) {
        Surface* s = static_cast<Surface*>(f->savedBits);
        GFX_SurfaceDestroy(&s);
        f->savedBits = nullptr;
    }
    if (f->surface) {
        Surface* s = static_cast<Surface*>(f->surface);
        GFX_SurfaceDestroy(&s);
        f->surface = nullptr;
    }
    FormRunGlobals* g = G();
    // Keeps the globals from pointing at a form that is about to go; the timer message would
    // otherwise use it.
    if (g && g->running == f) g->running = nullptr;
}

Err DestroyForm(Node* node, uint32_t) {
    Form* f = reinterpret_cast<Form*>(node);
    // Must come before the objects are destroyed, because it walks their list.
    FreeRunParts(f);
    NODE_DestroyAll(&f->objects, true, 0);
    if (f->layout) MEM_Free(&f->layout, 0);  // the loader's kept layout expression
    CtlFree(&f->title);
    return 0;
}

}  // namespace

// The new form is not on the stack yet; GUI_FormPush puts it there. Its node carries DestroyForm,
// so destroying the node also releases the objects, layout and title.
Err GUI_FormNew(Form** out) {
    FormRunGlobals* g = G();
    if (!g) return formerr::notStarted;
    Node* n = nullptr;
    if (Err e = NODE_New(&n, sizeof(Form), DestroyForm)) return e;
    Form* f = reinterpret_cast<Form*>(n);
    NODE_ListInit(&f->objects);
    f->module = g;
    f->defaultButton = f->cancelButton = FORM_None;
    f->focus = FORM_None;
    // A negative period stands for the default, which TickPeriod turns into 100.
    f->tickPeriod = -1;
    f->keyMode = TAG("ARRO");
    f->menuItem = -1;
    f->outsideEvent = TAG("OUTS");
    const int16_t idx[fcCount] = {0, 1, 4, 5, 3, 6, 7};
    // The table maps form colour slots to UI colour numbers: slot 2 takes colour 4 and slot 4
    // takes colour 3.
    for (int i = 0; i < fcCount; ++i) f->colors[i] = CTL_UiColor(nullptr, idx[i]);
    *out = f;
    return 0;
}

void GUI_FormPush(Form* f) {
    FormRunGlobals* g = G();
    if (!g || !f) return;
    Form* top = Top(g);
    if (top && FormOf(top->node.next, g)) {
        // Remembered before the focus is dropped, so that GUI_FormClose can give it back when this
        // form is on top again.
        top->savedFocusField = top->focusField;
        if (top->focusField) CTL_SetFocus(top, 1, 0);
    }
    // Given once: a form pushed again keeps its number.
    if (!f->serial) f->serial = g->serial++;
    NODE_Insert(Stack(g), &f->node, true);
}

// Can be repeated on the same form, and GUI_FormResizeAll does so after each new layout: the field
// count restarts at zero, and existing check arrays are kept.
void GUI_FormInitObjects(Form* f) {
    if (!f) return;
    f->editableFields = 0;
    for (Control* c = CTL_First(f); c; c = CTL_Next(c)) {
        // Set before the kind-specific steps, and for graf controls too, since events and redraws
        // find the form through it.
        c->form = f;
        if (c->kind == ctlkind::graf) continue;
        if (c->kind == ctlkind::feld) {
            FLD_Init(c);
            if (!(c->flags & ctlflag::readOnly)) ++f->editableFields;
        }
        if (c->kind == ctlkind::clst && !c->checks) {
            void* p = nullptr;
            // An empty list still gets one entry, so the request is never for zero bytes. If the
            // allocation fails, checks stays null.
            uint32_t n = uint32_t(c->textCount > 0 ? c->textCount : 1);
            if (MEM_Alloc(&p, n * sizeof(int16_t), 0, MEM_Clear, 0, __FILE__, __LINE__) == 0)
                c->checks = static_cast<int16_t*>(p);
        }
    }
    // Tables wait for a second pass, so that the controls around them are already tied to the form
    // and the fields initialised.
    for (Control* c = CTL_First(f); c; c = CTL_Next(c))
        if (c->kind == ctlkind::tabl) TBL_Init(c);
    // The default button is the initial navigation focus.
    if (f->focus == FORM_None && f->defaultButton != FORM_None && f->defaultButton != 0)
        f->focus = f->defaultButton;
    // A value of 2 asks GUI_FormRun for a full draw; other nonzero values ask for a partial one.
    f->drawPending = 2;
    f->loaded = 1;
}

// ---- lookup ----

Form* GUI_FormGetForm(int32_t value) {
    // Zero asks for the top form and -1 for the lowest running one; other values match an id or a
    // nonzero tag, the form nearest the top winning.
    FormRunGlobals* g = G();
    if (!g) return nullptr;
    if (value == 0) return Top(g);
    if (value == -1) {
        Form* first = nullptr;
        // The walk goes downwards and keeps overwriting the result, so the last hit is the running
        // form deepest in the stack.
        for (Form* f = Top(g); f; f = FormOf(f->node.next, g))
            if (f->running) first = f;
        return first;
    }
    for (Form* f = Top(g); f; f = FormOf(f->node.next, g))
        if (f->id == uint32_t(value) || (f->tag && f->tag == uint32_t(value))) return f;
    return nullptr;
}

uint32_t GUI_FormGetTopTag() {
    Form* f = Top(G());
    if (!f) return 0;
    return f->tag ? f->tag : f->id;
}


int16_t GUI_FormSendEvent(Form* f, int16_t event, intptr_t a0, intptr_t a1, intptr_t a2, intptr_t a3,
                          intptr_t a4, intptr_t a5) {
    return CtlNotify(f, event, a0, a1, a2, a3, a4, a5);
}

Err GUI_FormGoto(uint32_t v) {
    FormRunGlobals* g = G();
    if (!g) return errc::badParams;
    // Nothing is loaded here. GUI_FormRun sees the request and ends its form, then GUI_FormDo
    // loads the next one. Passing 0 withdraws a request.
    g->gotoNext = v;
    return 0;
}

// ---- running ----

namespace {

void PlayAlertSound(const Form* f) {
    // At most one sound is played: error comes before confirmation, and confirmation before
    // information or warning.
    if (f->flags & formflag::alertError) CtlSound(2, 0);
    else if (f->flags & formflag::alertConf) CtlSound(4, 0);
    else if (f->flags & (formflag::alertInfo | formflag::alertWarn)) CtlSound(1, 0);
}

bool ReadParams(Form* f, FormParams params) {
    // Stops at the first unknown code, and the parameters before it stay in effect. Flags add up,
    // while for other codes the last value wins.
    for (const FormParam& p : params) {
        switch (p.code) {
        case formparam::flags: f->runFlags |= uint32_t(p.value); break;
        case formparam::handler: f->handler = reinterpret_cast<FormHandler>(p.value); break;
        case formparam::userData: f->userData = p.value; break;
        case formparam::tick: f->tickPeriod = int32_t(p.value); break;
        default:
            GUI_FormsDebug(TAG("REPO"), "GUI_FormLoad: Bad parameters (non-longword aligned tag?)");
            return false;
        }
    }
    return true;
}

uint32_t TickPeriod(const Form* f) { return f->tickPeriod < 0 ? 100u : uint32_t(f->tickPeriod); }

void TakeKeys(Form* f, FormRunGlobals* g) {
    Tag map = f->keyMapTag ? f->keyMapTag : f->tag;
    while (!g->suspended && Top(g) == f && !f->result) {
        uint32_t raw = 0, key = 0;
        uint16_t kind = 0;
        bool peeked = INP_PeekKey(&raw, &kind);
        Err e = INP_GetKey(&key, nullptr, nullptr, 0, map);
        if (e == inperr::queueEmpty || e == inperr::notStarted) break;
        // Home and End keep their own names for a field or list that takes
        // them (the caret or the selection to the start or the end); what
        // nothing takes goes on as the key map gives it (Home presses the
        // focused object).
        bool home = peeked && kind == INP_KindVirtual && raw == 0x24 && key == TAG("SLCT");
        bool end = peeked && kind == INP_KindVirtual && raw == 0x23 && key == TAG("LNCH");
        if (e == 0 && (home || end) &&
            GUI_FormHandleEvent(f, &f->result, home ? fldkey::home : fldkey::end, true, true)) {
            g = G();
            if (!g) break;
            continue;
        }
        if (e == 0 && key) GUI_FormHandleEvent(f, &f->result, key, true, true);
        g = G();
        if (!g) break;
    }
}

void BlinkCaret(Form* f, FormRunGlobals* g) {
    if (!f->focusField) return;
    uint32_t second = HOST_TickCount() / 1000;
    // Changes phase when the whole second changes: ticks 1999 and 2000 fall in seconds 1 and 2, so
    // the caret flips between them, while 2000 to 2999 leave it alone.
    if (second == g->caretSecond) return;
    g->caretSecond = second;
    f->caretPhase ^= 1;
    if (Control* c = CTL_Find(f, f->focusField)) CtlRedraw(c);
}

}  // namespace

// Runs the form until its result is nonzero and returns that result, leaving the form for the
// caller to close. Calls may nest, since a handler or control can run another form from inside
// this loop.
uint32_t GUI_FormRun(Form* f, FormParams params) {
    FormRunGlobals* g = G();
    if (!f || !g) return FORM_Error;
    // State from an earlier run is cleared first; ReadParams then fills in what this caller
    // passed, so it has to follow the resets.
    f->result = 0;
    f->keyMode = TAG("ARRO");
    INP_SetMode(f->keyMode, 0);
    f->runFlags = 0;
    f->handler = nullptr;
    f->userData = 0;
    f->tickPeriod = -1;
    ReadParams(f, params);
    PlayAlertSound(f);
    if (f->timerInterval) {
        // Overrides a tick period passed as a parameter, because TimerBar advances by at most 100
        // per tick and needs regular ones.
        f->tickPeriod = 100;
        f->timerElapsed = 0;
        f->timerLastTick = HOST_TickCount();
    }
    // Kept for the end of the run, when the outer form becomes the running one again.
    Form* outer = g->running;
    g->running = f;
    f->running = 1;

    // Fields marked as selected start with their whole text selected; empty ones are left alone.
    for (Control* c = CTL_First(f); c; c = CTL_Next(c))
        if (c->kind == ctlkind::feld && (c->flags & ctlflag::selected) && FLD_Length(c) > 0)
            FLD_SetSelection(c, 0, FLD_Length(c));
    GUI_FormSendEvent(f, formevt::open);
    HOST_SetTimer(1, TickPeriod(f));

    for (;;) {
        g = G();
        if (!g) break;
        if (f->flags & formflag::relaidOut) {
            // Cleared before the event, so that a resize during the handler raises it again for
            // the next turn.
            f->flags &= ~formflag::relaidOut;
            GUI_FormSendEvent(f, formevt::relaid);
        }
        if (f->drawPending) {
            GUI_FormDraw(f, f->drawPending == 2);
            // A form that is not on top is drawn without hearing of it here.
            if (Top(g) == f) GUI_FormSendEvent(f, formevt::drawn);
            f->drawPending = 0;
        }
        // One message at a time, each followed by the keys it queued, so
        // that pen and keys keep their order.
        GUI_FormDispatch(100);
        g = G();
        if (!g) break;
        BlinkCaret(f, g);
        TakeKeys(f, g);
        g = G();
        if (!g) break;
        // A result already set is kept, so a control with the Goto action still returns its own
        // name.
        if ((g->quit || g->gotoNext) && !f->result) f->result = FORM_Stop;
        if (f->result) {
            // A nonzero answer refuses the closing. The result and a pending goto are cleared, or
            // the next turn would end the form again. A quit stays set, so the handler is asked
            // again on each turn until it agrees.
            if (GUI_FormSendEvent(f, formevt::closing)) {
                f->result = 0;
                if (g->gotoNext && !g->quit) g->gotoNext = 0;
                continue;
            }
            break;
        }
    }
    f->running = 0;
    if ((g = G())) {
        g->running = outer;
        // Timer 1 is shared by nested runs, so the outer form's period has to be set again.
        if (outer) HOST_SetTimer(1, TickPeriod(outer));
    }
    return f->result;
}

void GUI_FormClose(Form** pf) {
    FormRunGlobals* g = G();
    if (!pf || !*pf) return;
    Form* f = *pf;
    *pf = nullptr;
    bool restored = false;
    if (f->savedBits) {
        Surface* s = static_cast<Surface*>(f->savedBits);
        // The saved area starts 4 pixels up and left of the form: bounds at 20, 30 restore at 16,
        // 26. Success skips the full redraw below.
        GFX_RestoreBits(&s, int16_t(f->bounds.x - 4), int16_t(f->bounds.y - 4));
        f->savedBits = nullptr;
        restored = true;
    }
    FreeRunParts(f);
    Node* n = &f->node;
    NODE_Destroy(&n, true, 0);
    if (!g) return;
    // Follows the destruction, so the closed form is no longer on the stack when the rest are
    // drawn.
    if (!restored) GUI_FormRedrawAll();
    Form* top = Top(g);
    if (!top) return;
    // The closed form's run set its own key mode, so that of the form now on top is put back.
    INP_SetMode(top->keyMode, 0);
    // A focus gained in the meantime is kept, and the saved one returns only if its control still
    // exists and is a field.
    if (top->savedFocusField && !top->focusField) {
        Control* c = CTL_Find(top, top->savedFocusField);
        if (c && c->kind == ctlkind::feld) CTL_SetFocus(top, 1, top->savedFocusField);
    }
    top->savedFocusField = 0;
}

// Runs a chain of forms. If form A requests B with GUI_FormGoto, A ends and is closed, then B is
// loaded and run with the same parameters. The last form's result is returned, or FORM_Stop when
// none could be loaded.
uint32_t GUI_FormDo(uint32_t v, FormParams params) {
    FormRunGlobals* g = G();
    if (!g || !g->load) return FORM_Stop;
    uint32_t result = FORM_Stop;
    uint32_t next = v;
    while (next) {
        Form* f = nullptr;
        if (g->load(&f, next) != 0 || !f) break;
        // A request left from before would end the new form on its first turn.
        g->gotoNext = 0;
        result = GUI_FormRun(f, params);
        GUI_FormClose(&f);
        g = G();
        if (!g || g->quit) break;
        next = g->gotoNext;
        g->gotoNext = 0;
    }
    return result;
}

// ---- messages ----

void GUI_FormDispatch(uint32_t waitMs) {
    HostEvent ev;
    if (HOST_WaitEvent(&ev, waitMs)) WindowMessage(ev);
}

namespace {

// Keys that KeyDown queues straight from the press as virtual keys. The Alt codes in the list do
// not get this far, because KeyDown returns on them earlier.
bool IsNavKey(uint16_t vk) {
    switch (vk) {
    case 0x1B: case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: case 0x26: case 0x27: case 0x28:
    case 0x29: case 0x2E: case 0x5D: case 0x70: case 0x71: case 0x72: case 0x73: case 0x74:
    case 0x12: case 0xA4: case 0xA5: return true;
    default: return false;
    }
}

void SetPen(FormRunGlobals* g, bool down, int32_t x, int32_t y) {
    Form* top = Top(g);
    g->penDown = down;
    if (!down) {
        g->penX = g->penY = -1;
        return;
    }
    // Stored relative to the top form, or to the window when the stack is empty.
    g->penX = int16_t(x - (top ? top->bounds.x : 0));
    g->penY = int16_t(y - (top ? top->bounds.y : 0));
}

void TimerBar(Form* f) {
    uint32_t now = HOST_TickCount();
    uint32_t delta = now - f->timerLastTick;
    // A stall counts as one step: from 1000 to 5000 the difference is 4000, but the bar advances
    // by 100. The unsigned subtraction also stays right when the tick count wraps.
    if (delta > 100) delta = 100;
    f->timerLastTick = now;
    f->timerElapsed += delta;
    if (f->timerElapsed > f->timerInterval) f->timerElapsed = f->timerInterval;
    GUI_FormDrawTimerBar(f);
    if (f->timerElapsed >= f->timerInterval && !f->result) {
        // When time runs out, timerId ends the form, or else the focused object; with neither, the
        // form stays open.
        if (f->timerId) f->result = f->timerId;
        else if (f->focus != FORM_None) f->result = f->focus;
    }
}

void KeyDown(FormRunGlobals* g, const HostEvent& ev) {
    uint16_t vk = ev.key;
    // Bit 1 stands for the left or the unsided key and bit 2 for the right one, so releasing one
    // side leaves the other held.
    if (vk == 0x10 || vk == 0xA0) g->shiftBits |= 1;
    if (vk == 0xA1) g->shiftBits |= 2;
    if (vk == 0x11 || vk == 0xA2) g->controlBits |= 1;
    if (vk == 0xA3) g->controlBits |= 2;
    if (vk == 0x14) g->capsHeld = 1;
    bool shift = g->shiftBits || (ev.mods & HOST_ModShift);
    bool control = g->controlBits || (ev.mods & HOST_ModCtrl);
    if (vk >= 0x25 && vk <= 0x28 && g->capsHeld) g->capsUsed = 1;
    // Alt alone opens the menu when it is released; with another key (Alt and
    // an arrow step by words in a field) it is a modifier.
    bool alt = vk == 0x12 || vk == 0xA4 || vk == 0xA5;
    if (alt) {
        // Repeats are ignored: after Alt with an arrow, a repeating Alt would otherwise count as
        // alone again and open the menu on release.
        if (!ev.repeat) g->altAlone = 1;
        return;
    }
    g->altAlone = 0;
    if (IsNavKey(vk)) {
        EVT_PostKey(vk, 0, 0, INP_KindVirtual);
    } else if (vk == 0x09 && shift) {
        // Shift is tested before Control, so Tab with both goes backwards. Plain Tab is not posted
        // here; it arrives through Character.
        EVT_PostKey(TAG("TPRV"), 0, 0, INP_KindName);
    } else if (vk == 0x09 && control) {
        EVT_PostKey(TAG("TNXT"), 0, 0, INP_KindName);
    } else if (vk == 0x08 && control) {
        g->quit = 1;
    }
}

void KeyUp(FormRunGlobals* g, const HostEvent& ev) {
    uint16_t vk = ev.key;
    // The unsided code cannot tell which key went up, so both bits are cleared.
    if (vk == 0x10) g->shiftBits = 0;
    if (vk == 0xA0) g->shiftBits &= ~1;
    if (vk == 0xA1) g->shiftBits &= ~2;
    if (vk == 0x11) g->controlBits = 0;
    if (vk == 0xA2) g->controlBits &= ~1;
    if (vk == 0xA3) g->controlBits &= ~2;
    if (vk == 0x14) g->capsHeld = g->capsUsed = 0;
    if ((vk == 0x12 || vk == 0xA4 || vk == 0xA5) && g->altAlone) {
        g->altAlone = 0;
        // The unsided Alt code is posted as 0xA4, so readers of the queue see one of the two sided
        // codes.
        EVT_PostKey(vk == 0x12 ? 0xA4 : vk, 0, 0, INP_KindVirtual);
    }
}

// The text field that takes what is typed on the form, if any.
Control* TypingField(Form* f) {
    Control* c = f->focusField ? CTL_Find(f, f->focusField) : nullptr;
    return c && FLD_IsEditable(c) && CTL_IsVisible(c) ? c : nullptr;
}

void Character(FormRunGlobals* g, const HostEvent& ev) {
    uint8_t ch = ev.ch;
    bool shift = g->shiftBits || (ev.mods & HOST_ModShift);
    bool control = g->controlBits || (ev.mods & HOST_ModCtrl);
    Form* top = Top(g);
    // While a text field has the typing, Control with A, C, X or V edits it
    // (select all, copy, cut, paste) even where the menu bar has the letter
    // as a shortcut; the other letters stay the menu's.
    bool fieldKey = ch == fldkey::selectAll || ch == fldkey::copy || ch == fldkey::cut || ch == fldkey::paste;
    if (control && fieldKey && top && TypingField(top)) {
        EVT_PostKey(ch, ch, 0, INP_KindChar);
        return;
    }
    if (control && ch >= 1 && ch <= 26 && top) {
        int16_t id = GUI_MenuDo(top, char(ch + 64), inpkey::control);
        if (id) {
            GUI_FormSendEvent(top, formevt::menu, intptr_t(GUI_MenuItemTag(id)));
            return;
        }
    }
    if (ch == 0) return;
    if (ch == 9 && (shift || control)) return;
    // Escape is already queued from its key press.
    if (ch == 27) return;
    EVT_PostKey(ch, ch, 0, INP_KindChar);
}

void Timer(FormRunGlobals* g, const HostEvent& ev) {
    Form* f = g->running;
    if (ev.timerId != 1) {
        APP_NotifyBroadcast(TAG("TIMR"), uint32_t(ev.timerId) & 0xFFFF, 0);
        g = G();
        // A broadcast listener may have changed what is shown, so the top form is drawn in full on
        // its next turn.
        if (Form* top = Top(g)) top->drawPending = 2;
        return;
    }
    // Ticks give way to waiting keys, so a tick handler does not run ahead of input that is
    // already queued.
    if (f && INP_QueueCount() == 0) {
        if (f->timerInterval) TimerBar(f);
        GUI_FormSendEvent(f, formevt::tick, g->penX, g->penY);
    }
    // Host timers are periodic: timer 1 stays armed with the running form's
    // period (set when a form starts running and when an inner form ends).
}

// Key tracing: each key message on the screen channel, with a pause to read it.
void TraceKey(const char* format, uint32_t key, uint32_t data) {
    char line[48];
    STR_Format(line, format, key, data);
    GUI_FormsDebug(TAG("scrn"), line);
    HOST_Sleep(500);
}

// The wheel goes to what lies under the pointer. An open menu bar moves its
// highlight by the wheel keys; an open pop-up list scrolls when the pointer
// is over it.
void Wheel(FormRunGlobals* g, Form* top, const HostEvent& ev) {
    int notches = -ev.wheel;  // the host counts away from the user
    if (notches == 0 || !top) return;
    if (g->suspended) {
        EVT_PostKey(INP_WheelKey(notches), 0, 0, INP_KindName);
        return;
    }
    if (g->tracking) {
        for (Control* c = CTL_First(top); c; c = CTL_Next(c)) {
            if (!(c->flags & ctlflag::popped)) continue;
            const Rect& b = c->bounds;  // window coordinates while open
            if (ev.x >= b.x && ev.y >= b.y && ev.x < b.x + b.w && ev.y < b.y + b.h)
                CTL_Scroll(c, 0, notches * GUI_WheelRows, true);
            return;
        }
        return;
    }
    GUI_FormWheel(top, int16_t(ev.x - top->bounds.x), int16_t(ev.y - top->bounds.y), notches);
}

void WindowMessage(const HostEvent& ev) {
    FormRunGlobals* g = G();
    if (!g) return;
    Form* top = Top(g);
    if (g->keyTrace) {
        if (ev.kind == HostEventKind::KeyDown) TraceKey("Down Key ($%lx, $%lx)", ev.key, ev.mods);
        else if (ev.kind == HostEventKind::KeyUp) TraceKey("Up Key ($%lx, $%lx)", ev.key, ev.mods);
        else if (ev.kind == HostEventKind::Char) TraceKey("Char ($%lx, $%lx)", ev.ch, ev.mods);
        g = G();
        if (!g) return;
    }
    switch (ev.kind) {
    case HostEventKind::KeyDown: KeyDown(g, ev); break;
    case HostEventKind::KeyUp: KeyUp(g, ev); break;
    case HostEventKind::Char: Character(g, ev); break;
    case HostEventKind::MouseMove:
        if (g->penDown) {
            SetPen(g, true, ev.x, ev.y);
            if (!g->suspended && top && !g->tracking) GUI_FormSendEvent(top, formevt::penMove, g->penX, g->penY);
        }
        break;
    case HostEventKind::MouseDown:
        if (ev.button != 1) break;
        SetPen(g, true, ev.x, ev.y);
        if (!top || g->suspended || g->tracking) break;
        // The second press of a double click on a row acts on the row the
        // first press chose; elsewhere, or when the first press opened
        // another screen, it is one more tap. When the first press opened a
        // dialog over the form it pressed, the second is dropped: it was
        // aimed at the row under the dialog, not at the dialog's button that
        // has just come up there.
        if (ev.clicks >= 2 && top->serial != g->tapSerial) {
            const Form* below = FormOf(top->node.next, g);
            const bool dialog = top->bounds.w < g->parent.w || top->bounds.h < g->parent.h;
            if (dialog && below && below->serial == g->tapSerial) break;
        }
        if (ev.clicks >= 2 && top->serial == g->tapSerial && GUI_FormDoubleTap(top, g->penX, g->penY)) break;
        g->tapSerial = top->serial;
        GUI_FormPenDown(top, g->penX, g->penY);
        break;
    case HostEventKind::MouseUp: {
        if (ev.button == 2) {
            EVT_PostKey(TAG("MENU"), 0, 0, INP_KindName);
            break;
        }
        if (ev.button != 1) break;
        int16_t x = int16_t(ev.x - (top ? top->bounds.x : 0)), y = int16_t(ev.y - (top ? top->bounds.y : 0));
        SetPen(g, false, 0, 0);
        if (g->suspended || g->tracking || !top) break;
        bool inTitle = (top->flags & formflag::titled) && x >= 0 && x < top->bounds.w && y >= 0 &&
                       y < top->titleHeight;
        if (inTitle) EVT_PostKey(TAG("MENU"), 0, 0, INP_KindName);
        else GUI_FormSendEvent(top, formevt::penUp, x, y);
        break;
    }
    case HostEventKind::MouseWheel: Wheel(g, top, ev); break;
    case HostEventKind::Timer: Timer(g, ev); break;
    case HostEventKind::Paint:
        g->suspended = 0;
        g->ready = 1;
        GUI_FormRedrawAll();
        break;
    case HostEventKind::Size: {
        g->parent.w = int16_t(ev.x);
        g->parent.h = int16_t(ev.y);
        GUI_FormResizeAll();
        break;
    }
    case HostEventKind::Close:
        g->suspended = 0;
        g->quit = 1;
        break;
    default: break;
    }
}

}  // namespace

void GUI_FormRedrawAll() {
    FormRunGlobals* g = G();
    if (!g) return;
    ++g->redraws;
    Form* cover = nullptr;
    // Searches downwards for the first form that fills the window with its frame; whatever lies
    // under it need not be drawn.
    for (Form* f = Top(g); f; f = FormOf(f->node.next, g)) {
        const Rect& b = f->bounds;
        if (b.x <= f->frameX && b.y <= f->frameY && b.x + b.w + 2 * f->frameX >= g->parent.w &&
            b.y + b.h + 2 * f->frameY >= g->parent.h) {
            cover = f;
            break;
        }
    }
    // Draw from the covering form (or the bottom one) up to the top.
    Form* f = cover;
    if (!f) {
        // The last form the walk reaches is the bottom one. An empty stack leaves f null, and
        // nothing is drawn.
        for (Form* k = Top(g); k; k = FormOf(k->node.next, g)) f = k;
    }
    // Each form's handler hears that its form was redrawn (its own drawing goes
    // over the form and under the forms above it).
    while (f) {
        GUI_FormDraw(f, true);
        // Cleared before the event, so that a handler asking for another draw is not overruled.
        f->drawPending = 0;
        GUI_FormSendEvent(f, formevt::drawn);
        // A handler may have closed forms meanwhile: go on only from a form
        // that is still on the stack.
        g = G();
        if (!g || !OnStack(g, f)) break;
        f = FormOf(f->node.prev, g);
    }
}

namespace {
void ApplyMinimum(const FormRunGlobals* g) {
    if (g->minW <= 0 && g->minH <= 0) return;
    const int pct = GFX_DisplayScale();
    HOST_DisplaySetMinimumSize(g->minW * pct / 100, g->minH * pct / 100);
}
}  // namespace

void GUI_SetMinimumWindow(int16_t width, int16_t height) {
    FormRunGlobals* g = G();
    if (!g) return;
    g->minW = std::max<int16_t>(width, 0);
    g->minH = std::max<int16_t>(height, 0);
    ApplyMinimum(g);
}

int16_t GUI_DisplayScaleAuto() {
    int pct = HOST_DisplayScaleHint();
    // A scale at which the smallest window would not fit on the display is
    // not chosen for the user: the largest smaller one that fits is.
    const FormRunGlobals* g = G();
    int w = 0, h = 0;
    if (g && g->minW > 0 && g->minH > 0 && HOST_DisplayUsableSize(&w, &h))
        while (pct > 100 && (g->minW * pct / 100 > w || g->minH * pct / 100 > h)) pct -= 25;
    return int16_t(pct);
}

void GUI_SetDisplayScale(int16_t percent) {
    const int before = GFX_DisplayScale();
    GFX_SetDisplayScale(percent);
    const int now = GFX_DisplayScale();
    if (now == before) return;
    FNT_FollowDisplayScale();
    const int16_t scale = int16_t(GFX_GetMetric(267));
    if (FormGlobals* fg = GUI_FormsGlobals()) fg->scale = scale;
    FormRunGlobals* g = G();
    if (!g) return;
    g->scale = scale;
    // The window keeps its proportion to the design: a window twice the
    // default size stays twice the new default size. The new minimum comes
    // first, so that the old one does not hold a shrinking window.
    int x = -1, y = -1, w = 0, h = 0;
    const bool open = HOST_DisplayGetPlace(&x, &y, &w, &h);
    ApplyMinimum(g);
    if (open) {
        const int nw = w * now / before, nh = h * now / before;
        if (HOST_DisplayIsShown()) HOST_DisplayResize(nw, nh);
        else HOST_DisplayPlace(x, y, nw, nh);
    }
    GUI_FormResizeAll();
}

// Brings the stack to the new window size without drawing: the running loops pick up the flags set
// at the end.
void GUI_FormResizeAll() {
    FormRunGlobals* g = G();
    if (!g) return;
    int w = 0, h = 0;
    if (HOST_DisplayGetSize(&w, &h)) g->parent = Rect{0, 0, int16_t(w), int16_t(h)};
    int16_t depth = int16_t(GFX_GetMetric(1));
    // The new screen size is set before any form is laid out against it.
    GUI_FormsSetScreen(g->parent.w, g->parent.h, depth);
    for (Form* f = Top(g); f; f = FormOf(f->node.next, g)) {
        f->screenW = g->parent.w;
        f->screenH = g->parent.h;
        // A window surface keeps the size the window had when it was made.
        if (f->surface) {
            Surface* s = static_cast<Surface*>(f->surface);
            GFX_SurfaceDestroy(&s);
            f->surface = nullptr;
        }
        // Forms loaded from resources are laid out again for the new size:
        // from the form cache, or by fitting (whose result is then cached).
        if (f->resType && f->layout) {
            // A form with the formatted flag bypasses the cache both ways: it is fitted anew each
            // time and the result is not stored.
            bool keep = !(f->flags & formflag::formatted);
            int16_t spacing = 0, fw = 0, fh = 0;
            if (keep && GUI_FormCacheFind(f->resRef, f->resType, f->checksum, f->screenW, f->screenH, &spacing, &fw,
                                          &fh) == 0) {
                GUI_FormRelayout(f, spacing, fw, fh);
            } else {
                GUI_FormRelayout(f, f->spacing, 0, 0);
                GUI_FormFit(f);
                if (keep)
                    GUI_FormCacheStore(f->resRef, f->resType, f->checksum, f->screenW, f->screenH, f->spacing,
                                       f->bounds.w, f->bounds.h);
            }
            GUI_FormInitObjects(f);
        }
        f->flags |= formflag::relaidOut;
        f->drawPending = 2;
    }
}
