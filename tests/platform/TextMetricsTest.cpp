// Text measured with the Liberation fonts, line breaking, and the font file
// each face the handheld names maps to.

#include "platform/TextMetrics.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;

namespace {

// Measures text through measureText, measureFont and wrapText, using the font file that
// fontFileFor picks. familyOfFace maps a face name, or the first recognized name in a comma list,
// to sans, mono or serif, ignoring case, spaces and quotes and defaulting to sans. Widths are
// whole pixels at a given dpi and are checked against known advances, rounding and steady growth.
// wrapLines is tested alone with fixed advances, and wrapText end to end for coverage and width
// limits. A last test measures from four threads at once.
FontSpec tahoma(int pointSize = 9, bool bold = false) {
    return {u"Tahoma", pointSize, bold, false};
}

// value() throws on an empty result, so a refused spec fails the test instead of yielding a width.
int widthOf(const FontSpec& spec, std::u16string_view text, int dpi = 96) {
    return measureText(spec, dpi, text).value().width;
}

} // namespace

TEST(FontFiles, FacesMapToLiberationFamilies) {
    struct Case {
        std::u16string face;
        FontFamily family;
    };
    const Case cases[] = {
        {u"Arial", FontFamily::Sans},
        {u"Tahoma", FontFamily::Sans},
        {u"System", FontFamily::Sans},
        {u"Wingdings", FontFamily::Sans},
        {u"", FontFamily::Sans},
        {u"Courier New", FontFamily::Mono},
        {u"COURIER", FontFamily::Mono},
        {u"Times New Roman", FontFamily::Serif},
        {u"Verdana, 'Times New Roman', Courier", FontFamily::Serif},
        {u" Unknown ,\"courier new\"", FontFamily::Mono},
        {u"Arial, Helvetica, sans-serif", FontFamily::Sans},
    };
    for (const auto& c : cases)
        EXPECT_EQ(familyOfFace(c.face), c.family) << toUtf8(c.face);
}

// The file must also exist on disk, so a missing font file fails here rather than at the first
// measurement.
TEST(FontFiles, EachSpecHasAnExistingTtf) {
    struct Case {
        FontSpec spec;
        std::string fileName;
    };
    const Case cases[] = {
        {{u"Arial", 9, false, false}, "LiberationSans-Regular.ttf"},
        {{u"Tahoma", 9, true, false}, "LiberationSans-Bold.ttf"},
        {{u"Tahoma", 9, false, true}, "LiberationSans-Italic.ttf"},
        {{u"Tahoma", 9, true, true}, "LiberationSans-BoldItalic.ttf"},
        {{u"Courier New", 9, false, false}, "LiberationMono-Regular.ttf"},
        {{u"Times New Roman", 9, true, false}, "LiberationSerif-Bold.ttf"},
    };
    for (const auto& c : cases) {
        auto path = fontFileFor(c.spec);
        ASSERT_TRUE(path) << c.fileName;
        EXPECT_EQ(path->filename(), c.fileName);
        EXPECT_TRUE(std::filesystem::is_regular_file(*path)) << *path;
    }
}

