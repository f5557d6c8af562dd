// Fuzzes the page tabs reader (.tag): loads the input, reads every tab's
// label, name and version, selects the tab of a page, and checks that the
// tail saved after renaming and reordering loads back as it was saved.

#include "fuzz/FuzzDevice.h"
#include "library/engine/PageTabs.h"

#include <numeric>

namespace {

constexpr char16_t kPage[] = u"/Fuzz/0/a.htm";

void readEveryTab(const engine::PageTabs& tabs) {
    for (size_t p = 0; p <= tabs.tabCount(); ++p) {
        tabs.labelOf(p);
        tabs.nameOf(p);
        tabs.versionAt(p);
        tabs.pageForPosition(kPage, p);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto path = fuzzing::writeInput(u"/Fuzz/fuzz.tag", {data, size});
    engine::PageTabs tabs;
    if (!tabs.load(path) || !tabs.enabled())
        return 0;
    readEveryTab(tabs);
    tabs.selectForPage(kPage);
    std::vector<uint16_t> reversed(tabs.tabCount());
    std::iota(reversed.rbegin(), reversed.rend(), uint16_t(0));
    fuzzing::require(tabs.setOrder(reversed), "a reversed order is an order");
    tabs.setDisplayName(0, u"Renamed");
    fuzzing::require(tabs.save(), "tabs that loaded save");
    engine::PageTabs reloaded;
    fuzzing::require(reloaded.load(path) && reloaded.tabCount() == tabs.tabCount(),
                     "saved tabs load");
    fuzzing::require(reloaded.order() == tabs.order(), "the saved order loads back");
    for (size_t tab = 0; tab < tabs.tabCount(); ++tab)
        fuzzing::require(reloaded.displayName(tab) == tabs.displayName(tab),
                         "the saved names load back");
    readEveryTab(reloaded);
    return 0;
}
