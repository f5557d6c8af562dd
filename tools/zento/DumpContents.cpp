// zento dump of a table of contents (.toc): its stored name and every node.

#include "tools/zento/Dump.h"

#include "library/engine/Contents.h"
#include "platform/Text.h"

namespace zento {

// Reads every node's label as wide text at its stored offset and length. A missing node or label
// fails the whole dump. "topic" is null for nodes without a topic, and the child count and next
// sibling are copied as stored.
std::optional<nlohmann::json> dumpContents(std::u16string_view enginePath) {
    engine::Contents contents;
    if (!contents.open(enginePath))
        return std::nullopt;
    auto nodes = nlohmann::json::array();
    for (size_t i = 0; i < contents.nodeCount(); ++i) {
        auto node = contents.node(i);
        auto label =
            node ? contents.readTextWide(node->textOffset, node->textLength) : std::nullopt;
        if (!label)
            return std::nullopt;
        nodes.push_back({{"label", platform::toUtf8(*label)},
                         {"topic", node->hasTopic() ? nlohmann::json(node->topicNumber) : nullptr},
                         {"children", node->childCount},
                         {"next", node->nextSibling}});
    }
    return nlohmann::json{{"name", platform::toUtf8(contents.storedName())},
                          {"nodes", std::move(nodes)}};
}

} // namespace zento
