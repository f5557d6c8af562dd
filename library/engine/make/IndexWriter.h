// Writes new index files (.iNN, version 2 with 512 spare entry slots) and
// the index list file (.idx) that counts them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct IndexEntryToWrite {
    std::string name;             // 8-bit term
    std::vector<uint16_t> topics; // stored-file numbers, in the order to keep
};

struct IndexFileFields {
    std::string titleString;
    std::string indexName;
    uint16_t flags = 0;
    std::vector<std::pair<std::string, std::string>> properties;
};

class IndexWriter {
public:
    static constexpr uint16_t kFoldingFlag = 0x1;
    static constexpr uint16_t kFormIndexFlag = 0x100;
    static constexpr uint16_t kSpareSlots = 512;

    // Sorts entries in the order lookups search an index with these flags:
    // the folding collation, or without the folding flag the weight
    // comparison (so accented letters stand with their base letter, inside
    // the first-letter bucket readers search); entries the comparison holds
    // equal go in byte order.
    static void sortEntries(std::vector<IndexEntryToWrite>& entries, uint16_t flags);

    // The bytes of an index file whose entries are already sorted.
    static std::vector<uint8_t> write(const IndexFileFields&,
                                      const std::vector<IndexEntryToWrite>& entries);

    // The bytes of the list file naming indexCount index files.
    static std::vector<uint8_t> writeList(uint32_t indexCount);

    // Bytes an entry's name and references take in its block.
    static size_t blockSize(const IndexEntryToWrite&);
};

} // namespace engine
