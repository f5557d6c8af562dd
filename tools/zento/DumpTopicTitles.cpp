// zento dump of a topic-title file (.ttl): the title of every stored file,
// null where a record or its text cannot be read.

#include "tools/zento/Dump.h"

#include "library/engine/TopicTitles.h"
#include "platform/Text.h"

namespace zento {

std::optional<nlohmann::json> dumpTopicTitles(std::u16string_view enginePath) {
    engine::TopicTitles titles;
    if (!titles.open(enginePath))
        return std::nullopt;
    auto list = nlohmann::json::array();
    for (uint32_t n = 0; n < titles.recordCount(); ++n) {
        auto title = titles.titleOf(n);
        list.push_back(title ? nlohmann::json(platform::toUtf8(*title)) : nullptr);
    }
    return nlohmann::json{{"titles", std::move(list)}};
}

} // namespace zento
