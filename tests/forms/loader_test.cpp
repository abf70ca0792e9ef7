/*
 * Puts short form sources or hand-built byte streams in place as resources, loads them through
 * GUI_FormLoad and compares the resulting form and its controls with literal values. The resource
 * has to be set before the load, which looks it up by type and by id or tag; the controls are then
 * fetched from the form, and the form is freed at the end. Default ids count up from 9000 in the
 * order of the objects, so inserting an object into a source shifts the expected ids of those
 * behind it.
 */
#include "tests/forms/forms_fixture.h"

#include <cstring>

namespace {

using namespace formtest;

class Loader : public FormsTest {
protected:
    // The value may be a numeric id such as 10002, a strip tag such as 1, or a four-character tag.
    // A failed lookup is recorded in hex but does not stop the test, so a null pointer can still
    // reach the caller.
    Control* Obj(Form* f, uint32_t v) {
        Control* c = GUI_FormGetObject(f, v);
        EXPECT_NE(c, nullptr) << std::hex << v;
        return c;
    }
    static std::string Text(const Control* c, int i = 0) {
        return c && i < c->textCount && c->texts[i] ? c->texts[i] : "<none>";
    }
};

TEST_F(Loader, AlertButtonStripDefaultAndCancel) {
    UseSource(R"(
        alert aTst 1000 {
          Iden 1000 Conf Dflt 0 Escp 1
          FBeg
          TITL { "Sure?" }
          MESS { Text "Delete %s?" }
          BTNS { Rect Auto Auto Auto Auto Text "&OK" Text "&Cancel" Text "&Help" }
          FEnd
        })");
    Form* f = Load(1000, TAG("ALRT"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->flags & 0x20013u, 0x20013u);  // confirmation, modal, titled, saves the screen
    EXPECT_EQ(f->frameX, 4);
    EXPECT_STREQ(f->title, "Sure?");
    // Dflt and Escp count the buttons from 0 while the tags in a strip count from 1: Dflt 0
    // becomes tag 1 and Escp 1 becomes tag 2.
    EXPECT_EQ(f->defaultButton, 1u);  // the strip itself
    EXPECT_EQ(f->focus, 1u);
    EXPECT_EQ(f->cancelButton, 2u);   // the first member
    Control* strip = Obj(f, 1);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->kind, ctlkind::btns);
    // The message took 9000 and the title takes no id, so the strip is the second object.
    EXPECT_EQ(strip->defaultId, 9001);
    EXPECT_EQ(strip->tabR, 2u);
    EXPECT_EQ(Text(strip), "OK");
    EXPECT_EQ(strip->mnemonic, 'o');
    EXPECT_EQ(strip->mnemonicPos, 0);
    // The id of a member is the strip's default id plus 1000 plus its index, so Cancel at index 1
    // gets 10002 and Help gets 10003. The tab links run through the tags 1, 2, 3, and the right
    // link of the last button is still its own tag plus one, 4, with no wrap to the first.
    struct Member { uint16_t id; Tag tag, left, right; const char* text; char mnemonic; } members[] = {
        {9001 + 1001, 2, 1, 3, "Cancel", 'c'},
        {9001 + 1002, 3, 2, 4, "Help", 'h'},
    };
    for (const Member& m : members) {
        Control* c = Obj(f, m.id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind, ctlkind::btns);
        EXPECT_EQ(c->tag, m.tag);
        EXPECT_EQ(c->tabL, m.left);
        EXPECT_EQ(c->tabR, m.right);
        EXPECT_EQ(c->frameX, 1);
        EXPECT_EQ(Text(c), m.text);
        EXPECT_EQ(c->mnemonic, m.mnemonic);
        // Members sit on the strip's row, one after the other.
        EXPECT_EQ(c->bounds.y, strip->bounds.y);
        // Compared with the strip only, so this proves that a member lies to the right of the
        // first button, not that the members keep their order.
        EXPECT_GT(c->bounds.x, strip->bounds.x);
    }
    // The strip sits at the bottom of the alert.
    EXPECT_EQ(strip->bounds.y + strip->bounds.h + strip->frameY + GUI_FormPadding(f, f->spacing), f->bounds.h);
    EXPECT_EQ(GUI_FormCheckLayout(f, false), 0);
    GUI_FormFree(&f);
    // Freeing takes the address of the pointer and clears it.
    EXPECT_EQ(f, nullptr);
}

// The labels are crossed with the tags: OKAY shows "Exit" and CANC shows "OK". Matching the
// default or cancel button by its text would therefore pick the wrong one.
TEST_F(Loader, DefaultByTagAndMnemonics) {
    UseSource(R"(
        form fTst 300 {
          Dflt OKAY Escp CANC
          FBeg
          BUTN { Tagg OKAY Text "E&xit" }
          BUTN { Tagg CANC Text "&OK" }
          PUSH { Tagg push Text "No mnemonic" }
          LABL { Tagg labl Text "Keeps &amp" }
          BUTN { Tagg last Text "End&" }
          FEnd
        })");
    Form* f = Load(300);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->defaultButton, TAG("OKAY"));
    EXPECT_EQ(f->cancelButton, TAG("CANC"));
    // The position is the index in the text once the '&' is gone, and the mnemonic is lower case:
    // "E&xit" becomes "Exit" with 'x' at 1. An '&' at the very end is dropped too, but with no
    // letter after it the mnemonic is 0 and the position -1.
    struct Case { Tag tag; const char* text; char mnemonic; int8_t pos; } cases[] = {
        {TAG("OKAY"), "Exit", 'x', 1},
        {TAG("CANC"), "OK", 'o', 0},
        {TAG("push"), "No mnemonic", 0, -1},
        {TAG("labl"), "Keeps &amp", 0, -1},  // labels keep their '&'
        {TAG("last"), "End", 0, -1},
    };
    for (const Case& c : cases) {
        Control* o = Obj(f, c.tag);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(Text(o), c.text);
        EXPECT_EQ(o->mnemonic, c.mnemonic);
        EXPECT_EQ(o->mnemonicPos, c.pos);
    }
    GUI_FormFree(&f);
}

