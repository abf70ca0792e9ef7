/*
 * Turns a form resource, a run of big-endian four-letter words, into a Form record with its list
 * of controls, placed and ready to run. GUI_FormLoadV makes the record, asks the form cache for a
 * known layout, has GUI_FormParse read the resource, fills in message texts, and fits and stores
 * the layout when the cache had none. GUI_FormParse can go over the same resource again with fewer
 * passes; objects are then found by their place in the resource, so its walk must count them alike
 * each time. Whether the form runtime is started decides which list holds the form and which
 * destructor its objects get.
 */
#include "vrax/forms/form_loader.h"

#include <algorithm>

#include "vrax/controls/controls.h"
#include "vrax/forms/form_module.h"
#include "vrax/forms/layout.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/resources/resources.h"
#include "vrax/support/memory.h"

namespace {

// Objects are numbered 9000, 9001 and so on in resource order. The number stays in defaultId when
// `Iden` changes the id, so a later parse can find the same object again.
constexpr uint16_t kFirstDefaultId = 9000;
// The first member of the strip with default id 9002 gets 9002 + 1000 + 1 = 10003.
constexpr uint16_t kMemberIdOffset = 1000;
constexpr int kStripMembers = 9;  // a strip holds at most ten buttons: itself and nine members

// The casts come before the shifts: a byte of 0x80 or more shifted by 24 as a signed int would not
// fit. The caller makes sure that four bytes are there.
uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// A run of big-endian words; `p` never passes `end`.
struct Cursor {
    // word() reads four bytes without a check, so has() comes first. skip() stops at `end`, and a
    // tail of one to three bytes makes has() false, which ends the parsing loops.
    const uint8_t* p;
    const uint8_t* end;
    bool has(long n = 4) const { return end - p >= n; }
    Tag word() const { return Be32(p); }
    void skip(long n = 4) { p += std::min<long>(n, end - p); }
};

// A number is one word: '#', '_' and a 16-bit big-endian value, so 5 is stored as '#', '_', 0, 5.
// A third byte of '_' means an ordinary word.
bool IsNumber(const Cursor& c) { return c.has() && c.p[0] == '#' && c.p[1] == '_' && c.p[2] != '_'; }

// Four capitals mark a chunk with a length, such as an object or a colour; mixed case marks a
// plain word. `PLST` is all capitals but has no length, so GUI_FormParse handles it before it gets
// to this test.
bool IsUpperKind(Tag t) {
    for (int s = 24; s >= 0; s -= 8) {
        char ch = char((t >> s) & 0xFF);
        if (ch < 'A' || ch > 'Z') return false;
    }
    return true;
}

// A text token at the cursor ("Text", characters, NUL, padding). Null when the
// text has no NUL before the end: the rest of the run is then given up.
const char* ReadText(Cursor& c) {
    // Steps over the word `Text` itself; the characters start right behind it.
    c.skip();
    const uint8_t* s = c.p;
    const uint8_t* nul = std::find(s, c.end, uint8_t(0));
    if (nul == c.end) {
        c.p = c.end;
        return nullptr;
    }
    // The text and its NUL are rounded up to whole words: "Cancel" takes 6 + 1 = 7 bytes, so 8 are
    // skipped. The pointer returned lies in the resource bytes, so it must be copied before the
    // resource is released.
    c.skip(((nul - s) + 1 + 3) & ~3L);
    return reinterpret_cast<const char*>(s);
}

// A chunk at the cursor: its payload, and the cursor moved past it. False
// (and the rest of the run given up) when the length runs past the end.
bool ReadChunk(Cursor& c, Cursor* payload) {
    // A chunk starts with eight bytes: its kind and its payload length.
    if (!c.has(8)) {
        c.p = c.end;
        return false;
    }
    const uint32_t len = Be32(c.p + 4);
    const uint8_t* s = c.p + 8;
    // The length is compared with the bytes that are left, not added to the pointer, so a huge
    // value cannot wrap round and pass.
    if (len > uint32_t(c.end - s)) {
        c.p = c.end;
        return false;
    }
    *payload = {s, s + len};
    // The payload keeps the exact length while the cursor also passes the padding: a length of 10
    // moves it by 12.
    c.p = s;
    c.skip((long(len) + 3) & ~3L);
    return true;
}

// A value expression (ids, fonts, limits): not scaled.
int32_t EvalValue(Form* f, Cursor& c, bool* isAuto = nullptr, int32_t* second = nullptr) {
    // The layout evaluator does the reading: the value comes back as x, a second one as y, and c.p
    // is moved past the expression. `isAuto` tells the caller that the resource left the choice
    // open, so that x is not to be used.
    int16_t x = 0, y = 0;
    uint32_t modes[4];
    const Rect parent{0, 0, f->bounds.w, f->bounds.h};
    GUI_LayoutEval(f, &x, &y, nullptr, nullptr, modes, &c.p, c.end, &parent, nullptr, f->spacing, false);
    if (isAuto) *isAuto = (modes[0] & laymode::automatic) != 0;
    if (second) *second = y;
    return x;
}

// Takes the word and the one behind it. A run that ends after the word gives 0, and the cursor
// stays at the end.
Tag ReadTagOperand(Cursor& c) {
    c.skip();
    if (!c.has()) return 0;
    Tag t = c.word();
    c.skip();
    return t;
}

// ---------------------------------------------------------------- objects

void FreeTexts(Control* o) {
    // Each text and the array that holds them are separate MEM blocks. The fields are cleared
    // afterwards, so a second call does nothing and AppendText can start again from an empty list.
    if (o->texts) {
        for (int16_t i = 0; i < o->textCount; ++i) {
            void* t = o->texts[i];
            MEM_Free(&t, 0);
        }
        void* a = o->texts;
        MEM_Free(&a, 0);
    }
    o->texts = nullptr;
    o->textCount = 0;
}

// Node destructor for objects made without the form runtime. The cast relies on the Node being the
// first member of Control.
Err DestroyObject(Node* n, uint32_t) {
    auto* o = reinterpret_cast<Control*>(n);
    FreeTexts(o);
    GUI_FreeKeep(&o->layout);
    if (o->checks) {
        void* p = o->checks;
        MEM_Free(&p, 0);
        o->checks = nullptr;
    }
    if (o->edit) {
        void* p = o->edit;
        MEM_Free(&p, 0);
        o->edit = nullptr;
    }
    return 0;
}

// Counterpart for forms that the loader keeps on its own list. The objects go first, each through
// the destructor it was created with.
Err DestroyForm(Node* n, uint32_t) {
    auto* f = reinterpret_cast<Form*>(n);
    NODE_DestroyAll(&f->objects, true, 0);
    GUI_FreeKeep(&f->layout);
    if (f->title) {
        void* p = f->title;
        MEM_Free(&p, 0);
        f->title = nullptr;
    }
    return 0;
}

// Returns a MEM block that the caller owns, or null when there is no memory. The last byte is set
// here, so the copy is terminated whatever STR_CopyN leaves there.
char* CopyText(const char* s) {
    int16_t n = STR_Length(s);
    char* out = nullptr;
    if (MEM_NEW(&out, uint32_t(n) + 1, 0) != 0) return nullptr;
    STR_CopyN(out, s, int16_t(n + 1));
    out[n] = 0;
    return out;
}

// An '&' marks the next character as the mnemonic; the '&' is removed.
void TakeMnemonic(Control* o, char* text) {
    // "Sa&ve" becomes "Save" with mnemonic 'v' at position 2; capitals are stored in lower case,
    // so "&OK" gives 'o' at 0.
    char* amp = const_cast<char*>(STR_FindChar(text, '&'));
    if (!amp) return;
    const long pos = amp - text;
    // Moves the rest of the text, its NUL included, one place to the left within the same block.
    for (char* p = amp; *p; ++p) p[0] = p[1];
    const char ch = *amp;
    // An '&' at the very end is dropped and marks nothing. Positions above 127 do not fit the
    // int8_t field, so such a text gets no mnemonic.
    if (!ch || pos > 127) return;
    o->mnemonic = (ch >= 'A' && ch <= 'Z') ? char(ch + 32) : ch;
    o->mnemonicPos = int8_t(pos);
}

// Adds a copy of `s` by building an array one entry longer. The old array is given up only after
// both allocations worked, so a failure leaves the object as it was.
bool AppendText(Control* o, const char* s) {
    if (o->textCount >= 0x7FFF) return false;
    char* copy = CopyText(s);
    if (!copy) return false;
    char** list = nullptr;
    if (MEM_NEW(&list, uint32_t(o->textCount + 1) * sizeof(char*), 0) != 0) {
        void* p = copy;
        MEM_Free(&p, 0);
        return false;
    }
    for (int16_t i = 0; i < o->textCount; ++i) list[i] = o->texts[i];
    list[o->textCount] = copy;
    if (o->texts) {
        void* a = o->texts;
        MEM_Free(&a, 0);
    }
    o->texts = list;
    // Only the first text of a button carries a mnemonic; in later texts, and in other kinds of
    // object, an '&' stays as it is.
    if (o->textCount++ == 0 &&
        (o->kind == ctlkind::butn || o->kind == ctlkind::btns || o->kind == ctlkind::push))
        TakeMnemonic(o, copy);
    return true;
}

// The list is a ring closed by the NodeList itself, so the walk ends when it is back at that
// address, and an empty list ends at once.
Control* FindByDefaultId(Form* f, uint16_t defaultId) {
    Node* sentinel = reinterpret_cast<Node*>(&f->objects);
    for (Node* n = f->objects.next; n != sentinel; n = n->next)
        if (reinterpret_cast<Control*>(n)->defaultId == defaultId) return reinterpret_cast<Control*>(n);
    return nullptr;
}

// The four modes stand for left, top, width and height. A button strip differs only in its top,
// which goes to the bottom of the form.
void DefaultModes(Tag kind, uint32_t modes[4]) {
    modes[0] = modes[2] = modes[3] = laymode::automatic;
    modes[1] = kind == ctlkind::btns ? laymode::automatic | laymode::bottom : laymode::automatic;
}

// Bounds 0 and the kind's default modes, before an object's `Rect` is read.
void ResetLayout(Control* o) {
    // Objects with fixed bounds keep both their bounds and their kept expression through a new
    // layout.
    if (o->flags & ctlflag::fixedBounds) return;
    o->bounds = {};
    uint32_t modes[4];
    DefaultModes(o->kind, modes);
    // The old expression is released before a new one is stored in the same field. The one stored
    // here has no bytes, just modes, and stays in force if the resource gives no `Rect` or `Cord`.
    GUI_FreeKeep(&o->layout);
    GUI_KeepExpression(&o->layout, nullptr, 0, nullptr, 0, modes);
}

Control* NewObject(Form* f, Tag kind, uint16_t defaultId) {
    Node* n = nullptr;
    // Forms of the running form stack are torn down by the runtime, whose
    // object destructor also frees what the controls added.
    NodeDestroyFn destroy = GUI_FormRunGlobals() ? GUI_FormDestroyObject : DestroyObject;
    if (NODE_New(&n, sizeof(Control), destroy) != 0) return nullptr;
    auto* o = reinterpret_cast<Control*>(n);
    // NODE_Insert leaves the count to the caller, so the two lines belong together.
    NODE_Insert(&f->objects, n, false);
    ++f->objects.count;
    o->form = f;
    o->kind = kind;
    // The id starts as the default id and stays so unless an `Iden` gives a real number.
    o->defaultId = o->id = defaultId;
    o->mnemonicPos = -1;
    using namespace ctlkind;
    if (kind == feld) o->limit = 32767;
    if (kind == btns || kind == butn || kind == clst || kind == list || kind == push || kind == rept)
        o->frameX = o->frameY = 1;
    if (kind == fstr || kind == fbmp || kind == TAG("PLST")) o->flags |= ctlflag::noPrevious | ctlflag::overlap;
    if (kind == mess) o->font = 1;
    if (kind == vdrg || kind == hdrg) o->limit = o->limit2 = 32767;
    return o;
}

// Returns the flag bit for a word, and 0 for a word that is no flag, which ParseObject then skips.
// Two words can share a bit: `Laln` and `Lanc` both give 0x40.
uint32_t FlagOf(Tag w) {
    switch (w) {
    case TAG("Ovlp"): return 0x00000001;
    case TAG("Nonu"): return 0x00000004;
    case TAG("Nfrm"): return 0x00000010;
    case TAG("Bfrm"): return 0x00000020;
    case TAG("Laln"): case TAG("Lanc"): return 0x00000040;
    case TAG("Raln"): case TAG("Ranc"): return 0x00000080;
    case TAG("Dsze"): return 0x00000200;
    case TAG("Fsze"): return 0x00000400;
    case TAG("Mlin"): return 0x00000800;
    case TAG("Nedt"): return 0x00001000;
    case TAG("Numb"): return 0x00002000;
    case TAG("Undr"): return 0x00004000;
    case TAG("Bscr"): return 0x00008000;
    case TAG("Bsel"): return 0x00010000;
    case TAG("SAll"): case TAG("GSek"): return 0x00020000;
    case TAG("NTap"): case TAG("Shft"): return 0x00080000;
    case TAG("Rfrm"): return 0x00100000;
    case TAG("Slnt"): return 0x00200000;
    case TAG("Invt"): return 0x00400000;
    case TAG("Mask"): return 0x00800000;
    case TAG("UDrw"): return 0x01000000;
    case TAG("Nprv"): return 0x80000000;
    default: return 0;
    }
}

// These words become the object's action, and the word behind each is its parameter. A word
// missing here would be skipped alone, and its operand then read as a word of its own.
bool IsCommand(Tag w) {
    switch (w) {
    case TAG("Goto"): case TAG("Popu"): case TAG("Lstg"): case TAG("Rtrn"): case TAG("Scup"):
    case TAG("Scdn"): case TAG("Vlup"): case TAG("Vldn"): case TAG("CtTx"): case TAG("CpTx"):
    case TAG("PsTx"): case TAG("SlTx"): case TAG("UnTx"): case TAG("HpTx"): case TAG("Keyb"):
    case TAG("CPck"): case TAG("DPck"): case TAG("TPck"):
        return true;
    default:
        return false;
    }
}

// Shared by all objects of one parse. `prev` holds the bounds of the object before, which layout
// expressions can refer to, so objects must be handled in resource order.
struct ParseState {
    Form* form;
    uint16_t passes;
    int16_t spacing;
    LayoutPrev prev;
};

// A button strip's member `index` (1 for the first), created or found again.
Control* StripMember(ParseState& st, Control* strip, int index) {
    const uint16_t id = uint16_t(strip->defaultId + kMemberIdOffset + index);
    Control* m = nullptr;
    if (st.passes & formpass::create) {
        m = NewObject(st.form, ctlkind::btns, id);
        if (!m) return nullptr;
        // Buttons are tagged by position: the strip itself is 1 and member `index` is index + 1.
        // Member 2, the third button, thus has tag 3, with 2 to its left and 4 to its right.
        m->tag = Tag(index + 1);
        m->frameX = m->frameY = 1;
        m->tabL = Tag(index);
        m->tabR = Tag(index + 2);
        if (index == 1) strip->tabR = 2;
    } else {
        m = FindByDefaultId(st.form, id);
    }
    if (m && (st.passes & formpass::layout)) ResetLayout(m);
    return m;
}

// Members of a strip that stands at a row of its own choosing follow it there:
// each keeps the previous button's top (and its width or height where the
// strip gave them) and goes to its right. Members of a strip whose row is
// automatic keep the automatic rules, which put them beside it at the bottom.
void FollowStrip(const Control* strip, Control* m) {
    const auto* k = static_cast<const LayoutKeep*>(strip->layout);
    // Nothing changes when the strip's top is automatic or the member has fixed bounds.
    if (!k || (k->modes[1] & laymode::automatic) || (m->flags & ctlflag::fixedBounds)) return;
    // In the order left, top, width, height. A strip with given width and automatic height yields
    // `Auto Prvt Prvw Auto`.
    const Tag words[4] = {TAG("Auto"), TAG("Prvt"), (k->modes[2] & laymode::automatic) ? TAG("Auto") : TAG("Prvw"),
                          (k->modes[3] & laymode::automatic) ? TAG("Auto") : TAG("Prvh")};
    // The words are written out high byte first, as they would stand in a resource, because that
    // is the form in which expressions are kept and evaluated.
    uint8_t bytes[16];
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = uint8_t(words[i] >> (24 - 8 * b));
    GUI_FreeKeep(&m->layout);
    GUI_KeepExpression(&m->layout, bytes, sizeof bytes, nullptr, 0, nullptr);
}

// The cursor is a copy, so the caller's position does not depend on how much of the payload is
// read. Each branch must move `c` on, or the loop would not end.
void ParseObject(ParseState& st, Control* o, Cursor c) {
    Form* f = st.form;
    const uint16_t passes = st.passes;
    const bool layout = (passes & formpass::layout) && !(o->flags & ctlflag::fixedBounds);
    int textIndex = 0;
    Control* members[kStripMembers + 1] = {};
    int memberCount = 0;
    while (c.has()) {
        if (IsNumber(c)) {
            c.skip();
            continue;
        }
        const Tag w = c.word();
        switch (w) {
        case TAG("Iden"): {
            c.skip();
            bool isAuto = false;
            int32_t v = EvalValue(f, c, &isAuto);
            // An automatic id leaves the default id in place.
            if (!isAuto) o->id = uint16_t(v);
            break;
        }
        case TAG("Tagg"): o->tag = ReadTagOperand(c); break;
        case TAG("Rect"):
        case TAG("Cord"): {
            c.skip();
            // The expression is evaluated in every pass, with its results thrown away, because
            // that is how its end is found. The bytes from `start` up to there are what gets kept.
            const uint8_t* start = c.p;
            const Rect parent{0, 0, f->bounds.w, f->bounds.h};
            GUI_LayoutEval(f, nullptr, nullptr, nullptr, nullptr, nullptr, &c.p, c.end, &parent, &st.prev.bounds,
                           st.spacing, true);
            if (layout) {
                // `Cord` gives a position only; these two words complete it with automatic width
                // and height.
                static const uint8_t kAutoAuto[8] = {'A', 'u', 't', 'o', 'A', 'u', 't', 'o'};
                const bool cord = w == TAG("Cord");
                GUI_KeepExpression(&o->layout, start, uint16_t(std::min<long>(c.p - start, 0xFFF0)),
                                   cord ? kAutoAuto : nullptr, cord ? 8 : 0, nullptr);
                // The object's own bounds are worked out at once, with the bounds of the object
                // before it as reference.
                GUI_EvalObject(f, o, st.prev, st.spacing);
            }
            break;
        }
        case TAG("Text"): {
            const char* s = ReadText(c);
            if (!s) break;
            // The first text of a strip belongs to the strip; each further one makes or finds a
            // member button.
            if (o->kind == ctlkind::btns && textIndex > 0) {
                // Texts after the tenth are read and counted but make no button, which also keeps
                // `members` within its size.
                if (textIndex <= kStripMembers) {
                    Control* m = StripMember(st, o, textIndex);
                    if (m) {
                        members[memberCount++] = m;
                        if (passes & formpass::texts) {
                            // GUI_FormParse clears the texts of the strip only, so a member's old
                            // text has to go here, or a second parse would add to it.
                            FreeTexts(m);
                            AppendText(m, s);
                        }
                    }
                }
            } else {
                // The strip is its own first button, so tag 1 replaces a tag read earlier.
                if (o->kind == ctlkind::btns) o->tag = 1;
                if (passes & formpass::texts) AppendText(o, s);
            }
            ++textIndex;
            break;
        }
        case TAG("Font"): c.skip(); o->font = int16_t(EvalValue(f, c)); break;
        case TAG("Grup"): case TAG("Maxc"): case TAG("DMax"): c.skip(); o->limit = EvalValue(f, c); break;
        case TAG("DNob"): c.skip(); o->limit2 = EvalValue(f, c); break;
        case TAG("Bmap"): {
            c.skip();
            int32_t v = EvalValue(f, c);
            // A bitmap that is already set stays, whether from `Imag` or from an earlier parse.
            if (!o->bitmap) o->bitmap = uint32_t(v);
            break;
        }
        case TAG("Imag"): o->bitmap = ReadTagOperand(c); break;
        case TAG("Tbtg"):
            o->tableTag = ReadTagOperand(c);
            // GUI_FormGetObject returns such an object only when no other one matches.
            o->flags |= ctlflag::layoutHidden;
            break;
        case TAG("TabU"): o->tabU = ReadTagOperand(c); break;
        case TAG("TabD"): o->tabD = ReadTagOperand(c); break;
        case TAG("TabL"): o->tabL = ReadTagOperand(c); break;
        case TAG("TabR"): o->tabR = ReadTagOperand(c); break;
        case TAG("Chek"):
            c.skip();
            if (passes & formpass::values) o->value = 1;
            break;
        case TAG("Slct"):
            c.skip();
            // Values are set only in their own pass. Otherwise a parse for layout alone would tick
            // a box again that the user had cleared.
            if (passes & formpass::values) {
                o->value = 1;
                o->flags |= ctlflag::selected;
            }
            break;
        case TAG("KDwn"):
            c.skip();
            o->action = TAG("KDwn");
            o->actionParam = uint32_t(EvalValue(f, c));
            break;
        default:
            // Commands are tested before flags because they take an operand; a flag is one word.
            if (IsCommand(w)) {
                o->action = w;
                o->actionParam = ReadTagOperand(c);
            } else if (uint32_t bit = FlagOf(w)) {
                c.skip();
                if (passes & formpass::values) o->flags |= bit;
                if (w == TAG("Nfrm")) o->frameX = o->frameY = 0;
            } else {
                c.skip();  // unknown: one word at a time
            }
            break;
        }
    }
    // Comes after the loop, so an editable field has its frame even where `Nfrm` took it away.
    if (o->kind == ctlkind::feld && !(o->flags & ctlflag::readOnly)) o->frameX = o->frameY = 1;
    if (passes & formpass::layout) {
        GUI_PlaceObject(f, o, st.prev, st.spacing);
        // Members are placed after the strip and in order, so each finds the button to its left as
        // the previous object.
        for (int i = 0; i < memberCount; ++i) {
            FollowStrip(o, members[i]);
            GUI_EvalObject(f, members[i], st.prev, st.spacing);
            GUI_PlaceObject(f, members[i], st.prev, st.spacing);
        }
    }
}

// A colour chunk: one text of '#' and six hexadecimal digits.
void ReadColour(Cursor payload, uint32_t* colour) {
    // A payload that is not a text starting with '#' leaves the colour as it was.
    if (!payload.has() || payload.word() != TAG("Text")) return;
    const char* s = ReadText(payload);
    if (!s || s[0] != '#') return;
    *colour = STR_ParseHex(s + 1) & 0xFFFFFF;
}

// The background has index 0, so "not a colour" must be -1 and callers test for >= 0.
int ColourIndex(Tag w) {
    switch (w) {
    case TAG("FOCO"): return fcBackground;
    case TAG("TICO"): return fcTitle;
    case TAG("BGCO"): return fcFace;
    case TAG("FGCO"): return fcText;
    case TAG("FRCO"): return fcFrame;
    case TAG("FLCO"): return fcSelFill;
    case TAG("TXCO"): return fcSelText;
    default: return -1;
    }
}

// The seven form colours from the controls' colour table: indexes 0, 1, 4, 5,
// 3, 6 and 7.
void DefaultColours(Form* f) {
    // Listed in the order of FormColor. Set before the parse, so colour chunks in the resource
    // replace them.
    const int16_t index[fcCount] = {0, 1, 4, 5, 3, 6, 7};
    for (int i = 0; i < fcCount; ++i) f->colors[i] = CTL_UiColor(nullptr, index[i]);
}

}  // namespace