TEST(TextMetrics, WidthsFollowTextStyleAndDensity) {
    // Empty text is 0 wide, and each added character must make the text strictly wider.
    EXPECT_EQ(widthOf(tahoma(), u""), 0);
    int previous = 0;
    for (std::u16string text : {u"i", u"il", u"ill", u"illness", u"illness W"}) {
        int width = widthOf(tahoma(), text);
        EXPECT_GT(width, previous) << toUtf8(text);
        previous = width;
    }
    EXPECT_GT(widthOf(tahoma(9, true), u"Dosage"), widthOf(tahoma(9, false), u"Dosage"));
    EXPECT_GT(widthOf(tahoma(12), u"Dosage"), widthOf(tahoma(9), u"Dosage"));

    // Twice the density: twice the width, within the rounding of each.
    const std::u16string text = u"Amoxicillin 500 mg three times a day";
    int single = widthOf(tahoma(), text, 96);
    int twice = widthOf(tahoma(), text, 192);
    // Each width is rounded on its own, so doubling the smaller one can be off by up to 2.
    EXPECT_NEAR(twice, 2 * single, 2);

    // Monospaced: every character advances alike.
    FontSpec courier{u"Courier New", 10, false, false};
    EXPECT_EQ(widthOf(courier, u"iiiiiiiiii"), widthOf(courier, u"WWWWWWWWWW"));

    // Known advances of Liberation Sans (2048 units an em): 'a' is 1139
    // units, a space 569, so at 16 px an em, "a a" is 2847 / 128 = 22.24 px.
    FontSpec sans{u"Arial", 12, false, false};
    // The 22.24 px comes back as 23, so widths round up.
    EXPECT_EQ(widthOf(sans, u"a a", 96), 23);
    // A tab is a space; other control characters have no width.
    EXPECT_EQ(widthOf(sans, u"a\ta"), widthOf(sans, u"a a"));
    // Only the tab counts as a space; newline, carriage return and the 0x01 control add nothing.
    EXPECT_EQ(widthOf(sans, u"a\n\r\x01"), widthOf(sans, u"a"));
}

TEST(TextMetrics, FontMetricsAndRefusals) {
    // Liberation Sans: ascender 1854, descender -434, line gap 67 of 2048.
    auto metrics = measureFont({u"Arial", 12, false, false}, 96);
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->ascent, 14);     // 14.48
    EXPECT_EQ(metrics->descent, 3);     // 3.39
    EXPECT_EQ(metrics->lineHeight, 18); // 14 + 3 + 0.52 rounded
    auto size = measureText({u"Arial", 12, false, false}, 96, u"x");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->height, metrics->lineHeight);
    // 9 pt at 192 dpi is 9 × 192 / 72 = 24 px.
    EXPECT_DOUBLE_EQ(pixelSize({u"Arial", 9, false, false}, 192), 24.0);

    // A point size or dpi of zero or less gives an empty result rather than a size.
    EXPECT_FALSE(measureText(tahoma(0), 96, u"x"));
    EXPECT_FALSE(measureText(tahoma(-3), 96, u"x"));
    EXPECT_FALSE(measureText(tahoma(), 0, u"x"));
    EXPECT_FALSE(measureFont(tahoma(), -1));
}

TEST(TextMetrics, SurrogatePairsAndMissingGlyphs) {
    // A pair is one character: one missing glyph, not two.
    std::u16string pair = u"\U0001F48A";
    std::u16string lone(1, char16_t(0xD83D));
    // The lone leading surrogate is one missing glyph, just as the whole pair is.
    EXPECT_EQ(widthOf(tahoma(), pair), widthOf(tahoma(), lone));
    EXPECT_GT(widthOf(tahoma(), pair), 0);
}

// For each width, lines must tile the text: each starts where the last ended, and together they
// rebuild it exactly.
TEST(TextMetrics, WrapKeepsEveryCharacterWithinTheWidth) {
    const std::u16string text =
        u"Take one tablet by mouth twice daily with food; supercalifragilisticexpialidocious "
        u"words break by characters.\nA new paragraph  with  doubled spaces \U0001F48A end";
    const FontSpec spec = tahoma();
    for (int maxWidth : {1, 5, 20, 60, 150, 400, 10000}) {
        auto lines = wrapText(spec, 96, text, maxWidth);
        ASSERT_TRUE(lines);
        std::u16string joined;
        size_t next = 0;
        for (const auto& line : *lines) {
            ASSERT_EQ(line.start, next) << maxWidth;
            next = line.start + line.length;
            auto lineText = std::u16string_view(text).substr(line.start, line.length);
            joined += lineText;
            // What the line shows (without trailing spaces and line end).
            auto shown = lineText.substr(0, lineText.find_last_not_of(u" \n") + 1);
            int shownWidth = widthOf(spec, shown);
            // line.width is unrounded and the measured width rounds up, so it may sit up to 1 px
            // below.
            EXPECT_LE(line.width, shownWidth + 0.001);
            EXPECT_GE(line.width, shownWidth - 1);
            // A line holding a single character, or a single surrogate pair, may overrun a width
            // too small for it.
            bool oneCharacter =
                shown.size() == 1 || (shown.size() == 2 && shown[0] >= 0xD800 && shown[0] < 0xDC00);
            if (!oneCharacter) {
                EXPECT_LE(shownWidth, maxWidth) << maxWidth << " [" << toUtf8(shown) << "]";
            }
            EXPECT_FALSE(!shown.empty() && shown[0] >= 0xDC00 && shown[0] < 0xE000)
                << "a line begins inside a surrogate pair";
        }
        EXPECT_EQ(joined, text) << maxWidth;
    }
    auto wide = wrapText(spec, 96, text, 10000).value();
    // At 10000 px nothing wraps, so only the '\n' breaks the text.
    ASSERT_EQ(wide.size(), 2u); // only the '\n' breaks
    // Empty text gives no lines at all.
    EXPECT_TRUE(wrapText(spec, 96, u"", 100).value().empty());
}

