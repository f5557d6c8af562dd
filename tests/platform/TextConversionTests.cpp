// UTF-8/UTF-16 conversion, case folding and code page 1252.

#include "platform/CodePage.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace platform;

// Checks the text helpers both ways. fromUtf8 and toUtf8 must invert each other on well-formed
// text, including a character that needs a surrogate pair, and malformed input turns into
// replacement characters. foldCase and the IgnoringCase helpers fold ASCII and Latin-1 capitals
// and compare other units as they are. The code page 1252 conversions round-trip each assigned
// byte and write '?' for anything they can't hold.
TEST(TextConversion, Utf8ToUtf16AndBack) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"Tavrex", u"Tavrex"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC 5", u"\u20AC 5"},
        {"\xF0\x9F\x92\x8A", u"\U0001F48A"}, // outside the basic plane: a surrogate pair
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromUtf8(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(toUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

// A byte that can't start a sequence gives one replacement, and so does a sequence cut short.
// Overlong, surrogate and too-high sequences are rejected byte by byte, so their two, three and
// four bytes give as many replacements. Decoding resumes right after the bad bytes, so the
// following 'b' and 'A' survive.
TEST(TextConversion, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},       // a byte that starts nothing
        {"\xC3", u"\uFFFD"}, // cut short at the end
        {"\xC3"
         "A",
         u"\uFFFDA"},                                      // continuation missing
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong '/'
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(fromUtf8(c.utf8), c.utf16);

    // An unpaired surrogate, whether a leading unit before an ordinary one or a trailing unit
    // alone, becomes one encoded replacement each.
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(TextConversion, CaseFoldingCoversAsciiAndLatin1Letters) {
    struct Case {
        char16_t unit;
        char16_t folded;
    };
    const Case cases[] = {
        {u'A', u'a'},     {u'Z', u'z'}, {u'a', u'a'}, {u'@', u'@'},
        {u'[', u'['},     {0xC0, 0xE0}, {0xC9, 0xE9}, {0xDE, 0xFE}, // Latin-1 capitals
        {0xD7, 0xD7},     // the multiplication sign is no letter
        {0xDF, 0xDF},     // sharp s has no capital here
        {0x0152, 0x0152}, // outside Latin-1: compared as is
    };
    for (const auto& c : cases)
        EXPECT_EQ(foldCase(c.unit), c.folded) << int(c.unit);

    EXPECT_EQ(lowerCase(u"Program Files\u00C9"), u"program files\u00E9");
    EXPECT_TRUE(equalsIgnoringCase(u"Software\\K2\\TAVREX", u"software\\k2\\Tavrex"));
    EXPECT_FALSE(equalsIgnoringCase(u"Tavrex", u"Tavre"));
    // Comparison is by folded units, so "apple" sorts before "Banana". A proper prefix sorts first
    // ("Tav" before "tavrex"), and a prefix longer than the text never matches.
    EXPECT_LT(compareIgnoringCase(u"apple", u"Banana"), 0);
    EXPECT_GT(compareIgnoringCase(u"b", u"A"), 0);
    EXPECT_LT(compareIgnoringCase(u"Tav", u"tavrex"), 0);
    EXPECT_TRUE(startsWithIgnoringCase(u"\\Program Files\\x", u"\\PROGRAM files"));
    EXPECT_FALSE(startsWithIgnoringCase(u"\\Prog", u"\\Program"));
}

// Every byte decodes to exactly one unit. The five listed bytes have no character and come back as
// '?', so only the other bytes must encode back to themselves.
TEST(CodePage1252, EveryAssignedByteRoundTrips) {
    const unsigned char unassigned[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (int byte = 0; byte < 256; ++byte) {
        std::string one(1, static_cast<char>(byte));
        std::u16string unit = fromCodePage1252(one);
        ASSERT_EQ(unit.size(), 1u);
        if (std::find(std::begin(unassigned), std::end(unassigned), byte) != std::end(unassigned)) {
            EXPECT_EQ(unit, u"?") << byte;
            continue;
        }
        EXPECT_EQ(toCodePage1252(unit), one) << byte;
    }
}

TEST(CodePage1252, KnownCharactersAndUnmappableUnits) {
    struct Case {
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {u"\u00E9", "\xE9"},           // é
        {u"\u20AC", "\x80"},           // €
        {u"\u2122\u0178", "\x99\x9F"}, // ™ Ÿ
        {u"\u00A0\u00FF", "\xA0\xFF"}, // the upper half is Latin-1
        {u"dose 5\u00B5g", "dose 5\xB5g"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toCodePage1252(c.text), c.bytes);
        EXPECT_EQ(fromCodePage1252(c.bytes), c.text);
    }
    // Units 1252 cannot hold become '?'; a surrogate pair is one character.
    EXPECT_EQ(toCodePage1252(u"a\u4E2Db"), "a?b");
    EXPECT_EQ(toCodePage1252(u"\u0081"), "?");
    EXPECT_EQ(toCodePage1252(u"x\U0001F48Ay"), "x?y");
    // A lone surrogate has no character either and is written as '?'.
    EXPECT_EQ(toCodePage1252(std::u16string(1, char16_t(0xD800))), "?");
}
