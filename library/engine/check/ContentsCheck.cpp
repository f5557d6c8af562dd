// Check of a table-of-contents file (.toc). Layout, numbers big-endian:
//
//   0      104          header: nodeCount at 102
//   104    16 x count   nodes: textOffset 4 (a file offset), textLength 2,
//                       2 + 2 unused, topicNumber 2 (0xFFFF: none),
//                       childCount 2, nextSibling 2 (0: last child)
//
// The nodes are a tree in pre-order: a node with children has its first
// child right after it, and the other children follow through nextSibling.
// Walked from node 0, a sound tree reaches every node at most once.

#include "library/engine/check/TitleCheck.h"

#include "library/engine/ByteReader.h"

#include <vector>

namespace engine {

namespace {

constexpr uint64_t kHeaderSize = 104;
constexpr uint64_t kNodeSize = 16;
constexpr uint16_t kNoTopicNumber = 0xFFFF;

struct ContentsNode {
    uint32_t textOffset = 0;
    uint16_t textLength = 0;
    uint16_t topicNumber = kNoTopicNumber;
    uint16_t childCount = 0;
    uint16_t nextSibling = 0;
};

class ContentsCheck {
public:
    ContentsCheck(std::span<const std::byte> file, uint64_t nodeCount,
                  std::optional<uint32_t> topicCount, ProblemSink& sink)
        : m_file(file), m_nodeCount(nodeCount), m_topicCount(topicCount), m_sink(sink) {}

    void run() {
        bool linksInside = true;
        for (uint64_t i = 0; i < m_nodeCount; ++i)
            linksInside = checkNode(i) && linksInside;
        if (linksInside && m_nodeCount > 0)
            walkTree();
    }

private:
    ContentsNode nodeAt(uint64_t i) const {
        const std::byte* p = m_file.data() + kHeaderSize + kNodeSize * i;
        return {loadU32BE(p), loadU16BE(p + 4), loadU16BE(p + 10), loadU16BE(p + 12),
                loadU16BE(p + 14)};
    }

    // Checks the node's own fields; false when a link leaves the node table.
    bool checkNode(uint64_t i) {
        const ContentsNode node = nodeAt(i);
        const std::string where = numbered("node", i);
        const uint64_t label = uint64_t(node.textLength) + 1;
        if (node.textOffset > m_file.size() || label > m_file.size() - node.textOffset)
            m_sink.add(TitleCheck::AreaBounds, where,
                       "label at offset " + std::to_string(node.textOffset) + ", length " +
                           std::to_string(node.textLength) + ", runs past the end of the file");
        if (m_topicCount && node.topicNumber != kNoTopicNumber && node.topicNumber >= *m_topicCount)
            m_sink.add(TitleCheck::TopicNumbers, where,
                       "topic " + std::to_string(node.topicNumber) +
                           " is not below the topic count " + std::to_string(*m_topicCount));
        bool inside = true;
        if (node.childCount > 0 && i + 1 >= m_nodeCount) {
            m_sink.add(TitleCheck::ContentsLinks, where,
                       "first child " + std::to_string(i + 1) + " is outside the node table (" +
                           std::to_string(m_nodeCount) + " nodes)");
            inside = false;
        }
        if (node.nextSibling >= m_nodeCount) {
            m_sink.add(TitleCheck::ContentsLinks, where,
                       "next sibling " + std::to_string(node.nextSibling) +
                           " is outside the node table (" + std::to_string(m_nodeCount) +
                           " nodes)");
            inside = false;
        }
        return inside;
    }

    // Follows first children and next siblings from node 0 with a stack of
    // nodes to visit; a node reached a second time closes a loop. Every node
    // is visited at most once, so the walk ends.
    void walkTree() {
        std::vector<bool> reached(m_nodeCount, false);
        std::vector<uint64_t> pending{0};
        reached[0] = true;
        while (!pending.empty()) {
            const uint64_t i = pending.back();
            pending.pop_back();
            const ContentsNode node = nodeAt(i);
            if (node.childCount > 0)
                follow(i, i + 1, "first child", reached, pending);
            if (node.nextSibling != 0)
                follow(i, node.nextSibling, "next sibling", reached, pending);
        }
    }

    void follow(uint64_t from, uint64_t to, std::string_view link, std::vector<bool>& reached,
                std::vector<uint64_t>& pending) {
        if (reached[to]) {
            m_sink.add(TitleCheck::ContentsLinks, numbered("node", from),
                       std::string(link) + " " + std::to_string(to) +
                           " was already reached: the tree has a loop");
            return;
        }
        reached[to] = true;
        pending.push_back(to);
    }

    std::span<const std::byte> m_file;
    uint64_t m_nodeCount = 0;
    std::optional<uint32_t> m_topicCount;
    ProblemSink& m_sink;
};

} // namespace

void checkContentsFile(std::span<const std::byte> file, std::optional<uint32_t> topicCount,
                       ProblemSink& sink) {
    if (file.size() < kHeaderSize) {
        sink.add(TitleCheck::FixedParts, "",
                 "file of " + std::to_string(file.size()) + " bytes is shorter than its header");
        return;
    }
    const uint64_t nodeCount = loadU16BE(file.data() + 102);
    if (kHeaderSize + kNodeSize * nodeCount > file.size()) {
        sink.add(TitleCheck::FixedParts, "",
                 "node table of " + std::to_string(nodeCount) +
                     " nodes runs past the end of the file (" + std::to_string(file.size()) +
                     " bytes)");
        return;
    }
    ContentsCheck(file, nodeCount, topicCount, sink).run();
}

} // namespace engine
