// The display scale the desktop asks for, worked out from its settings. The
// hosts gather the settings; the rules for reading them live here so that
// both hosts, and the tests, share them.
#pragma once

namespace host_scale {

// What the desktop says, in the order it is asked. Null or empty: not set.
struct Sources {
    const char* brisquelScale = nullptr;  // BRISQUEL_SCALE, a factor ("2", "1.5")
    const char* gdkScale = nullptr;       // GDK_SCALE, a whole factor
    const char* gdkDpiScale = nullptr;    // GDK_DPI_SCALE: with it GDK_SCALE is multiplied
                                          // by it and by Xft.dpi / 96, as GTK sizes text
    const char* xftDpi = nullptr;         // the X resource Xft.dpi ("192")
    double displayDpi = 0;                // the display's dots per inch; 0: unknown
};

// The scale in percent: the first source that holds a usable number (a
// positive one; anything else is passed over), divided by 96 for the two
// dots-per-inch sources, rounded to a quarter and kept within 100..400.
// 100 when no source holds one.
int Percent(const Sources& s);

// Whether a variable's text is a usable scale (the rule Percent applies).
bool Usable(const char* text);

// The value of Xft.dpi in the text of the X resource database
// ("Xft.dpi:\t192\n...") copied into value; null when the text has none.
const char* XftDpi(const char* resources, char (&value)[32]);

}  // namespace host_scale