TEST_F(Loader, KindDefaultsAndDefaultIds) {
    UseSource(R"(
        form fKnd 301 {
          FBeg
          FELD { Tagg feld }
          FELD { Tagg rdon Nedt Nfrm }
          BUTN { Tagg butn }
          LIST { Tagg list }
          FSTR { Tagg fstr }
          MESS { Tagg mess }
          VDRG { Tagg vdrg }
          LABL { Tagg labl Iden 77 }
          HOTS { Tagg hots Iden Auto }
          FEnd
        })");
    Form* f = Load(301);
    ASSERT_NE(f, nullptr);
    // An explicit Iden replaces the id but not the default id, and the count goes on: labl has id
    // 77 and default id 9007, and hots after it gets 9008. Iden Auto gives the same id as no Iden.
    // For rdon, 0x1010 is Nedt (0x1000) with Nfrm (0x10), and Nfrm also takes the frame from 1 to
    // 0. The fstr flags come from the kind alone, as its source has no flag word.
    struct Case { Tag tag; uint16_t id, defaultId; int16_t frame; uint32_t flags; int16_t font; int32_t limit, limit2; } cases[] = {
        {TAG("feld"), 9000, 9000, 1, 0, 0, 32767, 0},
        {TAG("rdon"), 9001, 9001, 0, 0x1010, 0, 32767, 0},
        {TAG("butn"), 9002, 9002, 1, 0, 0, 0, 0},
        {TAG("list"), 9003, 9003, 1, 0, 0, 0, 0},
        {TAG("fstr"), 9004, 9004, 0, 0x80000001, 0, 0, 0},
        {TAG("mess"), 9005, 9005, 0, 0, 1, 0, 0},
        {TAG("vdrg"), 9006, 9006, 0, 0, 0, 32767, 32767},
        {TAG("labl"), 77, 9007, 0, 0, 0, 0, 0},
        {TAG("hots"), 9008, 9008, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Control* o = Obj(f, c.tag);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->id, c.id);
        EXPECT_EQ(o->defaultId, c.defaultId);
        EXPECT_EQ(o->frameX, c.frame);
        EXPECT_EQ(o->frameY, c.frame);
        EXPECT_EQ(o->flags, c.flags);
        EXPECT_EQ(o->font, c.font);
        EXPECT_EQ(o->limit, c.limit);
        EXPECT_EQ(o->limit2, c.limit2);
    }
    GUI_FormFree(&f);
}

