// Check of a table-of-contents file (.toc). Layout, numbers big-endian:
//
//   0      104          header: nodeCount at 102
//   104    16 x count   nodes: textOffset 4 (a file offset), textLength 2,
//                       2 + 2 unused, topicNumber 2 (0xFFFF: none),
//                       childCount 2, nextSibling 2 (0: last child)
//
// The nodes are a tree in pre-order: a node with children has its first
// child right after it, and the other children follow through nextSibling;
// childCount is the number of nodes in that chain. Walked from node 0, a
// sound tree reaches every node exactly once. Labels follow the node table,
// each ended by a zero byte.

#include "library/engine/check/TextRules.h"
#include "library/engine/check/TitleCheck.h"

#include "library/engine/ByteReader.h"

#include <algorithm>
#include <utility>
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

    // Checks the node's own fields; false when a link leaves the node table
    // or its child count cannot hold, so that the tree is not walked.
    bool checkNode(uint64_t i) {
        const ContentsNode node = nodeAt(i);
        const std::string where = numbered("node", i);
        checkLabel(node, where);
        if (m_topicCount && node.topicNumber != kNoTopicNumber && node.topicNumber >= *m_topicCount)
            m_sink.add(TitleCheck::TopicNumbers, where,
                       "topic " + std::to_string(node.topicNumber) +
                           " is not below the topic count " + std::to_string(*m_topicCount));
        bool inside = true;
        const uint64_t following = m_nodeCount - i - 1;
        if (node.childCount > 0 && following == 0) {
            m_sink.add(TitleCheck::ContentsLinks, where,
                       "first child " + std::to_string(i + 1) + " is outside the node table (" +
                           std::to_string(m_nodeCount) + " nodes)");
            inside = false;
        } else if (node.childCount > following) {
            m_sink.add(TitleCheck::ContentsLinks, where,
                       "child count " + std::to_string(node.childCount) + " is more than the " +
                           std::to_string(following) + " nodes that follow it");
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

    // The label lies in the file after the node table, ends with its zero (a
    // shorter length reads a cut label) and holds no control byte.
    void checkLabel(const ContentsNode& node, const std::string& where) {
        const uint64_t withZero = uint64_t(node.textLength) + 1;
        const uint64_t tableEnd = kHeaderSize + kNodeSize * m_nodeCount;
        if (node.textOffset < tableEnd) {
            m_sink.add(TitleCheck::AreaBounds, where,
                       "label at offset " + std::to_string(node.textOffset) + ", length " +
                           std::to_string(node.textLength) + ", lies inside the node table (" +
                           std::to_string(tableEnd) + " bytes with the header)");
            return;
        }
        if (node.textOffset > m_file.size() || withZero > m_file.size() - node.textOffset) {
            m_sink.add(TitleCheck::AreaBounds, where,
                       "label at offset " + std::to_string(node.textOffset) + ", length " +
                           std::to_string(node.textLength) + ", runs past the end of the file");
            return;
        }
        const auto* text = reinterpret_cast<const char*>(m_file.data() + node.textOffset);
        const std::string_view label(text, node.textLength);
        if (text[node.textLength] != '\0')
            m_sink.add(TitleCheck::AreaBounds, where, "label " + quoted(label) + " lacks its zero");
        else if (firstControlByte(label))
            m_sink.add(TitleCheck::NameTexts, where,
                       "label " + quoted(label) + " holds a control byte");
    }

    // A chain of siblings to walk: its first node and the heading above it.
    struct Chain {
        uint64_t first = 0;
        std::optional<uint64_t> heading;
    };

    // Walks the sibling chains from node 0 as the views do, with a stack of
    // chains to visit: a node reached a second time closes a loop, a chain
    // must hold as many nodes as its heading's child count, and every node
    // must be reached. Every node is visited at most once, so the walk ends.
    // A chain that loops or turns back makes the counts and the nodes left
    // out mean nothing, so only its own diagnostic is given.
    void walkTree() {
        std::vector<bool> reached(m_nodeCount, false);
        std::vector<Chain> pending{{0, std::nullopt}};
        reached[0] = true;
        while (!pending.empty()) {
            const Chain chain = pending.back();
            pending.pop_back();
            walkChain(chain, reached, pending);
        }
        if (m_chainBroken)
            return;
        for (const auto& [where, what] : m_countProblems)
            m_sink.add(TitleCheck::ContentsLinks, where, what);
        if (m_countProblems.empty())
            reportUnreached(reached);
    }

    // Walks one chain, queueing the chains of its headings.
    void walkChain(const Chain& chain, std::vector<bool>& reached, std::vector<Chain>& pending) {
        uint64_t length = 0;
        for (uint64_t at = chain.first;;) {
            ++length;
            const ContentsNode node = nodeAt(at);
            if (node.childCount > 0 && follow(at, at + 1, "first child", reached))
                pending.push_back({at + 1, at});
            if (node.nextSibling == 0)
                break;
            // A link back to a node not reached yet is no loop, but readers
            // end the chain there; the node itself may still be reached.
            if (node.nextSibling < at && !reached[node.nextSibling]) {
                m_sink.add(TitleCheck::ContentsLinks, numbered("node", at),
                           "next sibling " + std::to_string(node.nextSibling) +
                               " lies before it, where readers end the chain");
                m_chainBroken = true;
                return;
            }
            if (!follow(at, node.nextSibling, "next sibling", reached))
                return;
            at = node.nextSibling;
        }
        if (!chain.heading)
            return;
        const uint16_t childCount = nodeAt(*chain.heading).childCount;
        if (length != childCount)
            m_countProblems.emplace_back(
                numbered("node", *chain.heading),
                "child count " + std::to_string(childCount) + ", but " + std::to_string(length) +
                    " children are linked from node " + std::to_string(chain.first));
    }

    bool follow(uint64_t from, uint64_t to, std::string_view link, std::vector<bool>& reached) {
        if (reached[to]) {
            m_sink.add(TitleCheck::ContentsLinks, numbered("node", from),
                       std::string(link) + " " + std::to_string(to) +
                           " was already reached: the tree has a loop");
            m_chainBroken = true;
            return false;
        }
        reached[to] = true;
        return true;
    }

    // Nodes no walk reaches are never shown: one diagnostic for them all.
    void reportUnreached(const std::vector<bool>& reached) {
        auto first = std::find(reached.begin(), reached.end(), false);
        if (first == reached.end())
            return;
        m_sink.add(TitleCheck::ContentsLinks, numbered("node", uint64_t(first - reached.begin())),
                   "is not reached from node 0 (" +
                       std::to_string(std::count(reached.begin(), reached.end(), false)) +
                       " nodes are left out of the tree)");
    }

    std::span<const std::byte> m_file;
    uint64_t m_nodeCount = 0;
    std::optional<uint32_t> m_topicCount;
    ProblemSink& m_sink;
    bool m_chainBroken = false;                                       // a chain loops or turns back
    std::vector<std::pair<std::string, std::string>> m_countProblems; // where, what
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
