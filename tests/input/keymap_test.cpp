#include <gtest/gtest.h>

#include <string>

#include "vrax/input/input.h"
#include "vrax/input/keymap.h"

namespace {

constexpr Tag kForm = TAG("fDay");

uint32_t Tr(std::string_view map, uint32_t key, uint16_t kind, uint32_t ch = 0, int16_t mode = 0,
            Err* err = nullptr) {
    uint32_t out = 0xDEAD;
    Err e = INP_Translate(map, kForm, key, ch, kind, mode, &out);
    if (err) *err = e;
    return out;
}

TEST(KeyTranslation, DefaultsFromVirtualKeys) {
    struct Case {
        uint32_t vk;
        uint32_t expect;
    } cases[] = {
        {0x26, TAG("MVUP")}, {0x28, TAG("MVDN")}, {0x25, TAG("MVLF")}, {0x27, TAG("MVRT")},
        {0x22, TAG("SCDN")}, {0x21, TAG("SCUP")}, {0x24, TAG("SLCT")}, {0x29, TAG("SLCT")},
        {0x72, TAG("APP3")}, {0x70, TAG("APP1")}, {0x74, TAG("APP5")}, {0x2E, 127},
        {0x02, TAG("MENU")}, {0x5D, TAG("MENU")}, {0xA4, TAG("MENU")}, {0xA5, TAG("MENU")},
        {0x03, TAG("BACK")}, {0x23, TAG("LNCH")}, {0x41, 0x41}, {0x1B, 27}, {0xFF, 0xFF},
        {0, 0}, {0x100, 0}, {0x12345, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Tr("", c.vk, INP_KindVirtual), c.expect) << std::hex << c.vk;
}

TEST(KeyTranslation, DefaultsFromNamesAndCharacters) {
    struct Case {
        Tag name;
        uint32_t expect;
    } cases[] = {
        {TAG("JSEL"), TAG("SLCT")}, {TAG("PHLD"), TAG("SEL2")}, {TAG("JHLD"), TAG("SEL2")},
        {TAG("JUP "), TAG("SCUP")}, {TAG("JUP2"), TAG("SCUP")}, {TAG("JDWN"), TAG("SCDN")},
        {TAG("JDN2"), TAG("SCDN")}, {TAG("MREC"), TAG("RCRD")}, {TAG("POFF"), TAG("DOZE")},
        {TAG("BACK"), TAG("BACK")}, {TAG("FNXT"), TAG("FNXT")}, {TAG("TNXT"), TAG("TNXT")},
    };
    for (const Case& c : cases) EXPECT_EQ(Tr("", c.name, INP_KindName), c.expect);
    EXPECT_EQ(Tr("", 'x', INP_KindChar), uint32_t('x'));
}

TEST(KeyTranslation, Modes) {
    Err e = 0;
    // Mode 1: the hardware key name of a virtual key, without command translation.
    EXPECT_EQ(Tr("", 0x26, INP_KindVirtual, 0, 1, &e), TAG("PUP "));
    EXPECT_EQ(e, 0);
    // Keys that went on to command or character translation do not fit mode 1.
    EXPECT_EQ(Tr("", TAG("PDWN"), INP_KindName, 0, 1, &e), 0u);
    EXPECT_EQ(e, inperr::wrongMode);
    EXPECT_EQ(Tr("", 'a', INP_KindChar, 0, 1, &e), 0u);
    EXPECT_EQ(e, inperr::wrongMode);
    // Mode 2: raw.
    EXPECT_EQ(Tr("", 0x26, INP_KindVirtual, 0, 2, &e), 0x26u);
    EXPECT_EQ(e, 0);
}

TEST(KeyMap, MapLinesOverrideDefaultsAndNullKeepsThem) {
    std::string map =
        "KEY@fDay APP1 00000026\n"
        "MAP@fDay NULL PDWN\n"
        "MAP@fDay SCDN PRGT\n"
        "MAP@fDay MVUP $(q\n"
        "MAP@fDay MVDN $120\n"
        "MAP@Main SLCT PLFT\n";
    EXPECT_EQ(Tr(map, 0x26, INP_KindVirtual), TAG("APP1"));   // KEY@ result is final
    EXPECT_EQ(Tr(map, 0x28, INP_KindVirtual), TAG("MVDN"));   // NULL leaves the default
    EXPECT_EQ(Tr(map, 0x27, INP_KindVirtual), TAG("SCDN"));
    EXPECT_EQ(Tr(map, TAG("PRGT"), INP_KindName), TAG("SCDN"));
    EXPECT_EQ(Tr(map, 'q', INP_KindChar), TAG("MVUP"));
    EXPECT_EQ(Tr(map, 'x', INP_KindChar), TAG("MVDN"));       // $120 is 'x'
    EXPECT_EQ(Tr(map, 0x51, INP_KindVirtual), uint32_t(0x51));  // 'Q' is not 'q'
    EXPECT_EQ(Tr(map, 0x25, INP_KindVirtual), TAG("MVLF"));   // the Main line is not ours
    Err e = 0;
    EXPECT_EQ(Tr(map, 0x26, INP_KindVirtual, 0, 1, &e), 0u);  // a KEY@ result is not a name
    EXPECT_EQ(e, inperr::wrongMode);
}

TEST(KeyMap, WildcardMatchesByFirstThreeCharacters) {
    std::string map = "MAP@fDay SCUP PUP*\n";
    EXPECT_EQ(Tr(map, 0x26, INP_KindVirtual), TAG("SCUP"));  // "PUP "
    EXPECT_EQ(Tr(map, TAG("PUPX"), INP_KindName), TAG("SCUP"));
    EXPECT_EQ(Tr(map, TAG("PUX "), INP_KindName), TAG("PUX "));
}

TEST(KeyMap, KeyLinesMatchVirtualKeyAndCharacter) {
    std::string map =
        "KEY@fDay LNCH 41       61\n"  // 'A' key typed as 'a'
        "KEY@fDay MENU 0000000D\n";
    Tag r = 0;
    EXPECT_TRUE(INP_MapFindKey(map, kForm, 0x41, 0x61, &r));
    EXPECT_EQ(r, TAG("LNCH"));
    EXPECT_FALSE(INP_MapFindKey(map, kForm, 0x41, 0x41, &r));
    EXPECT_FALSE(INP_MapFindKey(map, kForm, 0x41, 0, &r));
    EXPECT_TRUE(INP_MapFindKey(map, kForm, 0x0D, 0, &r));
    EXPECT_EQ(r, TAG("MENU"));
}

TEST(KeyMap, SearchesStopAtTheNextGroup) {
    std::string map =
        "MAP@fDay SCUP PUP \n"
        "KEY@fDay LNCH 26\n"   // after the MAP@ group: not searched
        "ACT@abcdefghijklm\n"
        "MAP@fDay SLCT PDWN\n";  // after the ACT@ group: not searched
    Tag r = 0;
    EXPECT_FALSE(INP_MapFindKey(map, kForm, 0x26, 0, &r));
    EXPECT_FALSE(INP_MapFindName(map, kForm, TAG("PDWN"), &r));
    EXPECT_TRUE(INP_MapFindName(map, kForm, TAG("PUP "), &r));
}

TEST(KeyMap, DamagedLinesNeverMatch) {
    // Each line would map PDWN, key 0x26 or 'q' if it were read carelessly.
    const char* lines[] = {
        "MAP@fDay SLCT PDW",          // short key field
        "MAP@fDay SLCT",              // no key field
        "MAP@fDay SLC",               // short result
        "MAP@fDa",                    // short tag
        "MAP@fDay  SLCTPDWN",         // shifted columns
        "MAP@fDaySSLCT PDWN",         // no separator
        "MAP@fDay SL\x01T PDWN",      // unprintable result
        "MAP@fDay SLCT PDWNX",        // overlong key field
        "MAP@fDay SLCT $(",           // character missing
        "MAP@fDay SLCT $(qq",         // overlong character
        "MAP@fDay SLCT $",            // no code
        "MAP@fDay SLCT $1133",        // code too long
        "MAP@fDay SLCT $113x",        // garbled code
        "MAP@fDay SLCT $999",         // code above 255
        "KEY@fDay SLCT ",             // no key
        "KEY@fDay SLCT 2G",           // garbled hex
        "KEY@fDay SLCT 000000026",    // nine digits
        "KEY@fDay SLCT 26 x     0",   // garbage between the columns
        "KEY@fDay SLCT 26      0",    // character off its column
        "KEY@fDay SLCT 26       zz",  // garbled character
        "key@fDay SLCT 26",           // lowercase kind
    };
    for (const char* line : lines) {
        std::string map = line;
        EXPECT_EQ(Tr(map, TAG("PDWN"), INP_KindName), TAG("MVDN")) << line;
        EXPECT_EQ(Tr(map, 0x26, INP_KindVirtual), TAG("MVUP")) << line;
        EXPECT_EQ(Tr(map, 'q', INP_KindChar), uint32_t('q')) << line;
        EXPECT_EQ(Tr(map, 113, INP_KindChar), uint32_t(113)) << line;
    }
    // The text ends at its length, even without a NUL, and at a NUL.
    std::string cut = "MAP@fDay SLCT PDWN";
    EXPECT_EQ(Tr(std::string_view(cut.data(), 17), TAG("PDWN"), INP_KindName), TAG("MVDN"));
    std::string nul = std::string("MAP@fDay SLCT PD\0WN", 19);
    EXPECT_EQ(Tr(nul, TAG("PDWN"), INP_KindName), TAG("MVDN"));
    // Trailing text after a blank and CR LF line ends are accepted.
    EXPECT_EQ(Tr("MAP@fDay SLCT PDWN  note\r\n", TAG("PDWN"), INP_KindName), TAG("SLCT"));
    EXPECT_EQ(Tr("\r\nMAP@fDay SLCT $( \r\n", ' ', INP_KindChar), TAG("SLCT"));
}

TEST(KeyMap, MergeKeepsUserAssignments) {
    std::string resource =
        "MAP@Main MVUP PUP \n"
        "MAP@Main MVDN PDWN\n"
        "ACT@aaaaaaaaaaaaabbbbbbbbbbbbb\n";
    // The user file knows every key and action: it is the map as it stands.
    std::string full =
        "MAP@Main SCUP PUP \n"
        "MAP@Main NULL PDWN\n"
        "MAP@Main SLCT PRGT\n"
        "ACT@bbbbbbbbbbbbbaaaaaaaaaaaaa\n";
    EXPECT_EQ(INP_MapMerge(full, resource), full);
    // An older user file lacks PDWN: the resource's lines take the user's results.
    std::string older =
        "MAP@Main SCUP PUP \n"
        "ACT@aaaaaaaaaaaaabbbbbbbbbbbbb\n";
    EXPECT_EQ(INP_MapMerge(older, resource),
              "MAP@Main SCUP PUP \n"
              "MAP@Main MVDN PDWN\n"
              "ACT@aaaaaaaaaaaaabbbbbbbbbbbbb\n");
    // A missing action record also makes a new map.
    std::string noAct = "MAP@Main SCUP PUP \nMAP@Main NULL PDWN\n";
    EXPECT_EQ(INP_MapMerge(noAct, resource),
              "MAP@Main SCUP PUP \nMAP@Main NULL PDWN\nACT@aaaaaaaaaaaaabbbbbbbbbbbbb\n");
}

}  // namespace
