/*
 * Holds the form module's state between start and stop and measures text for the layout. A
 * measurement comes from an installed metrics hook if there is one, else from the text engine once
 * the graphics module is registered, else from a rough estimate per font. The setters do nothing
 * before GUI_FormsStart, while measuring works without the globals. GUI_FormsStop withdraws the
 * loader, frees the forms still stacked and only then unregisters the globals that hold the stack.
 */
#include "vrax/forms/form_module.h"

#include "vrax/forms/form_loader.h"
#include "vrax/forms/runtime.h"
#include "vrax/debug/debug.h"
#include "vrax/support/modules.h"
#include "vrax/text/text.h"

namespace {

// Line heights of the fonts at the standard text size (the text engine's
// figures: 3 pixels above and below the cell).
int16_t EstimatedLineHeight(int16_t font) {
    switch (font) {
    case 0: case 1: return 22;
    case 2: return 27;
    case 3: case 4: return 22;
    case 5: return 16;
    case 6: case 7: return 29;
    default: return 19;
    }
}

// About 7 pixels per character for a 22-pixel line, in proportion otherwise.
int16_t EstimatedWidth(const char* text, int16_t font) {
    int n = 0;
    while (text[n] && text[n] != '\n') ++n;
    // Multiplying before dividing rounds once for the whole text: four characters of font 5 give 4
    // * (16 - 6) * 7 / 16 = 17.
    return int16_t(n * (EstimatedLineHeight(font) - 6) * 7 / 16);
}

}  // namespace

FormGlobals* GUI_FormsGlobals() { return MOD_Get<FormGlobals>(modid::forms); }

Err GUI_FormsStart() {
    if (GUI_FormsGlobals()) return 0;
    FormGlobals* g = nullptr;
    if (MOD_Register(&g, modid::forms) != 0) return errc::noMemory;
    NODE_ListInit(&g->stack);
    g->scale = 512;
    g->serial = 1;
    g->textSize = 100;
    g->layoutParent = {0, 0, 800, 480};
    g->screenDepth = 24;
    // GUI_FormDo loads its forms through this loader.
    if (FormRunGlobals* run = GUI_FormRunGlobals()) {
        // A loader installed earlier is kept; GUI_FormsStop likewise clears the pointer only while
        // it still holds this one.
        if (!run->load) run->load = GUI_FormLoadDefault;
        g->layoutParent = run->parent;
        g->scale = run->scale > 0 ? run->scale : 512;
    }
    return 0;
}

void GUI_FormsStop() {
    FormGlobals* g = GUI_FormsGlobals();
    if (!g) return;
    if (FormRunGlobals* run = GUI_FormRunGlobals(); run && run->load == GUI_FormLoadDefault) run->load = nullptr;
    // An empty stack points back to its own head. The loop ends only because GUI_FormFree unlinks
    // the top form.
    while (g->stack.next != reinterpret_cast<Node*>(&g->stack)) {
        Form* f = reinterpret_cast<Form*>(g->stack.next);
        GUI_FormFree(&f);
    }
    MOD_Unregister(modid::forms);
}

void GUI_FormsSetScreen(int16_t width, int16_t height, int16_t depth) {
    if (FormGlobals* g = GUI_FormsGlobals()) {
        g->layoutParent = {0, 0, width, height};
        g->screenDepth = depth;
    }
}

void GUI_FormsSetMetrics(const FormTextMetrics* metrics) {
    if (FormGlobals* g = GUI_FormsGlobals()) g->metrics = metrics ? *metrics : FormTextMetrics{};
}

// The text engine measures once its module is started.
bool TextEngine() { return MOD_Get<void>(modid::graphics) != nullptr; }

int16_t GUI_TextWidth(const char* text, int16_t font) {
    if (!text) return 0;
    FormGlobals* g = GUI_FormsGlobals();
    if (g && g->metrics.width) return g->metrics.width(text, font);
    if (TextEngine()) {
        int16_t n = 0;
        while (text[n] && text[n] != '\n' && n < 32767) ++n;
        return n ? TXT_GetWidth(nullptr, text, n, 2, font) : 0;
    }
    return EstimatedWidth(text, font);
}

int16_t GUI_LineHeight(int16_t font) {
    FormGlobals* g = GUI_FormsGlobals();
    if (g && g->metrics.lineHeight) return g->metrics.lineHeight(font);
    if (TextEngine()) return FNT_LineHeight(uint32_t(font));
    return EstimatedLineHeight(font);
}

int16_t GUI_TextHeight(const char* text, int16_t font, int16_t wrapWidth, uint32_t flags, int16_t* widest) {
    if (!text) text = "";
    FormGlobals* g = GUI_FormsGlobals();
    if (g && g->metrics.height) return g->metrics.height(text, font, wrapWidth, flags, widest);
    // With a replaced width function the engine is passed over, so that heights come from the same
    // widths that GUI_TextWidth reports.
    if (TextEngine() && !(g && g->metrics.width)) {
        int16_t w = 0;
        int16_t h = TXT_GetHeight(nullptr, text, 0, 2, font, 7, (flags & TXT_MultiLine) ? wrapWidth : 0, 6, flags,
                                  txttag::outWidth, &w);
        if (widest) *widest = w;
        return h;
    }
    // Estimate: each line (only the first without 0x40) wrapped by width.
    int16_t line = GUI_LineHeight(font);
    if (flags & TXT_Tight) --line;
    int lines = 0, widestLine = 0;
    const char* p = text;
    // An empty text still counts as one line, and a final line feed adds none.
    do {
        int16_t w = GUI_TextWidth(p, font);
        // Rounds up: a 250-pixel line wrapped at 100 takes (250 + 99) / 100 = 3 rows and counts as
        // 100 wide.
        int rows = (flags & TXT_MultiLine) && wrapWidth > 0 && w > wrapWidth ? (w + wrapWidth - 1) / wrapWidth : 1;
        lines += rows;
        int shown = rows > 1 ? wrapWidth : w;
        if (shown > widestLine) widestLine = shown;
        while (*p && *p != '\n') ++p;
        if (*p) ++p;
    } while (*p && (flags & TXT_MultiLine));
    if (widest) *widest = int16_t(widestLine);
    // Tight lines are one pixel lower, with one pixel added back for the whole text: three
    // 22-pixel lines give 3 * 21 + 1 = 64.
    return int16_t(lines * line + ((flags & TXT_Tight) ? 1 : 0));
}

void GUI_FormsDebug(Tag channel, const char* text) {
    // Passed through "%s" so that percent signs in the text are not read as formats.
    DBG_Print(channel, 0, 0, 0, "%s", text);
    if (FormGlobals* g = GUI_FormsGlobals(); g && g->debugHook) g->debugHook(channel, text);
}

int16_t GUI_TextSize() {
    if (TextEngine()) return int16_t(FNT_GetOption(2));
    FormGlobals* g = GUI_FormsGlobals();
    return g ? g->textSize : 100;
}
