// Writes a new table-of-contents file (.toc): the tree of headings and pages
// as a flat array of nodes in pre-order, then the labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A node of the tree to write; topic is 0xFFFF for a heading without a page.
struct ContentsNodeToWrite {
    std::string label;
    uint16_t topic = 0xFFFF;
    std::vector<ContentsNodeToWrite> children;
};

class ContentsWriter {
public:
    static constexpr uint16_t kNoTopic = 0xFFFF;

    // The bytes of a contents file whose top-level nodes are roots.
    static std::vector<uint8_t> write(const std::string& titleString,
                                      const std::string& contentsName,
                                      const std::vector<ContentsNodeToWrite>& roots);

    // Number of nodes the tree under roots lays out (roots included).
    static size_t nodeCount(const std::vector<ContentsNodeToWrite>& roots);
};

} // namespace engine
