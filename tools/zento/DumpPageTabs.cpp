// zento dump of a tag file (.tag): each tab's name and display name, and the
// display order.

#include "tools/zento/Dump.h"

#include "library/engine/PageTabs.h"
#include "platform/Text.h"

namespace zento {

std::optional<nlohmann::json> dumpPageTabs(std::u16string_view enginePath) {
    engine::PageTabs tabs;
    if (!tabs.load(enginePath))
        return std::nullopt;
    auto list = nlohmann::json::array();
    for (size_t tab = 0; tab < tabs.tabCount(); ++tab)
        list.push_back({{"name", platform::toUtf8(tabs.name(tab))},
                        {"display", platform::toUtf8(tabs.displayName(tab))}});
    return nlohmann::json{{"tabs", std::move(list)}, {"order", tabs.order()}};
}

} // namespace zento
