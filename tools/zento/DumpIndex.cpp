// zento dump of an index file (.iNN): header fields, entries and properties.

#include "tools/zento/Dump.h"

#include "library/engine/IndexFile.h"
#include "platform/Text.h"

namespace zento {

// Any unreadable entry fails the whole dump. The raw name, the property keys and the property
// values are converted from code page 1252 before going into JSON.
std::optional<nlohmann::json> dumpIndex(std::u16string_view enginePath) {
    engine::IndexFile index;
    if (!index.open(enginePath))
        return std::nullopt;
    auto entries = nlohmann::json::array();
    for (int32_t i = 0; i < index.entryCount(); ++i) {
        auto entry = index.entry(i);
        if (!entry)
            return std::nullopt;
        entries.push_back({{"name", platform::toUtf8(entry->name)}, {"topics", entry->topics}});
    }
    auto properties = nlohmann::json::object();
    for (const auto& [key, value] : index.properties()) {
        auto jsonKey = textForJson(key);
        // When two properties share a key after conversion, only the first value is kept.
        if (!properties.contains(jsonKey))
            properties[jsonKey] = textForJson(value);
    }
    return nlohmann::json{{"name", textForJson(index.rawName())},
                          {"flags", index.flags()},
                          {"version", index.version()},
                          {"entries", std::move(entries)},
                          {"properties", std::move(properties)}};
}

} // namespace zento
