// zento dump of a topic store (.act): the header and every record.

#include "tools/zento/Dump.h"

#include "library/engine/TopicStore.h"

namespace zento {

// Topics are numbered from 0 to topicCount() - 1. A record or a name missing for any of them fails
// the whole dump. Names and the title are converted from code page 1252.
std::optional<nlohmann::json> dumpStore(std::u16string_view enginePath) {
    engine::TopicStore store;
    if (!store.open(enginePath))
        return std::nullopt;
    auto topics = nlohmann::json::array();
    for (uint32_t n = 0; n < store.topicCount(); ++n) {
        auto record = store.record(n);
        auto name = store.name(n);
        if (!record || !name)
            return std::nullopt;
        topics.push_back({{"number", n},
                          {"name", textForJson(*name)},
                          {"flags", record->flags},
                          {"size", record->size},
                          {"stored", record->storedSize}});
    }
    return nlohmann::json{{"title", textForJson(store.title())},
                          {"date", store.dataDate()},
                          {"version", store.header().version},
                          {"topics", std::move(topics)}};
}

} // namespace zento