TEST_F(Loader, FlagWordsTable) {
    // Some words share a bit, such as Laln and Lanc. The words with 0 are accepted but set
    // nothing.
    const std::pair<const char*, uint32_t> words[] = {
        {"Ovlp", 0x1}, {"Nonu", 0x4}, {"Nfrm", 0x10}, {"Bfrm", 0x20}, {"Laln", 0x40}, {"Lanc", 0x40},
        {"Raln", 0x80}, {"Ranc", 0x80}, {"Dsze", 0x200}, {"Fsze", 0x400}, {"Mlin", 0x800}, {"Nedt", 0x1000},
        {"Numb", 0x2000}, {"Undr", 0x4000}, {"Bscr", 0x8000}, {"Bsel", 0x10000}, {"SAll", 0x20000},
        {"GSek", 0x20000}, {"Slct", 0x40000}, {"NTap", 0x80000}, {"Shft", 0x80000}, {"Rfrm", 0x100000},
        {"Slnt", 0x200000}, {"Invt", 0x400000}, {"Mask", 0x800000}, {"UDrw", 0x1000000}, {"Nprv", 0x80000000},
        {"Usbl", 0}, {"Edit", 0}, {"Slin", 0},
    };
    std::string src = "form fFlg 302 { FBeg\n";
    // Ovlp goes in front of the word under test, so a word that overwrote the flags and did not OR
    // into them would lose bit 0x1. This also shows that the words with 0 leave earlier bits
    // alone.
    for (const auto& [w, bit] : words) src += std::string("HOTS { Ovlp ") + w + " }\n";
    src += "FEnd }";
    UseSource(src);
    Form* f = Load(302);
    ASSERT_NE(f, nullptr);
    // The objects have no tags, so they are found by default id, the first word at 9000 and the
    // next at 9001. The table and the source must stay in the same order.
    uint16_t id = 9000;
    for (const auto& [w, bit] : words) {
        Control* o = Obj(f, id++);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->flags, bit | 0x1) << w;
    }
    GUI_FormFree(&f);
}

TEST_F(Loader, FormLevelTokens) {
    UseSource(R"(
        form fAll 303 {
          Iden Auto Tagg fAll Save NoFX Warn
          Help 40 Hptg hlp1 Menu 22 Mntg Main Kmtg keys Tmid 6 Tmvl 3000
          FOCO { "#123456" } TICO { "#ABCDEF" } BGCO { "0x102030" } FGCO { }
          Usbl Nfrm Frme 77
          FBeg
          PTRG { Iden 50 Text "Pick" }
          LIST { Iden 51 Text "a" Text "b" }
          CHEK { Tagg chek Chek }
          FELD { Tagg feld Slct Maxc 5 Font 2 TabU AUTO TabD feld TabL left TabR rght }
          BUTN { Tagg goto Goto fDay Bmap 10020 Imag arUp }
          HOTS { Tagg kdwn KDwn 27 Tbtg tabl DNob 4 }
          FEnd
          PLST 50 51
        })");
    Form* f = Load(303);
    ASSERT_NE(f, nullptr);
    // With Iden Auto at form level the form takes its serial number as its id, so there is no
    // fixed number to compare with.
    EXPECT_EQ(f->id, f->serial);
    EXPECT_EQ(f->tag, TAG("fAll"));
    EXPECT_EQ(f->flags, 0x10u | 0x20u | 0x40000u);
    EXPECT_EQ(f->helpId, 40u);
    EXPECT_EQ(f->helpTag, TAG("hlp1"));
    EXPECT_EQ(f->menuId, 22u);
    EXPECT_EQ(f->menuTag, TAG("Main"));
    EXPECT_EQ(f->keyMapTag, TAG("keys"));
    // The timer id is kept one higher than written: Tmid 6 gives 7.
    EXPECT_EQ(f->timerId, 7u);
    EXPECT_EQ(f->timerInterval, 3000u);
    EXPECT_EQ(f->colors[fcBackground], 0x123456u);
    EXPECT_EQ(f->colors[fcTitle], 0xABCDEFu);
    EXPECT_EQ(f->colors[fcFace], 0xEEEEEEu);  // not '#': the default stays
    // FGCO has no text at all, which leaves the text colour black.
    EXPECT_EQ(f->colors[fcText], 0x000000u);
    Control* trigger = Obj(f, 50);
    ASSERT_NE(trigger, nullptr);
    // PLST 50 51 stands after FEnd, when both objects are known. It joins the trigger 50 to the
    // list 51, so the trigger's parameter is the id of the list.
    EXPECT_EQ(trigger->action, TAG("Lstg"));
    EXPECT_EQ(trigger->actionParam, 51u);
    EXPECT_EQ(Obj(f, TAG("chek"))->value, 1);
    Control* feld = Obj(f, TAG("feld"));
    // Slct shows in two places, as value 1 and as flag 0x40000, while Chek above is checked by its
    // value.
    EXPECT_EQ(feld->value, 1);
    EXPECT_EQ(feld->flags, 0x40000u);
    // Maxc replaces the 32767 that a field has by default.
    EXPECT_EQ(feld->limit, 5);
    EXPECT_EQ(feld->font, 2);
    // Tab targets are kept as the tags written, without being resolved: AUTO stays a plain tag
    // here, and left and rght name no object of this form.
    EXPECT_EQ(feld->tabU, TAG("AUTO"));
    EXPECT_EQ(feld->tabD, TAG("feld"));
    EXPECT_EQ(feld->tabL, TAG("left"));
    EXPECT_EQ(feld->tabR, TAG("rght"));
    Control* go = Obj(f, TAG("goto"));
    EXPECT_EQ(go->action, TAG("Goto"));
    // The parameter of Goto is the tag itself, not a numeric id.
    EXPECT_EQ(go->actionParam, TAG("fDay"));
    EXPECT_EQ(go->bitmap, TAG("arUp"));  // Imag replaces; Bmap only fills an empty image
    Control* hs = GUI_FormGetObject(f, TAG("kdwn"));
    ASSERT_NE(hs, nullptr);  // found in the second pass: a table member starts hidden
    // Comparing with the whole mask, not just with non-zero, requires all bits of layoutHidden to
    // be set.
    EXPECT_EQ(hs->flags & ctlflag::layoutHidden, ctlflag::layoutHidden);
    EXPECT_EQ(hs->action, TAG("KDwn"));
    EXPECT_EQ(hs->actionParam, 27u);
    EXPECT_EQ(hs->tableTag, TAG("tabl"));
    EXPECT_EQ(hs->limit2, 4);
    GUI_FormFree(&f);
}

