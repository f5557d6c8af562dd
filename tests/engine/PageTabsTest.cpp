// Page tabs: page versions, reading the tag file's fixed part and user tail
// (whole, cut short or inconsistent), saving the tail without touching the
// fixed part, selection with wrap-around, availability, and damaged files.

#include "library/engine/PageTabs.h"
#include "library/engine/PageVersion.h"

#include "engine/ContextFixtures.h"
#include "engine/TitleFixtures.h"
#include "support/TempDevice.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

#include <filesystem>

using engine::PageTabs;
using fixtures::TagSpec;
using testing_support::TempDevice;

namespace {

// Tests page versions, where a digit prefix on a page's file name picks a numbered variant of a
// base page, and the tag file that lists those variants as tabs. Each PageTabs test writes a tag
// file onto a temporary device, loads it, and then checks the order, labels, selection,
// availability, or what a save leaves on disk. A tab's index and the page version it shows are the
// same number, so tab 2 shows 2abc.htm. Positions follow the display order read from the file's
// tail. Every test calls load first; a failed load, or one that finds fewer than two tabs, leaves
// the tabs disabled and save refusing.
constexpr char kTag[] = "T/Drug/drug.tag";
constexpr char16_t kTagPath[] = u"/T/Drug/drug.tag";

std::vector<std::u16string> labels(const PageTabs& tabs) {
    std::vector<std::u16string> read;
    for (size_t p = 0; p < tabs.tabCount(); ++p)
        read.push_back(tabs.labelOf(p).value_or(u"<none>"));
    return read;
}

} // namespace

// A digit prefix of the file name is the version and is cut from the base page. A prefix starting
// with 0, the ten-digit prefix, a name made only of digits, and digits in a folder name all give
// version 0 with the page as its own base.
TEST(PageVersion, VersionsAreNumberedByAFileNamePrefix) {
    struct Case {
        std::u16string page;
        std::u16string base;
        uint32_t version;
    } cases[] = {
        {u"/T/Drug/0/abc.htm", u"/T/Drug/0/abc.htm", 0},
        {u"/T/Drug/0/2abc.htm", u"/T/Drug/0/abc.htm", 2},
        {u"/T/Drug/0/12abc.htm", u"/T/Drug/0/abc.htm", 12},
        {u"/T/Drug/0/0abc.htm", u"/T/Drug/0/0abc.htm", 0},
        {u"/T/Drug/0/1234567890abc.htm", u"/T/Drug/0/1234567890abc.htm", 0},
        {u"/T/Drug/0/2017", u"/T/Drug/0/2017", 0},
        {u"/T/12/abc.htm", u"/T/12/abc.htm", 0},
        {u"3abc.htm", u"abc.htm", 3},
    };
    for (const auto& c : cases) {
        auto read = engine::pageVersionOf(c.page);
        EXPECT_EQ(read.basePage, c.base) << platform::toUtf8(c.page);
        EXPECT_EQ(read.version, c.version) << platform::toUtf8(c.page);
        // For every case with a version, building the path from base and version must give back
        // the page it was read from.
        if (c.version > 0) {
            EXPECT_EQ(engine::pageVersionPath(c.base, c.version), c.page);
        }
    }
    EXPECT_EQ(engine::pageVersionPath(u"/T/Drug/0/abc.htm", 0), u"/T/Drug/0/abc.htm");
}