// The size times 65536 plus the bytes taken as signed, wrapping at 32 bits. The two bytes 1 and
// 0xFF give 131072 + 1 - 1 = 131072. Cache records hold values made from this sum, so another
// formula would turn them into misses.
uint32_t GUI_FormChecksum(const void* bytes, uint32_t size) {
    uint32_t sum = size * 65536u;
    auto* p = static_cast<const int8_t*>(bytes);
    for (uint32_t i = 0; i < size; ++i) sum += uint32_t(int32_t(p[i]));
    return sum;
}

// `v` may be an id or a tag, and the first match in list order wins. The first pass leaves out
// layout-hidden objects and the second takes them too. A `v` of 0 finds the first object whose tag
// is 0.
Control* GUI_FormGetObject(Form* form, uint32_t v) {
    if (!form) return nullptr;
    Node* sentinel = reinterpret_cast<Node*>(&form->objects);
    for (int pass = 0; pass < 2; ++pass)
        for (Node* n = form->objects.next; n != sentinel; n = n->next) {
            auto* c = reinterpret_cast<Control*>(n);
            if (pass == 0 && (c->flags & ctlflag::layoutHidden)) continue;
            if (c->id == v || c->tag == v) return c;
        }
    return nullptr;
}

Err GUI_FormParse(Form* f, uint16_t passes, int16_t spacing, int16_t width, int16_t height) {
    FormGlobals* g = GUI_FormsGlobals();
    if (!g || !f) return GUI_NotStarted;
    // Stored before anything is read, because EvalValue takes the spacing from the form.
    f->spacing = spacing;
    // Starts the layout afresh: a form without a `Rect` is placed with all four modes automatic.
    if (passes & formpass::layout) {
        f->bounds = {};
        const uint32_t autoModes[4] = {laymode::automatic, laymode::automatic, laymode::automatic,
                                       laymode::automatic};
        GUI_FreeKeep(&f->layout);
        GUI_KeepExpression(&f->layout, nullptr, 0, nullptr, 0, autoModes);
    }
    if (f->resType == restype::alrt) {
        f->flags |= formflag::modal;
        f->frameX = f->frameY = 4;
    }
    void* h = nullptr;
    // The resource is fetched anew for each parse, and every way out from here on releases it.
    auto* res = static_cast<const uint8_t*>(RES_Get(&h, f->resType, f->resRef));
    if (!res) return GUI_ParseError;
    const uint32_t size = RES_Size(h);
    if (size < 8 || (Be32(res) != restype::form && Be32(res) != restype::alrt)) {
        RES_Release(&h);
        return GUI_ParseError;
    }
    // The stored length is cut to what the resource really holds. The size check above keeps size
    // - 8 from going below zero.
    Cursor c{res + 8, res + 8 + std::min<uint32_t>(Be32(res + 4), size - 8)};
    ParseState st{f, passes, spacing, GUI_TitlePrevious(f)};
    // Counting starts again with each parse, which gives the nth object the same default id every
    // time.
    uint16_t nextDefault = kFirstDefaultId;
    while (c.has()) {
        if (IsNumber(c)) {
            c.skip();
            continue;
        }
        const Tag w = c.word();
        switch (w) {
        case TAG("Iden"): {
            c.skip();
            bool isAuto = false;
            int32_t v = EvalValue(f, c, &isAuto);
            // An automatic form id is the form's serial number.
            f->id = isAuto ? f->serial : uint16_t(v);
            break;
        }
        case TAG("Tagg"): f->tag = ReadTagOperand(c); break;
        case TAG("Rect"): {
            c.skip();
            const uint8_t* start = c.p;
            const Rect parent{0, 0, int16_t(g->layoutParent.w - g->marginX), int16_t(g->layoutParent.h - g->marginY)};
            GUI_LayoutEval(f, nullptr, nullptr, nullptr, nullptr, nullptr, &c.p, c.end, &parent, nullptr, spacing,
                           true);
            // Only the expression is kept here; the form gets its bounds at `FBeg`.
            if (passes & formpass::layout)
                GUI_KeepExpression(&f->layout, start, uint16_t(std::min<long>(c.p - start, 0xFFF0)), nullptr, 0,
                                   nullptr);
            break;
        }
        case TAG("Modl"):
            c.skip();
            f->flags |= formflag::modal;
            f->frameX = f->frameY = 4;
            break;
        case TAG("Save"): c.skip(); f->flags |= formflag::saveBits; break;
        case TAG("NoFX"): c.skip(); f->flags |= formflag::noFx; break;
        case TAG("Info"): c.skip(); f->flags |= formflag::alertInfo; break;
        case TAG("Conf"): c.skip(); f->flags |= formflag::alertConf; break;
        case TAG("Warn"): c.skip(); f->flags |= formflag::alertWarn; break;
        case TAG("Errr"): c.skip(); f->flags |= formflag::alertError; break;
        case TAG("Dflt"):
        case TAG("Escp"): {
            c.skip();
            if (!c.has()) break;
            uint32_t v;
            if (IsNumber(c)) {
                uint32_t n = (uint32_t(c.p[2]) << 8) | c.p[3];
                // Numbers below 10 are positions in a button strip and become the button's tag: 2
                // gives 3, the third button. Numbers from 10 up are taken as they stand.
                v = n < 10 ? n + 1 : n;
            } else {
                v = c.word();
            }
            c.skip();
            // The default button also gets the navigation focus.
            if (w == TAG("Dflt")) f->defaultButton = f->focus = v;
            else f->cancelButton = v;
            break;
        }
        case TAG("Help"): c.skip(); f->helpId = uint32_t(EvalValue(f, c)); break;
        case TAG("Hptg"): f->helpTag = ReadTagOperand(c); break;
        case TAG("Menu"): c.skip(); f->menuId = uint32_t(EvalValue(f, c)); break;
        case TAG("Mntg"): f->menuTag = ReadTagOperand(c); break;
        case TAG("Kmtg"): f->keyMapTag = ReadTagOperand(c); break;
        // Stored as id + 1, so timer 0 differs from a field of 0.
        case TAG("Tmid"): c.skip(); f->timerId = uint32_t(EvalValue(f, c)) + 1; break;
        case TAG("Tmtg"): f->timerId = ReadTagOperand(c); break;
        case TAG("Tmvl"): c.skip(); f->timerInterval = uint32_t(EvalValue(f, c)); break;
        case TAG("PLST"): {
            c.skip();
            int32_t list = 0;
            // One expression holds two values: the trigger's id as x and the list's id as y. The
            // trigger must stand earlier in the resource, since only objects already on the list
            // are searched.
            const int32_t trigger = EvalValue(f, c, nullptr, &list);
            Node* sentinel = reinterpret_cast<Node*>(&f->objects);
            for (Node* n = f->objects.next; n != sentinel; n = n->next) {
                auto* o = reinterpret_cast<Control*>(n);
                if (o->kind == ctlkind::ptrg && o->id == uint16_t(trigger)) {
                    o->action = TAG("Lstg");
                    o->actionParam = uint32_t(list);
                    break;
                }
            }
            break;
        }
        case TAG("TITL"): {
            Cursor payload{};
            if (!ReadChunk(c, &payload)) break;
            f->flags |= formflag::titled;
            if ((passes & formpass::texts) && payload.has() && payload.word() == TAG("Text")) {
                if (const char* s = ReadText(payload)) {
                    // A parse that reads the texts again replaces the title, so the old block is
                    // freed first.
                    if (f->title) {
                        void* p = f->title;
                        MEM_Free(&p, 0);
                    }
                    f->title = CopyText(s);
                }
            }
            break;
        }
        case TAG("FBeg"): {
            // The form's own words end here. Its size must be settled before the first object,
            // because objects are evaluated against f->bounds, and the first one takes the title
            // as its previous object.
            c.skip();
            f->titleHeight = GUI_TitleHeight(f);
            if (passes & formpass::layout) GUI_PlaceForm(f, spacing, width, height);
            st.prev = GUI_TitlePrevious(f);
            break;
        }
        default:
            // Colours are tested before object kinds: their names are four capitals too and would
            // otherwise become controls.
            if (int ci = ColourIndex(w); ci >= 0) {
                Cursor payload{};
                // ReadChunk stands first in the condition so that the cursor passes the chunk in
                // every pass, even when the colour is not wanted.
                if (ReadChunk(c, &payload) && (passes & formpass::texts)) ReadColour(payload, &f->colors[ci]);
            } else if (IsUpperKind(w)) {
                Cursor payload{};
                if (!ReadChunk(c, &payload)) break;
                // The number is used up even if the object cannot be made, so the objects behind
                // it keep theirs.
                const uint16_t defaultId = nextDefault++;
                Control* o = (passes & formpass::create) ? NewObject(f, w, defaultId) : FindByDefaultId(f, defaultId);
                if (!o) break;  // not allocated or not found: the rest of the form loads
                if (passes & formpass::layout) ResetLayout(o);
                // AppendText only adds, so without this a second parse would double the texts.
                if (passes & formpass::texts) FreeTexts(o);
                ParseObject(st, o, payload);
            } else {
                c.skip();  // FEnd, and anything unknown, one word at a time
            }
            break;
        }
    }
    RES_Release(&h);
    if (passes & formpass::layout) {
        // The layout worked in an area reduced by the margins; with a margin of 8, an x of 20
        // becomes 28. Done only in a layout pass, which starts from zero bounds, or the margins
        // would be added again by each parse.
        f->bounds.x = int16_t(f->bounds.x + g->marginX);
        f->bounds.y = int16_t(f->bounds.y + g->marginY);
    }
    return 0;
}