TEST_F(Loader, LowercaseKindIsNotAnObject) {
    // "butn" is skipped as one word; its length word (a small number read as
    // a word) is ignored and its payload tokens act at form level.
    UseSource(R"(
        form fLow 304 {
          FBeg
          LABL { Tagg labl }
          butn { Tagg OKAY Modl }
          FEnd
        })");
    Form* f = Load(304);
    ASSERT_NE(f, nullptr);
    // Only the label counts as an object.
    EXPECT_EQ(f->objects.count, 1u);
    // Tagg is valid for forms as well as controls, so at form level it names the form.
    EXPECT_EQ(f->tag, TAG("OKAY"));
    EXPECT_TRUE(f->flags & formflag::modal);
    GUI_FormFree(&f);
}

TEST_F(Loader, FormatArgumentsFillMessagesAndBypassTheCache) {
    UseSource(R"(
        alert aFmt 1001 {
          FBeg
          MESS { Text "%hd entries in %s" }
          LABL { Tagg labl Text "%hd stays" }
          BTNS { Text "OK" }
          FEnd
        })");
    Form* f = nullptr;
    // The arguments follow the type and are used in order, 12 for %hd and "Foods" for %s. Their
    // number and types must match the placeholders in the message, because variadic arguments are
    // not checked against a text in a resource.
    ASSERT_EQ(GUI_FormLoad(&f, 1001, GUI_LoadFormatted, TAG("ALRT"), 12, "Foods"), 0);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->flags & formflag::formatted);
    Control* mess = GUI_FormGetObject(f, 9000);
    ASSERT_NE(mess, nullptr);
    EXPECT_STREQ(mess->texts[0], "12 entries in Foods");
    // Only the message is formatted; the label keeps its placeholder and uses up no argument.
    EXPECT_STREQ(GUI_FormGetObject(f, TAG("labl"))->texts[0], "%hd stays");
    // A cached form would carry the words of one call into the next, so a formatted load leaves no
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(CachePath()));
    GUI_FormFree(&f);
}

TEST_F(Loader, MissingResourceAndModule) {
    UseSource("form fOne 305 { FBeg FEnd }");
    // A non-null start value makes the check below meaningful: the pointer is null afterwards only
    // if the failed load cleared it.
    Form* f = reinterpret_cast<Form*>(1);
    EXPECT_EQ(GUI_FormLoad(&f, 306, 0, TAG("FORM")), 0xFFFF);
    EXPECT_EQ(f, nullptr);
    // Id 305 exists as a FORM but not as an ALRT, so the type is part of the lookup.
    EXPECT_EQ(GUI_FormLoad(&f, 305, 0, TAG("ALRT")), 0xFFFF);
    // With the loader stopped, even the form that exists gives 0xFFFF. It is started again so that
    // the test ends in the state it began in.
    GUI_FormsStop();
    EXPECT_EQ(GUI_FormLoad(&f, 305, 0, TAG("FORM")), 0xFFFF);
    ASSERT_EQ(GUI_FormsStart(), 0);
}