// Three tab names with tails of differing completeness. Only a whole tail, or no tail at all past
// the names, counts as read whole. A tail whose order repeats a tab, or names tab 7 of 3, is
// dropped entirely, display names included, which is why X, Y and Z never show.
TEST(PageTabs, TailWholeCutShortOrInconsistent) {
    std::vector<std::string> names = {"Adult", "Child", "Renal"};
    struct Case {
        const char* tail;
        TagSpec shape;
        std::vector<uint16_t> order;
        std::vector<std::u16string> labels;
        bool kept = true; // a tail not read whole is kept beside the file
    } cases[] = {
        {"whole",
         {names, std::vector<uint16_t>{2, 0, 1}, {u"Grown-up", u"Kid", u"Kidney"}},
         {2, 0, 1},
         {u"Kidney", u"Grown-up", u"Kid"},
         false},
        {"ends after the names",
         {names, std::nullopt, {}},
         {0, 1, 2},
         {u"Adult", u"Child", u"Renal"},
         false},
        {"ends inside the order",
         {names, std::vector<uint16_t>{2, 0}, {}},
         {0, 1, 2},
         {u"Adult", u"Child", u"Renal"}},
        {"ends after the order",
         {names, std::vector<uint16_t>{1, 2, 0}, {}},
         {1, 2, 0},
         {u"Child", u"Renal", u"Adult"}},
        {"ends inside the display names",
         {names, std::vector<uint16_t>{0, 1, 2}, {u"Grown-up"}},
         {0, 1, 2},
         {u"Grown-up", u"Child", u"Renal"}},
        {"order repeats a tab",
         {names, std::vector<uint16_t>{0, 0, 1}, {u"X", u"Y", u"Z"}},
         {0, 1, 2},
         {u"Adult", u"Child", u"Renal"}},
        {"order names a missing tab",
         {names, std::vector<uint16_t>{0, 1, 7}, {}},
         {0, 1, 2},
         {u"Adult", u"Child", u"Renal"}},
    };
    for (const auto& c : cases) {
        // A fresh device per case, so neither the tag file nor a ".damaged" copy carries over from
        // an earlier case.
        TempDevice device;
        device.writeFile(kTag, fixtures::buildTag(c.shape));
        PageTabs tabs;
        ASSERT_TRUE(tabs.load(kTagPath)) << c.tail;
        EXPECT_TRUE(tabs.enabled());
        EXPECT_EQ(tabs.order(), c.order) << c.tail;
        // Display names are indexed by tab, not by position: in the whole case position 0 holds
        // tab 2, so it shows the third display name, "Kidney".
        EXPECT_EQ(labels(tabs), c.labels) << c.tail;
        // nameOf gives the fixed-part name of the tab at a position: it follows the order but
        // ignores the tail's display names.
        EXPECT_EQ(tabs.nameOf(0),
                  std::u16string(names[c.order[0]].begin(), names[c.order[0]].end()));
        EXPECT_EQ(std::filesystem::exists(device.host(std::string(kTag) + ".damaged")), c.kept)
            << c.tail;
    }
}

// One tab or none still loads but leaves the tabs disabled, while the damaged files fail to load.
// In every case save is refused and the file on disk stays byte for byte as written.
TEST(PageTabs, FewerThanTwoTabsOrDamageDisableTheTabs) {
    std::string two = fixtures::buildTag({{"Adult", "Child"}, std::nullopt, {}});
    std::string longCount = two;
    // The tab count is the big-endian word at offset 68; 0xFFFF tabs would need a name table far
    // longer than the file.
    fixtures::putU16BE(longCount, 68, 0xFFFF);
    std::string namePastEnd = two;
    // Each name-table entry is four bytes from 70, an offset word then a length word. Here tab 0's
    // offset is moved to two bytes before the end, so "Adult" runs past it.
    fixtures::putU16BE(namePastEnd, 70, uint16_t(two.size() - 2));
    std::string repeatedName = fixtures::buildTag({std::vector<std::string>(600, "x"), {}, {}});
    // All 600 entries point at offset 70 with length 3000, so together they claim 600 × 3000 =
    // 1,800,000 bytes of names, far more than the file holds.
    for (size_t tab = 0; tab < 600; ++tab) {
        fixtures::putU16BE(repeatedName, 70 + 4 * tab, 70);
        fixtures::putU16BE(repeatedName, 72 + 4 * tab, 3000);
    }
    struct Case {
        const char* what;
        std::string file;
        bool loads;
    } cases[] = {
        {"one tab", fixtures::buildTag({{"Adult"}, std::nullopt, {}}), true},
        {"no tabs", fixtures::buildTag({{}, std::nullopt, {}}), true},
        {"cut before the count", two.substr(0, 69), false},
        {"count beyond the name table", longCount, false},
        {"name past the end", namePastEnd, false},
        {"names claiming more than the file", repeatedName, false},
    };
    for (const auto& c : cases) {
        TempDevice device;
        device.writeFile(kTag, c.file);
        PageTabs tabs;
        EXPECT_EQ(tabs.load(kTagPath), c.loads) << c.what;
        // Neither a sound load of too few tabs nor a failed load lets save write anything.
        EXPECT_FALSE(tabs.enabled()) << c.what;
        EXPECT_FALSE(tabs.save()) << c.what;
        EXPECT_EQ(device.readFile(kTag), c.file) << c.what;
    }
    // A tag file that does not exist fails to load, and save on that object fails as well.
    PageTabs missing;
    EXPECT_FALSE(missing.load(u"/T/Drug/missing.tag"));
    EXPECT_FALSE(missing.save());
}

