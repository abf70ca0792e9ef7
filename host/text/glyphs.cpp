// Glyphs of the system sans-serif font through fontconfig and FreeType.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/host_text.h"

namespace {
struct FontFile {
    std::string path;
    int index = 0;
    bool found = false;
};

// One instance serves the whole process. Both failed and looked are sticky, so a library that
// would not start or a lookup that found nothing is not tried again for later fonts.
struct TextHost {
    FT_Library library = nullptr;
    bool failed = false;
    FontFile files[2];  // regular, bold
    bool looked[2] = {};
};
TextHost g_text;

// Starts FreeType on first use and hands out the same handle afterwards. Null means the start
// failed, now or at an earlier call.
FT_Library Library() {
    if (!g_text.library && !g_text.failed && FT_Init_FreeType(&g_text.library) != 0) {
        g_text.library = nullptr;
        g_text.failed = true;
    }
    return g_text.library;
}

// Looks up the system's sans-serif face at one weight in a loaded configuration.
void MatchFont(FcConfig* config, bool bold, FontFile& f) {
    FcPattern* pat = FcPatternCreate();
    if (!pat) return;
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // The configuration's rules and the defaults have to be filled into the pattern before
    // FcFontMatch, which compares complete patterns.
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pat, &result);
    if (match) {
        // The string handed out here belongs to the match, so it is copied into path before the
        // match is destroyed.
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            f.path = reinterpret_cast<const char*>(file);
            f.index = index;
            f.found = true;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
}

// The file of the system's sans-serif face at the given weight. Both weights
// are looked up with one loading of the font configuration, which is the
// costly part.
const FontFile& FindFont(bool bold) {
    if (!g_text.looked[bold]) {
        // Both flags are set before loading, so a configuration that cannot be loaded leaves both
        // entries with found false and is not loaded again.
        g_text.looked[0] = g_text.looked[1] = true;
        if (FcConfig* config = FcInitLoadConfigAndFonts()) {
            MatchFont(config, false, g_text.files[0]);
            MatchFont(config, true, g_text.files[1]);
            FcConfigDestroy(config);
        }
    }
    return g_text.files[bold];
}

// The glyph's own coverage pointer is left unset in the cache; HOST_GlyphGet fills it in the
// caller's copy from the vector.
struct CachedGlyph {
    std::vector<uint8_t> coverage;
    HostGlyph glyph{};
};
}  // namespace

struct HostFont {
    FT_Face face = nullptr;
    HostFontMetrics metrics{};
    bool emboldened = false;
    std::unordered_map<uint32_t, CachedGlyph> glyphs;
    ~HostFont() {
        if (face) FT_Done_Face(face);
    }
};

// Returns a font the caller must release with HOST_FontClose, or null for a height outside 1 to
// 1000, no library, no font file, or a face that cannot be opened or sized.
HostFont* HOST_FontOpen(int cellHeight, bool bold) {
    if (cellHeight <= 0 || cellHeight > 1000) return nullptr;
    FT_Library lib = Library();
    if (!lib) return nullptr;
    FontFile file = FindFont(bold);
    bool synthetic = false;
    // Without a bold match the regular file is used and its outlines are thickened later.
    if (!file.found && bold) {
        file = FindFont(false);
        synthetic = true;
    }
    if (!file.found) return nullptr;
    auto font = std::make_unique<HostFont>();
    if (FT_New_Face(lib, file.path.c_str(), file.index, &font->face) != 0) {
        font->face = nullptr;
        return nullptr;
    }
    // Sized like a Windows font created with a positive height: the cell
    // (ascent + descent) is cellHeight pixels.
    FT_Size_RequestRec req{};
    req.type = FT_SIZE_REQUEST_TYPE_CELL;
    // FreeType takes sizes in 64ths of a pixel, so a cell of 16 pixels is requested as 1024.
    req.height = FT_Long(cellHeight) * 64;
    if (FT_Request_Size(font->face, &req) != 0) return nullptr;
    FT_Size_Metrics& m = font->face->size->metrics;
    // Adding 32 rounds to the nearest pixel: 800 is 12.5 pixels and becomes 13. In a 16 pixel cell
    // that leaves a descent of 3; the clamp below keeps the descent from going negative.
    int ascent = int((m.ascender + 32) >> 6);
    if (ascent > cellHeight) ascent = cellHeight;
    font->metrics.ascent = ascent;
    font->metrics.descent = cellHeight - ascent;
    font->metrics.cellHeight = cellHeight;
    // A match for bold can still be a face that is not bold, so the face's own style flag is
    // checked as well.
    font->emboldened = synthetic || (bold && !(font->face->style_flags & FT_STYLE_FLAG_BOLD));
    return font.release();
}

void HOST_FontClose(HostFont* font) { delete font; }

void HOST_FontGetMetrics(HostFont* font, HostFontMetrics* out) {
    if (font && out) *out = font->metrics;
}

// Renders a glyph at its first request and answers later ones from the font's map. The coverage
// pointer given out stays valid until the font is closed, because map entries do not move when
// others are added.
bool HOST_GlyphGet(HostFont* font, uint32_t codepoint, HostGlyph* out) {
    if (!font || !out) return false;
    auto it = font->glyphs.find(codepoint);
    if (it == font->glyphs.end()) {
        CachedGlyph g;
        FT_Face face = font->face;
        // A character the font lacks gives index 0, which loads the font's missing-glyph shape.
        FT_UInt index = FT_Get_Char_Index(face, codepoint);
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
            FT_GlyphSlot slot = face->glyph;
            // The strength is in 64ths of a pixel, so 48 thickens the outline by three quarters of
            // a pixel. It must happen before rendering turns the outline into a bitmap.
            if (font->emboldened && slot->format == FT_GLYPH_FORMAT_OUTLINE)
                FT_Outline_Embolden(&slot->outline, 48);
            g.glyph.advance = int((slot->advance.x + 32) >> 6);
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 &&
                slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                const FT_Bitmap& bm = slot->bitmap;
                int w = int(bm.width), h = int(bm.rows);
                // The slot's bitmap is overwritten by the next load, so the pixels are copied.
                // Source rows may be padded; the copy is packed, which is why its pitch equals its
                // width.
                g.coverage.resize(size_t(w) * size_t(h));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        g.coverage[size_t(y) * w + x] = bm.buffer[ptrdiff_t(y) * bm.pitch + x];
                g.glyph.width = w;
                g.glyph.height = h;
                g.glyph.pitch = w;
                g.glyph.left = slot->bitmap_left;
                // Turns a height above the baseline into a distance down from the cell's top:
                // ascent 13 and bitmap_top 10 give 3.
                g.glyph.top = font->metrics.ascent - slot->bitmap_top;
            }
        }
        // Failed loads are cached too, as a glyph without pixels.
        it = font->glyphs.emplace(codepoint, std::move(g)).first;
    }
    *out = it->second.glyph;
    // A glyph without pixels, such as a space, gets a null pointer and zero size but keeps its
    // advance.
    out->coverage = it->second.coverage.empty() ? nullptr : it->second.coverage.data();
    if (!out->coverage) out->width = out->height = 0;
    return true;
}

// Goes through HOST_GlyphGet, so measuring a character also renders and caches it. A null font
// measures 0.
int HOST_GlyphAdvance(HostFont* font, uint32_t codepoint) {
    HostGlyph g;
    return HOST_GlyphGet(font, codepoint, &g) ? g.advance : 0;
}