TEST_F(Loader, ChecksumOfTheResourceBytes) {
    const uint8_t bytes[] = {1, 2, 0xFF, 0x80};
    // The sum is the byte count times 65536 plus the bytes taken as signed: 0xFF adds -1 and 0x80
    // adds -128, so these four bytes give 262144 - 126 = 262018. Unsigned bytes would give a
    // different sum.
    EXPECT_EQ(GUI_FormChecksum(bytes, 4), 4u * 65536u + 1 + 2 - 1 - 128);
    UseSource("form fSum 307 { FBeg FEnd }");
    Form* f = Load(307);
    ASSERT_NE(f, nullptr);
    void* h = nullptr;
    const void* p = RES_Get(&h, TAG("FORM"), 307);
    // The form holds the checksum XORed with 0xAAAA, so the plain sum must not be compared with it
    // directly. The sum is taken before the handle is released, while the bytes are still held.
    EXPECT_EQ(f->checksum, GUI_FormChecksum(p, RES_Size(h)) ^ 0xAAAA);
    RES_Release(&h);
    GUI_FormFree(&f);
}

// Malformed resources load what they can and never read past the resource.
TEST_F(Loader, MalformedResources) {
    struct Case {
        const char* what;
        Stream form;
        uint32_t objects;
    };
    Stream deep;
    // One Iden is followed by a run of nineteen numbers, a test of the space for expression
    // entries. The form must still load, with no objects.
    deep.w("Iden");
    for (int i = 0; i < 19; ++i) deep.n(1);
    deep.w("FBeg");
    Stream unterminated;
    // The eight bytes hold the word Text and four letters without a closing zero, so the text can
    // end only at the chunk's limit.
    unterminated.w("FBeg").w("LABL").u32(8).w("Text").raw({'a', 'b', 'c', 'd'});
    Stream pastEnd;
    // The button claims 400 bytes but has four, and the Tagg in the label has no value. One of the
    // two objects is expected.
    pastEnd.w("FBeg").w("LABL").u32(4).w("Tagg").w("BUTN").u32(400).w("Tagg");
    Stream odd;
    // The length says 3 but four bytes follow. The second label is found only if the reader rounds
    // the odd length up to 4 before it steps on.
    odd.w("FBeg").w("LABL").u32(3).raw({'T', 'a', 'g', 'g'}).w("LABL").u32(0);
    Stream unknown;
    // Unknown words must be stepped over both between objects and inside one, where Zork comes
    // before a Tagg without a value.
    unknown.w("FBeg").w("Zork").n(3).w("LABL").u32(8).w("Zork").w("Tagg").w("FEnd");
    Stream rectCut;
    // Rect should be followed by numbers but meets another word, which ends the expression with
    // nothing in it.
    rectCut.w("FBeg").w("LABL").u32(8).w("Rect").w("Tagl");
    Stream titleBad;
    // The title has the word Text but no string, and the colour chunk claims 12 bytes where only 8
    // follow.
    titleBad.w("TITL").u32(4).w("Text").w("FBeg").w("FOCO").u32(12).w("Text").raw({'#', '1', '2', '3'});
    Case cases[] = {
        {"nineteen expression entries", deep, 0},
        {"unterminated text", unterminated, 1},
        {"chunk length past the end", pastEnd, 1},
        {"odd chunk length", odd, 2},
        {"unknown tokens", unknown, 1},
        {"expression cut at a tag word", rectCut, 1},
        {"title and colour without texts", titleBad, 0},
        {"empty form", Stream{}, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream res;
        res.chunk("FORM", c.form);
        UseBytes("FORM", 400, res.b);
        Form* f = nullptr;
        // Damage inside a FORM chunk is no error: the load returns 0 and the form keeps the
        // objects that could be read.
        ASSERT_EQ(GUI_FormLoad(&f, 400, 0, TAG("FORM")), 0);
        EXPECT_EQ(f->objects.count, c.objects);
        GUI_FormFree(&f);
    }
    // A resource that is not a form chunk at all.
    UseBytes("FORM", 401, Bytes{'F', 'O', 'R'});
    // Three bytes cannot even hold a chunk tag. The resource exists, so the result is
    // GUI_ParseError and not the 0xFFFF of a missing one.
    Form* f = nullptr;
    EXPECT_EQ(GUI_FormLoad(&f, 401, 0, TAG("FORM")), GUI_ParseError);
    EXPECT_EQ(f, nullptr);
    // A complete chunk with the wrong tag is refused in the same way.
    UseBytes("FORM", 402, Stream().w("LABL").u32(0).b);
    EXPECT_EQ(GUI_FormLoad(&f, 402, 0, TAG("FORM")), GUI_ParseError);
}

// The application's main form and menu bar from this program's own archive.
TEST_F(Loader, MainFormFromTheProgramArchive) {
    // No source is set here, so the lookups run on the program's own archive. Tags are unique per
    // type only: Main is 21 as a FORM and 22 as an MBAR.
    EXPECT_EQ(RES_TagToId(TAG("FORM"), TAG("Main")), 21u);
    EXPECT_EQ(RES_IdToTag(TAG("MBAR"), 22), TAG("Main"));
    Form* f = nullptr;
    // The load takes a tag in place of an id, and the form then reports the numeric id.
    ASSERT_EQ(GUI_FormLoad(&f, TAG("Main"), 0, TAG("FORM")), 0);
    EXPECT_EQ(f->id, 21);
    EXPECT_EQ(f->tag, TAG("Main"));
    EXPECT_EQ(f->menuTag, TAG("Main"));
    EXPECT_STREQ(f->title, "Brisquel");
    EXPECT_EQ(f->bounds, (Rect{0, 0, 800, 480}));
    GUI_FormFree(&f);
}

}  // namespace

