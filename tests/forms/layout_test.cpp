/*
 * Checks the two halves of form layout, largely by table. GUI_LayoutEval reads a position as a
 * postfix expression of four-byte words and yields up to four values, x, y, width and height, with
 * mode bits for each. GUI_LayoutPlace takes such a rectangle with its modes and settles the
 * automatic parts from the object's kind, its texts, the previous object and the parent. The
 * fixture's text measure, 7 pixels a character and 22 for a line, makes the expected pixels exact.
 */
#include "tests/forms/forms_fixture.h"

namespace {

using namespace formtest;

// Words of an expression written as text: four-character words, numbers, and
// the one-character operators.
Bytes Expr(const std::vector<std::string>& parts) {
    Stream s;
    for (const std::string& p : parts) {
        // A leading digit makes a number word and a single character an operator. Other strings go
        // in as they are, so they must be four characters long to keep the words aligned. Negative
        // numbers have to be computed, as in 0 1 -.
        if (!p.empty() && std::isdigit(uint8_t(p[0]))) s.n(uint16_t(std::stoi(p)));
        else if (p.size() == 1) s.raw(Op(p[0]).b);
        else s.raw(Bytes(p.begin(), p.end()));
    }
    return s.b;
}

struct EvalCase {
    const char* what;
    std::vector<std::string> expr;
    // Expected results: the lowest stack entry is x, the next y, then width and height, and a slot
    // without an entry is 0.
    int16_t x, y, w, h;
    uint32_t mx, my;
    bool hidden;
    size_t consumed;  // words consumed
};

class LayoutEval : public FormsTest {};

TEST_F(LayoutEval, ExpressionsTable) {
    const Rect parent{0, 0, 800, 480};
    // Its right edge is therefore 130 and its bottom 62.
    const Rect prev{30, 40, 100, 22};
    // Numbers from 2 up are doubled here. A product of two numbers is doubled once, so 8 15 *
    // gives 240, and a factor or divisor of a measure not at all, so Parw 2 / gives 400. Rounding
    // 25 down by 10 works on 50 and 20 and gives 40. An operator short of operands is consumed
    // without effect. Evaluation stops in front of an unknown word, which is not counted, while
    // Tagl is counted even when no tag follows.
    const EvalCase cases[] = {
        {"numbers are scaled except 0 and 1", {"0", "1", "2", "10"}, 0, 1, 4, 20, 0, 0, false, 4},
        {"previous left plus 5 scaled", {"Prvl", "5", "+"}, 40, 0, 0, 0, 0, 0, false, 3},
        {"previous right and bottom", {"Prvr", "Prvb", "Prvw", "Prvh"}, 130, 62, 100, 22, 0, 0, false, 4},
        {"centred 240 x 240", {"Cen@", "Parw", "2", "/", "Auto", "8", "15", "*", "8", "15", "*"}, 400, 0, 240, 240,
         0x04, 0x10, false, 11},
        {"a scaled product is scaled once", {"8", "15", "*"}, 240, 0, 0, 0, 0, 0, false, 3},
        {"a measure times a number", {"Parw", "2", "*"}, 1600, 0, 0, 0, 0, 0, false, 3},
        {"division by zero leaves both", {"10", "0", "/"}, 20, 0, 0, 0, 0, 0, false, 3},
        {"modulo of raw and scaled values", {"7", "3", "%"}, 2, 0, 0, 0, 0, 0, false, 3},
        {"round down", {"25", "10", "#"}, 40, 0, 0, 0, 0, 0, false, 3},
        {"comparisons", {"3", "4", "<", "3", "4", ">"}, 1, 0, 0, 0, 0, 0, false, 6},
        {"shown", {"1", "Show", "?", "30", ":"}, 0, 0, 0, 0, 0, 0, false, 5},
        {"hidden", {"0", "Show", "?", "30", ":"}, 0, 0, 0, 0, 0, 0, true, 5},
        {"operator on one entry is ignored", {"5", "+", "6"}, 10, 12, 0, 0, 0, 0, false, 3},
        {"mode words push zero", {"Rght", "Botm", "AMin", "AMax"}, 0, 0, 0, 0, 0x11, 0x12, false, 4},
        {"qualifiers mark the next value", {"Rgt@", "Parr", "Bot@", "Parb"}, 800, 480, 0, 0, 0x01, 0x02, false, 4},
        {"line height and spacing", {"Fnth", "Scle"}, 22, 80, 0, 0, 0, 0, false, 2},
        {"an unknown tag pushes nothing", {"Tagl", "nope", "10", "20", "30"}, 20, 40, 60, 0, 0, 0, false, 5},
        {"an unknown word ends", {"5", "Zzzz", "6"}, 10, 0, 0, 0, 0, 0, false, 1},
        {"a tag word missing at the end", {"5", "Tagl"}, 10, 0, 0, 0, 0, 0, false, 2},
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes e = Expr(c.expr);
        const uint8_t* pos = e.data();
        // Starting at -1 shows that slots without a stack entry are really set to 0.
        int16_t x = -1, y = -1, w = -1, h = -1;
        uint32_t modes[4];
        bool hidden = GUI_LayoutEval(nullptr, &x, &y, &w, &h, modes, &pos, e.data() + e.size(), &parent, &prev, 100, true);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(modes[0], c.mx);
        EXPECT_EQ(modes[1], c.my);
        EXPECT_EQ(hidden, c.hidden);
        EXPECT_EQ(size_t(pos - e.data()), 4 * c.consumed);
    }
}

TEST_F(LayoutEval, StackStopsAtNineteenEntries) {
    std::vector<std::string> many(25, "3");
    Bytes e = Expr(many);
    const uint8_t* pos = e.data();
    int16_t x = 0;
    GUI_LayoutEval(nullptr, &x, nullptr, nullptr, nullptr, nullptr, &pos, e.data() + e.size(), nullptr, nullptr, 100, true);
    // The twentieth word stays unread, and 19 words of four bytes make 76.
    EXPECT_EQ(pos - e.data(), 19 * 4);
    EXPECT_EQ(x, 6);
    // The end of the data ends an expression cut in the middle of a word.
    Bytes cut = Expr({"5", "6"});
    // Six bytes hold one word and half of the next, so the 5 is evaluated and the 6 is not.
    cut.resize(6);
    pos = cut.data();
    GUI_LayoutEval(nullptr, &x, nullptr, nullptr, nullptr, nullptr, &pos, cut.data() + cut.size(), nullptr, nullptr, 100, true);
    EXPECT_EQ(pos - cut.data(), 4);
    EXPECT_EQ(x, 10);
}

TEST_F(LayoutEval, UnscaledValues) {
    Bytes e = Expr({"300", "Auto"});
    const uint8_t* pos = e.data();
    int16_t x = 0, y = 0;
    uint32_t modes[4];
    GUI_LayoutEval(nullptr, &x, &y, nullptr, nullptr, modes, &pos, e.data() + e.size(), nullptr, nullptr, 100, false);
    // The last argument, false, turns scaling off; with it on, 300 would come out as 600.
    EXPECT_EQ(x, 300);
    EXPECT_EQ(modes[1], 0x10u);
}

// A damaged form's expressions may overflow: the arithmetic wraps at 32 bits
// (the x is the low 16 bits), and the smallest number divided by -1 does not trap.
TEST_F(LayoutEval, OverflowWraps) {
    // Leaves two entries on the stack: 32768 * 32768 * 2 is 2^31, which wraps to the smallest
    // number, and 0 1 - is -1.
    const std::vector<std::string> intMinOver = {"32768", "32768", "*", "2", "*", "0", "1", "-"};
    // 60000 cubed has 0x8000 in its low 16 bits, which reads as -32768. 65535 squared ends in 1
    // there, so two of them add up to 2. After each operator on the smallest number and -1 the low
    // 16 bits are 0, and the added 7 shows that the operator ran: had it left both entries in
    // place, x would be 0.
    struct Case {
        const char* what;
        std::vector<std::string> expr;
        int16_t x;
    } cases[] = {
        {"a product past 32 bits", {"60000", "60000", "*", "60000", "*"}, -32768},
        {"a sum past 32 bits", {"65535", "65535", "*", "65535", "65535", "*", "+"}, 2},
        {"the smallest number over -1", {"/", "7", "+"}, 7},
        {"the smallest number modulo -1", {"%", "7", "+"}, 7},
        {"the smallest number rounded by -1", {"#", "7", "+"}, 7},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A first word of one character marks a case that needs the two prepared entries in front.
        // A case starting with a one-digit number would get them as well.
        if (c.expr.front().size() == 1) c.expr.insert(c.expr.begin(), intMinOver.begin(), intMinOver.end());
        Bytes e = Expr(c.expr);
        const uint8_t* pos = e.data();
        int16_t x = 0;
        GUI_LayoutEval(nullptr, &x, nullptr, nullptr, nullptr, nullptr, &pos, e.data() + e.size(), nullptr, nullptr, 100, false);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(size_t(pos - e.data()), 4 * c.expr.size());
    }
}

struct PlaceCase {
    const char* what;
    Tag kind, prevKind;
    Rect in;
    Rect prev;
    int16_t fx, fy, qfx, qfy, pad;
    // One set of mode bits each for x, y, width and height, in that order.
    uint32_t modes[4];
    std::vector<const char*> texts;
    int16_t spacing;
    Rect want;
};

TEST_F(LayoutEval, PlacementTable) {
    const Rect parent{0, 0, 800, 480};
    // The mode that GUI_LayoutEval gives for Auto.
    const uint32_t A = 0x10;
    // "Cancel" is 42 + 10 wide, so after a button ending at 764 it would run past 800 and moves to
    // a new row at 64 + 23 + 4 = 91. The bottom strip sits at 480 - 23 - 1 = 456. Centring takes
    // the given x as the middle: 400 - 240 / 2 = 280. The trigger is 28 + 30 wide and ends one
    // pixel before the right edge: 800 - 1 - 58 = 741. The list is as wide as "bbb" plus 4 and
    // three lines of 22 high.
    const PlaceCase cases[] = {
        // "&OK" (stored as OK): text width 14 + 10; height 22 + 1; below the label with 2 x (1 + 0).
        {"button below a label", ctlkind::butn, ctlkind::labl, {}, {10, 40, 100, 22}, 1, 1, 0, 0, 0, {A, A, A, A},
         {"OK"}, 100, {1, 64, 24, 23}},
        {"tightest button", ctlkind::butn, ctlkind::labl, {}, {10, 40, 100, 22}, 1, 1, 0, 0, 0,
         {A, A, 0x30, 0x30}, {"OK"}, 100, {1, 64, 16, 22}},
        {"button on the previous button's row", ctlkind::butn, ctlkind::butn, {}, {1, 64, 24, 23}, 1, 1, 1, 1, 0,
         {A, A, A, A}, {"Cancel"}, 100, {31, 64, 52, 23}},
        {"a full row starts a new one", ctlkind::butn, ctlkind::butn, {}, {740, 64, 24, 23}, 1, 1, 1, 1, 0,
         {A, A, A, A}, {"Cancel"}, 100, {1, 91, 52, 23}},
        {"push buttons abut", ctlkind::push, ctlkind::push, {}, {10, 30, 40, 22}, 1, 1, 1, 1, 0, {A, A, A, A},
         {"Day"}, 100, {51, 30, 23, 23}},
        {"button strip at the bottom", ctlkind::btns, TAG("TITL"), {}, {0, 0, 800, 30}, 1, 1, 0, 0, 0,
         {A, 0x12, A, A}, {"OK"}, 100, {1, 456, 24, 23}},
        {"centred 240 x 240", ctlkind::hots, TAG("TITL"), {400, 0, 240, 240}, {0, 0, 800, 30}, 0, 0, 0, 0, 0,
         {0x04, A, 0, 0}, {}, 100, {280, 30, 240, 240}},
        {"label fills the width", ctlkind::labl, TAG("TITL"), {}, {0, 0, 800, 30}, 0, 0, 0, 0, 0, {A, A, A, A},
         {"Hello"}, 100, {0, 30, 35, 22}},
        {"label wraps at a given width", ctlkind::labl, TAG("TITL"), {0, 0, 70, 0}, {0, 0, 800, 30}, 0, 0, 0, 0, 0,
         {A, A, 0, A}, {"Twenty characters!!!"}, 100, {0, 30, 70, 43}},
        {"check box has room for its box", ctlkind::chek, TAG("TITL"), {}, {0, 0, 800, 30}, 0, 0, 0, 0, 0,
         {A, A, A, A}, {"On"}, 100, {0, 30, 44, 22}},
        {"message sits right of the icon", ctlkind::mess, TAG("TITL"), {}, {0, 0, 800, 30}, 0, 0, 0, 0, 0,
         {A, A, A, A}, {"Hi"}, 100, {54, 30, 14, 46}},
        {"field is one line", ctlkind::feld, ctlkind::labl, {}, {0, 30, 70, 22}, 1, 1, 0, 0, 0, {A, A, A, A}, {},
         100, {1, 54, 798, 22}},
        {"list of three items", ctlkind::list, ctlkind::labl, {}, {0, 30, 70, 22}, 1, 1, 0, 0, 0, {A, A, A, A},
         {"a", "bbb", "cc"}, 100, {1, 54, 25, 66}},
        {"right-anchored trigger", ctlkind::ptrg, ctlkind::labl, {}, {0, 30, 70, 22}, 1, 1, 0, 0, 0,
         {0x11, A, A, A}, {"abcd"}, 100, {741, 54, 58, 23}},
        {"spacing 0 tightens the gap", ctlkind::feld, ctlkind::labl, {}, {0, 30, 70, 22}, 1, 1, 0, 0, 0,
         {A, A, A, A}, {}, 0, {1, 53, 798, 22}},
        {"title gap grows with the spacing", ctlkind::labl, TAG("TITL"), {}, {0, 0, 800, 30}, 0, 0, 0, 0, 0,
         {A, A, A, A}, {"Hi"}, 200, {0, 41, 14, 23}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Placing changes the rectangle in place and takes writable modes, while the table is
        // const, so both are copied for each case.
        Rect b = c.in;
        uint32_t modes[4] = {c.modes[0], c.modes[1], c.modes[2], c.modes[3]};
        std::vector<char*> texts;
        // The cast fits the parameter type; the texts are string literals and must not be written
        // to.
        for (const char* t : c.texts) texts.push_back(const_cast<char*>(t));
        GUI_LayoutPlace(nullptr, c.kind, c.prevKind, &b, &c.prev, &parent, c.fx, c.fy, c.qfx, c.qfy, c.pad, c.pad,
                        modes, texts.data(), int16_t(texts.size()), 0, c.spacing);
        EXPECT_EQ(b.x, c.want.x);
        EXPECT_EQ(b.y, c.want.y);
        EXPECT_EQ(b.w, c.want.w);
        EXPECT_EQ(b.h, c.want.h);
    }
}

TEST_F(LayoutEval, FormsCentreOnWideScreensAndSitAtTheBottomOfNarrowOnes) {
    for (int16_t screenW : {800, 400}) {
        SCOPED_TRACE(screenW);
        const Rect parent{0, 0, screenW, 480};
        Rect b{};
        // The modes are output as well as input: placing adds the centring bit to x on the wide
        // screen and the bottom bit to y on the narrow one. The rectangle is in both cases the
        // screen less 4 pixels on each side, so 800 by 480 gives 792 by 472.
        uint32_t modes[4] = {0x10, 0x10, 0x10, 0x10};
        GUI_LayoutPlace(nullptr, TAG("FORM"), 0, &b, nullptr, &parent, 4, 4, 0, 0, 0, 0, modes, nullptr, 0, 1, 100);
        if (screenW == 800) {
            EXPECT_EQ(modes[0] & 0x04, 0x04u);
            EXPECT_EQ(b, (Rect{4, 4, 792, 472}));
        } else {
            EXPECT_EQ(modes[1] & 0x02, 0x02u);
            EXPECT_EQ(b, (Rect{4, 4, 392, 472}));
        }
    }
}

}  // namespace
