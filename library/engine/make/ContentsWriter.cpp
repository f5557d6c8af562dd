// Table-of-contents writer. The file it makes, all numbers big-endian:
//
//   offset          size         meaning
//   0               4            "K2TC"
//   4               32           title string, zero-padded
//   36              2            version 2
//   38              2            spare slots, 0 (nodes are never inserted)
//   40              28           zero
//   68              32           contents name, zero-padded
//   100             2            zero
//   102             2            node count N
//   104             16 x N       nodes: label file offset 4, label length 2,
//                                zero 2, zero 2, topic number 2 (0xFFFF for
//                                none), child count 2, next sibling 2 (0 for
//                                the last child)
//   104 + 16 x N    ...          labels, each followed by a zero byte
//
// Nodes are laid out in pre-order: a heading's first child is the node right
// after it; later children are reached through the next-sibling numbers.

#include "library/engine/make/ContentsWriter.h"

#include "library/engine/make/ByteWriter.h"

#include <cstdint>

namespace engine {

namespace {

constexpr size_t kHeaderSize = 104;
constexpr size_t kNodeSize = 16;

struct FlatNode {
    const ContentsNodeToWrite* node = nullptr;
    uint16_t nextSibling = 0;
};

void flatten(const std::vector<ContentsNodeToWrite>& siblings, std::vector<FlatNode>& flat) {
    size_t previous = SIZE_MAX;
    for (const ContentsNodeToWrite& node : siblings) {
        if (previous != SIZE_MAX)
            flat[previous].nextSibling = uint16_t(flat.size());
        previous = flat.size();
        flat.push_back({&node, 0});
        flatten(node.children, flat);
    }
}

} // namespace

size_t ContentsWriter::nodeCount(const std::vector<ContentsNodeToWrite>& roots) {
    size_t count = roots.size();
    for (const ContentsNodeToWrite& node : roots)
        count += nodeCount(node.children);
    return count;
}

std::vector<uint8_t> ContentsWriter::write(const std::string& titleString,
                                           const std::string& contentsName,
                                           const std::vector<ContentsNodeToWrite>& roots) {
    std::vector<FlatNode> flat;
    flatten(roots, flat);

    ByteWriter file;
    file.putText("K2TC");
    file.putFixedText(titleString, 32);
    file.putU16BE(2);
    file.putU16BE(0);
    file.putZeros(28);
    file.putFixedText(contentsName, 32);
    file.putU16BE(0);
    file.putU16BE(uint16_t(flat.size()));

    size_t labelOffset = kHeaderSize + kNodeSize * flat.size();
    for (const FlatNode& entry : flat) {
        file.putU32BE(uint32_t(labelOffset));
        file.putU16BE(uint16_t(entry.node->label.size()));
        file.putZeros(4);
        file.putU16BE(entry.node->topic);
        file.putU16BE(uint16_t(entry.node->children.size()));
        file.putU16BE(entry.nextSibling);
        labelOffset += entry.node->label.size() + 1;
    }
    for (const FlatNode& entry : flat) {
        file.putText(entry.node->label);
        file.putU8(0);
    }
    return file.take();
}

} // namespace engine