TEST(PageTabs, SaveRewritesOnlyTheTail) {
    // The last tab's name is not the last name in the file: the tail starts
    // after the name that ends last, not after the last tab's.
    TempDevice device;
    // With three four-byte table entries the names start at 70 + 12 = 82. Each name takes six
    // bytes with its zero, so they lie at 82, 88 and 94.
    std::string file = fixtures::buildTag({{"Adult", "Child", "Renal"}, std::nullopt, {}});
    uint16_t firstName = 70 + 12;
    // Swapping both the offsets and the text keeps every tab's name but leaves tab 0's "Adult"
    // last in the file, ending at 100.
    fixtures::putU16BE(file, 70, firstName + 12); // "Adult" <- where "Renal" was
    fixtures::putU16BE(file, 78, firstName);      // "Renal" <- where "Adult" was
    file.replace(firstName, 5, "Renal");
    file.replace(firstName + 12, 5, "Adult");
    // The fixed part is the whole file up to here; the bytes appended next are an old tail that
    // save must drop.
    std::string fixed = file;
    device.writeFile(kTag, file + "stale tail bytes");
    // The second hard link keeps the old bytes only if save puts a new file in place of the old
    // one rather than writing into it, which the check after the save relies on.
    std::filesystem::create_hard_link(device.host(kTag), device.host("T/Drug/before.tag"));

    PageTabs tabs;
    ASSERT_TRUE(tabs.load(kTagPath));
    EXPECT_EQ(labels(tabs), (std::vector<std::u16string>{u"Adult", u"Child", u"Renal"}));
    // setOrder accepts an arrangement of all three tabs and rejects one that repeats a tab, so
    // {2,1,0} stays in force.
    ASSERT_TRUE(tabs.setOrder({2, 1, 0}));
    EXPECT_FALSE(tabs.setOrder({0, 0, 1}));
    // setDisplayName takes a tab, not a position: it renames tab 0, "Adult", even though {2,1,0}
    // now shows tab 2 first, as the reread below confirms.
    tabs.setDisplayName(0, u"Grown-up \u00E9");
    ASSERT_TRUE(tabs.save());

    std::string saved = device.readFile(kTag);
    ASSERT_GE(saved.size(), fixed.size());
    EXPECT_EQ(saved.substr(0, fixed.size()), fixed);
    // The tail is little-endian, unlike the fixed part: the three order words, then for each tab a
    // character count that includes the terminating zero, followed by the zero-ended UTF-16 text.
    // "Grown-up é" has 10 characters, hence 11; tabs without a display name get their own name
    // written out.
    EXPECT_EQ(saved.substr(fixed.size()),
              fixtures::u16le(2) + fixtures::u16le(1) + fixtures::u16le(0) + fixtures::u16le(11) +
                  fixtures::wideZ(u"Grown-up \u00E9") + fixtures::u16le(6) +
                  fixtures::wideZ(u"Child") + fixtures::u16le(6) + fixtures::wideZ(u"Renal"));
    EXPECT_EQ(device.readFile("T/Drug/before.tag"), file + "stale tail bytes");

    // A fresh load reads the new tail: position 0 is tab 2, "Renal", and position 2 is tab 0 under
    // its display name.
    PageTabs reread;
    ASSERT_TRUE(reread.load(kTagPath));
    EXPECT_EQ(labels(reread),
              (std::vector<std::u16string>{u"Renal", u"Child", u"Grown-up \u00E9"}));
}