// Breaks fall after a run of spaces, and the spaces stay on the earlier line. A word longer than
// the width is cut every three units. A '\n' ends its line, and text ending in '\n' gets an empty
// last line.
TEST(LineWrap, BreaksAtSpacesThenBetweenCharacters) {
    // Every unit advances 10, so a width of 35 holds three units.
    struct Case {
        std::u16string text;
        double maxWidth;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {u"", 35, {}},
        {u"abc", 35, {u"abc"}},
        {u"ab cd", 35, {u"ab ", u"cd"}},
        {u"ab   cd", 35, {u"ab   ", u"cd"}}, // spaces hang at the end of the line
        {u"a b c d", 35, {u"a b ", u"c d"}},
        {u"abcdefg", 35, {u"abc", u"def", u"g"}},
        {u"ab cdefgh", 35, {u"ab ", u"cde", u"fgh"}},
        {u"ab\ncd", 35, {u"ab\n", u"cd"}},
        {u"ab\n", 35, {u"ab\n", u""}},
        {u"\n\n", 35, {u"\n", u"\n", u""}},
        {u"abc", 5, {u"a", u"b", u"c"}}, // one character wider than the width: a line each
        {u"a\U0001F48Ab", 5, {u"a", u"\U0001F48A", u"b"}},
        {u"ab\U0001F48A", 25, {u"ab", u"\U0001F48A"}},
    };
    for (const auto& c : cases) {
        std::vector<double> advances(c.text.size(), 10.0);
        for (size_t i = 0; i < c.text.size(); ++i) {
            // A pair costs 10 in all, like one character. So "ab" plus a pair at width 25 needs 30
            // and moves the pair to its own line.
            if (c.text[i] >= 0xDC00 && c.text[i] < 0xE000)
                advances[i] = 0; // the second unit of a pair
            if (c.text[i] == u'\n')
                advances[i] = 0;
        }
        std::vector<std::u16string> lines;
        for (const auto& line : wrapLines(c.text, advances, c.maxWidth))
            lines.push_back(c.text.substr(line.start, line.length));
        EXPECT_EQ(lines, c.lines) << toUtf8(c.text) << " in " << c.maxWidth;
    }
    auto lines = wrapLines(u"ab   cd", std::vector<double>(7, 10.0), 35);
    // "ab   " is 20 wide because its trailing spaces aren't counted.
    EXPECT_EQ(lines[0].width, 20); // trailing spaces are not counted
}

// Four threads measure 200 times each: odd threads use the monospaced face, and threads 2 and 3
// use bold. Only regular Tahoma is compared with the single-thread width; the other specs only
// have to measure successfully.
TEST(TextMetrics, MeasuresFromManyThreadsAlike) {
    const std::u16string text = u"Interaction: moderate";
    int expected = widthOf(tahoma(), text);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                FontSpec spec{t % 2 ? u"Courier New" : u"Tahoma", 9, t >= 2, false};
                auto size = measureText(spec, 96, text);
                if (!size || (spec.face == u"Tahoma" && !spec.bold && size->width != expected))
                    ++mismatches;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}