Err GUI_FormLoadV(Form** out, uint32_t v, uint32_t flags, Tag type, std::span<const StrArg> args) {
    // The caller's pointer stays null until the whole load has worked.
    if (out) *out = nullptr;
    FormGlobals* g = GUI_FormsGlobals();
    if (!g || !out) return GUI_NotStarted;
    void* h = nullptr;
    const void* bytes = RES_Get(&h, type, v);
    if (!bytes) return GUI_NotStarted;
    // Taken over the raw resource, so a changed form no longer matches its cache record.
    const uint32_t checksum = GUI_FormChecksum(bytes, RES_Size(h)) ^ 0xAAAA;
    RES_Release(&h);

    // With the form runtime started, the form joins its form stack (and takes
    // its serial number, screen and colours); without it (layout tests, tools)
    // the loader keeps the form on its own list.
    Form* f = nullptr;
    FormRunGlobals* run = GUI_FormRunGlobals();
    if (run) {
        if (Err e = GUI_FormNew(&f)) return e;
        // The loader and the layout code read these from the form globals, so the runtime's values
        // are copied there before the parse. A scale of zero or less becomes 512.
        g->layoutParent = run->parent;
        g->marginX = run->marginW;
        g->marginY = run->marginH;
        g->scale = run->scale > 0 ? run->scale : 512;
        f->serial = run->serial++;
        GUI_FormPush(f);
    } else {
        Node* n = nullptr;
        if (Err e = NODE_New(&n, sizeof(Form), DestroyForm)) return e;
        f = reinterpret_cast<Form*>(n);
        NODE_ListInit(&f->objects);
        // The count is raised by hand and lowered again in GUI_FormFree.
        NODE_Insert(&g->stack, n, true);
        ++g->stack.count;
        f->defaultButton = f->cancelButton = FORM_None;
        f->focus = FORM_None;
        f->tickPeriod = -1;
        f->serial = g->serial++;
        f->menuItem = -1;
        DefaultColours(f);
    }
    // GUI_FormParse fetches the resource by resType and resRef, so these fields must be filled
    // before it runs.
    f->module = g;
    f->screenW = g->layoutParent.w;
    f->screenH = g->layoutParent.h;
    f->screenDepth = g->screenDepth;
    f->resType = type;
    f->resRef = v;
    f->checksum = checksum;
    if (flags & GUI_LoadFormatted) f->flags |= formflag::formatted;
    if (type == restype::alrt) f->flags |= formflag::saveBits;

    // Full spacing and no known size; a cache hit replaces all three.
    int16_t spacing = 100, width = 0, height = 0;
    bool cached = false;
    // The size of a formatted form depends on its arguments, so it neither reads the cache nor is
    // stored in it.
    if (!(f->flags & formflag::formatted) &&
        GUI_FormCacheFind(v, type, checksum, f->screenW, f->screenH, &spacing, &width, &height) == 0) {
        cached = true;
        char line[120];
        STR_Format(line, "Loading Cached Form %t -- scale=%hd, width=%hd height=%hd\n", v, spacing, width, height);
        GUI_FormsDebug(TAG("repo"), line);
    }
    if (Err e = GUI_FormParse(f, formpass::all, spacing, width, height)) {
        GUI_FormFree(&f);
        return e;
    }
    // Only the first text of each message object is a format string.
    if (flags & GUI_LoadFormatted) {
        Node* sentinel = reinterpret_cast<Node*>(&f->objects);
        for (Node* m = f->objects.next; m != sentinel; m = m->next) {
            auto* o = reinterpret_cast<Control*>(m);
            if (o->kind != ctlkind::mess || o->textCount < 1 || !o->texts[0]) continue;
            // The first call has no buffer and just measures; the second one writes. If measuring
            // or allocation fails, the object keeps its unformatted text.
            const int16_t len = STR_VPrintf(nullptr, 0, o->texts[0], args);
            char* text = nullptr;
            // A %s is copied under the bound less one, so the bound is the
            // length + 1; the formatter may write one byte past the bound.
            if (len < 0 || len > 32765 || MEM_NEW(&text, uint32_t(len) + 2, 0) != 0) continue;
            STR_VPrintf(text, int16_t(len + 1), o->texts[0], args);
            // The old text is the format string itself, so it can go only after the new one is
            // written.
            void* old = o->texts[0];
            MEM_Free(&old, 0);
            o->texts[0] = text;
        }
    }
    // Comes after the formatting, so that the search measures the final texts. A cached form was
    // already placed with its stored spacing and size during the parse.
    if (!cached) {
        GUI_FormFit(f);
        if (!(f->flags & formflag::formatted))
            GUI_FormCacheStore(v, type, checksum, f->screenW, f->screenH, f->spacing, f->bounds.w, f->bounds.h);
    }
    if (GUI_FormRunGlobals()) {
        // The form draws in its own coordinates on the main window.
        Surface* surface = nullptr;
        // Without a surface the form cannot be drawn, so the finished form is taken down again.
        if (GFX_SurfaceOfWindow(&surface) != 0) {
            GUI_FormFree(&f);
            return GUI_NoSurface;
        }
        f->surface = surface;
        GFX_SetDrawWindow(surface, &f->bounds);
        GUI_FormInitObjects(f);  // marks the form loaded, to be drawn whole
    } else {
        f->drawPending = 2;
        f->loaded = 1;
    }
    *out = f;
    return 0;
}

void GUI_FormFree(Form** form) {
    if (!form || !*form) return;
    // The runtime must be in the same state as when the form was loaded, since that decided which
    // list the form is on and who destroys it. A null pointer does nothing.
    if (GUI_FormRunGlobals()) {
        GUI_FormClose(form);
        return;
    }
    Form* f = *form;
    *form = nullptr;
    // The count goes down only for a form that is still linked, and not below zero.
    if (FormGlobals* g = GUI_FormsGlobals(); g && f->node.next && g->stack.count > 0) --g->stack.count;
    Node* n = &f->node;
    NODE_Destroy(&n, true, 0);
}

// Loads without format arguments, so the layout can come from the cache.
Err GUI_FormLoadDefault(Form** out, uint32_t idOrTag) { return GUI_FormLoad(out, idOrTag, 0, restype::form); }
