// Inputs the fuzz harnesses found mishandled (fuzz/crashes/<harness>/, each
// named for its defect), replayed beside a sound file of the same kind.

#include "library/engine/PageTabs.h"

#include "support/TempDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>

using testing_support::TempDevice;

namespace {

std::string fixtureBytes(const std::string& relative) {
    std::ifstream in(std::string(ZENTO_SOURCE_DIR) + "/fuzz/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// What the tabs save into the tail they load back, and a file whose names
// overlap (so that they claim more bytes than the fixed part holds) is
// refused before anything is saved: it once loaded, saved a shorter tail and
// was then refused, losing the user's tabs.
TEST(FuzzFindings, PageTabsLoadBackWhatTheySave) {
    struct Case {
        std::string fixture;
        bool loads;
    } cases[] = {
        {"corpus/page_tabs/tavrex.tag", true},
        {"corpus/page_tabs/tiny.tag", true},
        {"crashes/page_tabs/overlapping-names.tag", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        TempDevice device;
        std::string original = fixtureBytes(c.fixture);
        ASSERT_FALSE(original.empty());
        device.writeFile("T/Tabs/tabs.tag", original);
        engine::PageTabs tabs;
        ASSERT_EQ(tabs.load(u"/T/Tabs/tabs.tag") && tabs.enabled(), c.loads);
        if (!c.loads) {
            EXPECT_FALSE(tabs.save());
            EXPECT_EQ(device.readFile("T/Tabs/tabs.tag"), original);
            continue;
        }
        std::vector<uint16_t> reversed(tabs.tabCount());
        std::iota(reversed.rbegin(), reversed.rend(), uint16_t(0));
        ASSERT_TRUE(tabs.setOrder(reversed));
        tabs.setDisplayName(0, u"Renamed");
        ASSERT_TRUE(tabs.save());
        engine::PageTabs reloaded;
        ASSERT_TRUE(reloaded.load(u"/T/Tabs/tabs.tag"));
        EXPECT_EQ(reloaded.order(), reversed);
        for (size_t tab = 0; tab < tabs.tabCount(); ++tab) {
            EXPECT_EQ(reloaded.name(tab), tabs.name(tab));
            EXPECT_EQ(reloaded.displayName(tab), tabs.displayName(tab));
        }
    }
}
