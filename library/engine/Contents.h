// The table of contents of a title (<dir>/<name>.toc): a tree of headings
// and pages stored as a flat array of nodes in pre-order. Numbers are
// big-endian.
//
//   Offset  Size         Field
//   0       4            magic (not compared)
//   4       32           title string, 8-bit, zero-padded
//   36      2            version
//   38      2            spareSlots (meaningful for version 2 only)
//   40      28           reserved
//   68      32           contents name, code page 1252, zero-padded
//   100     2            reserved
//   102     2            nodeCount
//   104     16 x count   nodes
//
// Node i, 16 bytes at 104 + 16 x i:
//
//   0   4   textOffset: file offset of the label
//   4   2   textLength: label bytes without terminator
//   6   4   not used
//   10  2   topicNumber: stored file the node opens; 0xFFFF for a bare heading
//   12  2   childCount: a node with children is a heading
//   14  2   nextSibling: the next sibling's node number; 0 for the last one
//
// A heading's first child is the node right after it; the others follow
// through nextSibling. Since the array is in pre-order, a sibling always
// lies after its predecessor: a nextSibling that points back (or at itself)
// is damage, and walks stop there instead of looping.
//
// The file is reopened on every read after close(); a node count larger
// than the file holds is cut down to the nodes present.
#pragma once

#include "platform/File.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

constexpr uint16_t kNoContentsTopic = 0xFFFF;

struct ContentsNode {
    uint32_t textOffset = 0;
    uint16_t textLength = 0;
    uint16_t topicNumber = kNoContentsTopic;
    uint16_t childCount = 0;
    uint16_t nextSibling = 0;

    bool isHeading() const { return childCount > 0; }
    bool hasTopic() const { return topicNumber != kNoContentsTopic; }
};

struct ContentsLabel {
    std::u16string text;
    uint16_t topicNumber = kNoContentsTopic;
    uint16_t nextSibling = 0;
};

class Contents {
public:
    static constexpr char16_t kGenericName[] = u"Table of Contents";

    // Opens the file at an engine path and reads its header. A contents name
    // equal to productName (without regard to case) reads as kGenericName.
    bool open(std::u16string_view path, std::u16string_view productName = {});
    void close() { m_file.reset(); }

    size_t nodeCount() const { return m_nodeCount; }
    uint16_t version() const { return m_version; }
    uint16_t spareSlots() const { return m_spareSlots; }
    // The contents name as shown, and as stored in the file.
    const std::u16string& name() const { return m_name; }
    const std::u16string& storedName() const { return m_storedName; }

    // None past nodeCount or when the file cannot be read.
    std::optional<ContentsNode> node(size_t i);
    std::optional<ContentsNode> firstNode() { return node(0); }
    // Node i's label with its topic and sibling; none past nodeCount, for an
    // empty label, or a label that runs past the end of the file.
    std::optional<ContentsLabel> label(size_t i);
    // length bytes at offset up to the first zero byte; none when they are
    // not all inside the file.
    std::optional<std::string> readText(uint32_t offset, uint32_t length);
    std::optional<std::u16string> readTextWide(uint32_t offset, uint32_t length);

    // The node numbers of a sibling chain starting at first, in order. The
    // walk stops at a nextSibling of 0, one past the last node, or one that
    // does not lie after the node it follows.
    std::vector<size_t> siblingsFrom(size_t first);
    std::vector<size_t> topLevelNodes() { return siblingsFrom(0); }
    // The children of node i (none for a page), at most its childCount.
    std::vector<size_t> childrenOf(size_t i);

    // The nearest node before (after) node i that opens a page, for the
    // previous-page (next-page) command; none when the walk reaches the
    // first (last) node without finding one.
    std::optional<size_t> previousPage(size_t i);
    std::optional<size_t> nextPage(size_t i);
    // The first node that opens this stored file.
    std::optional<size_t> nodeOfTopic(uint16_t topicNumber);

private:
    const platform::File* file();

    std::u16string m_path;
    std::optional<platform::File> m_file;
    std::u16string m_name;
    std::u16string m_storedName;
    uint16_t m_version = 0;
    uint16_t m_spareSlots = 0;
    size_t m_nodeCount = 0;
};

} // namespace engine