namespace {

// A strip placed at a row of its own: its members line up on that row, one
// after the other with the gap of two frames and 4 pixels, in the strip's
// size where the strip gave one; re-laying the form out keeps them there.
TEST_F(Loader, StripMembersLineUpWithAPlacedStrip) {
    // (With an automatic width the texts are of one length, so all the buttons
    // of the strip are equally wide too.)
    const char* cases[] = {
        R"(BTNS { Rect 5 100 50 15 Text "&OK" Text "&Cancel" Text "&Help" })",
        R"(BTNS { Text "&OK" Text "&Cancel" Text "&Help" Rect 5 100 50 15 })",
        R"(BTNS { Rect 5 Prvb 4 +___ Auto 15 Text "&Yes" Text "&Not" Text "&All" })",
    };
    for (const char* strip : cases) {
        SCOPED_TRACE(strip);
        UseSource(std::string(R"(
            form fStr 400 {
              Iden 400 Rect 0 0 300 160
              FBeg
              TITL { "Strip" }
              LABL { Rect 5 20 100 12 Text "Above" }
              )") + strip + R"(
              FEnd
            })");
        Form* f = Load(400);
        ASSERT_NE(f, nullptr);
        ASSERT_GE(f->spacing, 100);  // the gap below is the one of full spacing
        // The first pass checks the layout made by the load, the second the one made by
        // GUI_FormRelayout. Positions that hold only after loading fail in the second pass.
        for (int pass = 0; pass < 2; ++pass) {
            Control* strip = Obj(f, 1);
            ASSERT_NE(strip, nullptr);
            const Rect sb = strip->bounds;
            EXPECT_EQ(sb.h, GUI_Scaled(15));
            Rect prev = sb;
            for (uint32_t tag : {2u, 3u}) {
                Control* m = Obj(f, tag);
                ASSERT_NE(m, nullptr);
                const Rect b = m->bounds;
                EXPECT_EQ(b.y, sb.y) << "member " << tag << " pass " << pass;
                EXPECT_EQ(b.h, sb.h) << "member " << tag;
                // Each button is measured from the one before it: one pixel for each of the two
                // facing frames, then 4. A button at x 5 and 50 wide puts the next at 61 and the
                // one after at 117.
                EXPECT_EQ(b.x, prev.x + prev.w + 1 + 1 + 4) << "member " << tag;
                EXPECT_EQ(b.w, sb.w) << "member " << tag;
                prev = b;
            }
            EXPECT_EQ(GUI_FormCheckLayout(f, false), 0);
            ASSERT_EQ(GUI_FormRelayout(f, f->spacing, 0, 0), 0);
        }
        GUI_FormFree(&f);
        // The next case defines form 400 again with another strip, so the resources of this one
        // are closed first.
        RES_Close();
    }
}

}  // namespace