// Order {2,0,1}: position 0 shows tab 2, position 1 shows tab 0, and position 2 shows tab 1.
TEST(PageTabs, SelectionWrapsAndFollowsThePage) {
    TempDevice device;
    device.writeFile(kTag, fixtures::buildTag(
                               {{"Adult", "Child", "Renal"}, std::vector<uint16_t>{2, 0, 1}, {}}));
    PageTabs tabs;
    ASSERT_TRUE(tabs.load(kTagPath));

    tabs.selectPrevious(); // nothing selected yet: Up goes to the last
    EXPECT_EQ(tabs.selectedPosition(), 2u);
    tabs.selectNext(); // Down from the last: the first
    EXPECT_EQ(tabs.selectedPosition(), 0u);
    // The position the last move left is reported as JustDeselected, next to the newly Selected
    // one.
    EXPECT_EQ(tabs.stateAt(0), PageTabs::TabState::Selected);
    EXPECT_EQ(tabs.stateAt(2), PageTabs::TabState::JustDeselected);
    tabs.selectPrevious(); // Up from the first: the last
    EXPECT_EQ(tabs.selectedPosition(), 2u);
    // Positions run from 0 to 2, so selecting 3 is refused.
    EXPECT_FALSE(tabs.select(3));

    // Position 0 shows version 2: the page 2abc.htm selects it.
    ASSERT_TRUE(tabs.selectForPage(u"/T/Drug/0/2abc.htm"));
    EXPECT_EQ(tabs.selectedPosition(), 0u);
    // No tab shows version 7, so that page selects nothing.
    EXPECT_FALSE(tabs.selectForPage(u"/T/Drug/0/7abc.htm"));
    // pageForPosition swaps the given page's version for the one shown at a position. Position 1
    // is tab 0, giving the bare base page; position 2 is tab 1, giving 1abc.htm; position 3 has no
    // tab and gives nothing.
    EXPECT_EQ(tabs.pageForPosition(u"/T/Drug/0/2abc.htm", 1), u"/T/Drug/0/abc.htm");
    EXPECT_EQ(tabs.pageForPosition(u"/T/Drug/0/abc.htm", 2), u"/T/Drug/0/1abc.htm");
    EXPECT_FALSE(tabs.pageForPosition(u"/T/Drug/0/abc.htm", 3));
}

// The callback is asked once per tab, in tab order, about pages built from the base of the current
// page 1abc.htm. The value it returns for 2abc.htm makes tab 2 unavailable; the value for the
// other two keeps them available.
TEST(PageTabs, UnavailableVersionsShowACrossAndStaySelectable) {
    TempDevice device;
    device.writeFile(kTag, fixtures::buildTag({{"Adult", "Child", "Renal"}, std::nullopt, {}}));
    PageTabs tabs;
    ASSERT_TRUE(tabs.load(kTagPath));
    std::vector<std::u16string> asked;
    tabs.refreshAvailability(
        [&](std::u16string_view page) -> uint16_t {
            asked.emplace_back(page);
            return page == u"/T/Drug/0/2abc.htm" ? 0x104 : 0x004;
        },
        u"/T/Drug/0/1abc.htm");
    EXPECT_EQ(asked, (std::vector<std::u16string>{u"/T/Drug/0/abc.htm", u"/T/Drug/0/1abc.htm",
                                                  u"/T/Drug/0/2abc.htm"}));
    // An unavailable tab's label becomes a multiplication sign, while nameOf still gives its real
    // name and select still accepts it.
    EXPECT_EQ(labels(tabs), (std::vector<std::u16string>{u"Adult", u"Child", u"\u00D7"}));
    EXPECT_FALSE(tabs.isAvailable(2));
    EXPECT_EQ(tabs.nameOf(2), u"Renal");
    EXPECT_TRUE(tabs.select(2));
}
