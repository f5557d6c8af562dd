// The title collation: folding, prefix and limited comparisons, the order
// they give, the index view's jump window and the find settings.

#include "engine/TitleFixtures.h"
#include "support/TempDevice.h"

#include "library/engine/Collation.h"
#include "library/engine/IndexFile.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

// Converts UTF-8 test text into code page 1252 bytes, the single-byte form the narrow collation
// functions take.
std::string cp(std::string_view utf8) {
    return platform::toCodePage1252(platform::fromUtf8(utf8));
}

// Reduces a comparison to -1, 0 or 1, because only the sign of compare's result is checked here.
int sign(int value) {
    return (value > 0) - (value < 0);
}

// The cases show that accents are dropped and that ligatures and sharp s expand to two letters.
// Hyphens and inner spaces are ignored, but a trailing space still sorts after nothing, and "a-"
// equals "a ".
TEST(CollationTest, FoldingComparison) {
    struct Case {
        std::string a, b;
        int order;
    } cases[] = {
        {cp("Ölfarbe"), "olfarbe", 0},
        {"co-trimoxazole", "cotrimoxazole", 0},
        {cp("Æther"), "aether", 0},
        {cp("Straße"), "strasse", 0},
        {cp("þorn"), "thorn", 0},
        {cp("Œuvre"), "oeuvre", 0},
        {"Co Trimoxazole", "cotrimoxazole", 0},
        {"abc ", "abc", 1}, // the trailing space counts
        {"abc", "abc\xA0", -1},
        {"abc", "abd", -1},
        {"abd", "abc", 1},
        {"9", "a", -1},
        {"(", "0", -1},
        {cp("Ø"), "Z", 1},  // O stroke sorts after Z
        {cp("ß"), "sr", 1}, // sharp s is s then s
        {cp("ß"), "st", -1},
        {"\x81", "!", -1}, // weight 200 is -56 as a signed 8-bit value
        {"", "", 0},
        {"", " ", -1},
        {"Vitamin B-", "Vitamin B-", 0}, // text ending in ignorables equals itself
        {"-", "-", 0},
        {"a-", "a ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(sign(engine::compare(c.a, c.b)), c.order);
        // Reversing the arguments must flip the sign; this catches orders that are equal one way
        // and unequal the other.
        EXPECT_EQ(sign(engine::compare(c.b, c.a)), -c.order);
    }
    // The char16_t overload folds the same way as the byte form.
    EXPECT_EQ(engine::compare(u"\u00d6lfarbe", u"OLFARBE"), 0);
}

// Sorting needs a consistent order: antisymmetric and transitive over text
// that mixes the heaviest weights (which are negative as signed bytes) with
// letters, digits, ligatures and punctuation.
TEST(CollationTest, FoldingOrderIsTransitive) {
    // The 32 texts give 32768 triples, so every pair and every chain of three is tried.
    std::vector<std::string> texts = {
        "a",     "A b",  "ab", "\x81",  "\x81x", "\x8D", "~", "!",     "0",     "9z",   cp("Ø"),
        cp("æ"), "ae",   "af", cp("ß"), "ss",    "st",   "z", cp("þ"), "th",    "\xB5", "\xB9",
        "/",     "\xFF", "y",  "\x80",  "-",     "",     " ", "a-",    cp("é"), "e"};
    for (const auto& a : texts) {
        for (const auto& b : texts) {
            int ab = sign(engine::compare(a, b));
            // ASSERT stops at the first broken pair, which keeps the cubic loop from repeating a
            // failure thousands of times.
            ASSERT_EQ(ab, -sign(engine::compare(b, a))) << a << " / " << b;
            for (const auto& c : texts) {
                if (ab < 0 && engine::compare(b, c) < 0) {
                    ASSERT_LT(engine::compare(a, c), 0) << a << " < " << b << " < " << c;
                }
            }
        }
    }
}

// Only the first n typed characters count. If the entry then ends, or goes on with a non-letter,
// it matches. A continuing letter makes the entry sort after the typed text, unless that letter is
// a single s which ends the entry or is followed by a non-letter; so "Aspirins" matches but
// "aspirinsx" does not.
TEST(CollationTest, PrefixComparisonMatchesWholeWordsAndPlurals) {
    struct Case {
        std::string typed, entry;
        int n;
        int order;
    } cases[] = {
        {"aspirin", "aspirin-c", 7, 0},
        {"aspirin", "Aspirin tablets", 7, 0},
        {"aspirin", "Aspirins", 7, 0},
        {"aspirin", "aspirins(old)", 7, 0},
        {"aspirin", "Aspirin", 7, 0},
        {"aspirin", "aspirinum", 7, -1},
        {"aspirin", "Aspirinate", 7, -1},
        {"aspirin", "aspirinsx", 7, -1},
        {"aspirin", "aspirim", 7, 1},
        {"aspirinx", "aspirin", 8, 1},
        {"asp", "aspirin", 3, -1},
        {"aspx", "asp/x", 3, 0}, // only n characters of the typed text count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + " / " + c.entry);
        EXPECT_EQ(sign(engine::comparePrefix(c.typed, c.entry, c.n)), c.order);
    }
}

// The result is a weight difference rather than a sign. When one side runs out, the result is the
// weight of the other side's next character, for example d giving 73. Trailing ignorables give
// ±255, or 0 in prefix mode. Characters that differ at the same place give their difference, -1
// for c against d. A limit of 2 compares only "ab".
TEST(CollationTest, LimitedComparison) {
    struct Case {
        std::string a, b;
        int limit;
        bool prefix;
        int result;
    } cases[] = {
        {"abc ", "abc", -1, false, 255}, // only ignorable characters left
        {"abc ", "abc", -1, true, 0},    {"abc", "abc ", -1, false, -255},
        {"abcd", "abc", -1, false, 73},                                // the weight of d
        {"abc", "abcd", -1, false, -73}, {"abc", "abcs", -1, true, 0}, // plural
        {"abc", "abc(x", -1, true, 0},   {"abc", "abcx", -1, true, -94},
        {"abc", "abd", -1, false, -1},   {"abc", "abd", 2, false, 0}, // the limit makes them equal
        {"a-b-c", "abc", -1, false, 0},  {cp("Straße"), "strasse", -1, false, 0},
        {"", "", -1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(engine::compareLimited(c.a, c.b, c.limit, c.prefix), c.result);
    }
}

class JumpTest : public ::testing::Test {
protected:
    // Writes Term00 to TermNN, each naming the topic at its own position, and opens the index. The
    // two-digit numbers keep the names in sorted order.
    void install(int entries) {
        fixtures::IndexSpec shape;
        for (int i = 0; i < entries; ++i) {
            char name[16];
            snprintf(name, sizeof name, "Term%02d", i);
            shape.entries.push_back({name, {uint16_t(i)}});
        }
        device.writeFile("T/t.i00", fixtures::buildIndex(shape));
        ASSERT_TRUE(index.open(u"/T/t.i00"));
    }
    std::u16string firstShown() const {
        return index.displayed().empty() ? u"" : index.displayed().front().name;
    }

    testing_support::TempDevice device;
    engine::IndexFile index;
};

// With a page of 10, a target already inside the displayed window only changes the row. Otherwise
// the window reloads and starts at the target, but never later than entryCount - pageSize. For
// example, Term28 of 30 starts the window at 20 and puts it on row 8.
TEST_F(JumpTest, MovesTheWindowOnlyWhenTheEntryIsOutsideIt) {
    install(30);
    struct Step {
        std::u16string typed;
        int row;
        bool reloaded;
        int32_t start;
    } steps[] = {
        {u"", 0, true, 0},
        {u"term05", 5, false, 0},
        {u"Term09", 9, false, 0},
        {u"Term15", 0, true, 15},
        {u"term 17", 2, false, 15},
        {u"Term28", 8, true, 20}, // near the end the page fills from entryCount - pageSize
        {u"Term03", 0, true, 3},
        {u"zzz", 9, true, 20}, // beyond every entry: the last one
        {u"  ", -1, false, 20},
    };
    // The steps share one index, so each step starts from the window the previous step left behind
    // and their order matters.
    for (const auto& step : steps) {
        SCOPED_TRACE(platform::toUtf8(step.typed));
        auto result = engine::jump(index, step.typed, 10, true);
        EXPECT_EQ(result.row, step.row);
        EXPECT_EQ(result.reloaded, step.reloaded);
        EXPECT_EQ(index.position(), step.start);
        ASSERT_EQ(index.displayed().size(), 10u);
        EXPECT_EQ(firstShown(), index.entry(step.start)->name);
    }
}

// With 4 entries, entryCount - pageSize is below zero, so the window starts at 0 and shows all
// four. Setting position 3 first makes the jump reload.
TEST_F(JumpTest, WindowOfAShortIndexStartsAtTheFirstEntry) {
    install(4);
    index.setPosition(3);
    auto result = engine::jump(index, u"Term02", 10, true);
    EXPECT_EQ(result.row, 2);
    EXPECT_TRUE(result.reloaded);
    EXPECT_EQ(index.position(), 0);
    EXPECT_EQ(index.displayed().size(), 4u);
}

// An index that failed to open gives row -1 instead of a window.
TEST_F(JumpTest, UnreadableIndexAnswersNoRow) {
    engine::IndexFile missing;
    EXPECT_FALSE(missing.open(u"/T/none.i00"));
    EXPECT_EQ(engine::jump(missing, u"Term", 10, true).row, -1);
}

// Without the key, nothing is read. A value of the wrong type is dropped. A FindString of 261
// units is rejected, while 260 is accepted.
TEST(FindSettingsTest, ReadsTheThreeValuesThatCanBeRead) {
    testing_support::TempDevice device;
    EXPECT_FALSE(engine::loadFindSettings(u"Tavrex").findOption);

    auto key = platform::RegistryKey::create(u"Software\\K2\\Tavrex\\Find");
    ASSERT_TRUE(key);
    key->setString(u"FindOption", u"Whole");
    key->setDword(u"FindType", 3);                            // not a string
    key->setString(u"FindString", std::u16string(261, u'x')); // longer than 521 bytes
    auto settings = engine::loadFindSettings(u"Tavrex");
    EXPECT_EQ(settings.findOption, u"Whole");
    EXPECT_FALSE(settings.findType);
    EXPECT_FALSE(settings.findString);
    key->setString(u"FindString", std::u16string(260, u'x'));
    EXPECT_EQ(engine::loadFindSettings(u"Tavrex").findString, std::u16string(260, u'x'));
}

} // namespace
