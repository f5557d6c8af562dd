// Index file writer. The file it makes, all numbers big-endian:
//
//   offset                 size              meaning
//   0                      4                 "K2IX"
//   4                      32                title string, zero-padded
//   36                     2                 version 2
//   38                     2                 spare slots (512)
//   40                     28                zero
//   68                     32                index name, zero-padded
//   100                    2                 flags (1 folding, 0x100 form index)
//   102                    2                 entry count N
//   104                    72                first-letter table: 36 x 2, the first
//                                            entry of each bucket or 0xFFFF
//   176                    12 x (N + 512)    entries: name offset 4 (from the
//                                            string area), name length 2,
//                                            reference count 2, block size 2,
//                                            zero 2; spare slots are zero
//   176 + 12 x (N + 512)   ...               string area: free-block word 0, the
//                                            property records "key=value\0" and
//                                            an empty record, then one block per
//                                            entry in entry order
//
// An entry's block is its name, a zero byte, one more zero byte when the name
// length is even, then per reference 2 zero bytes and the 2-byte stored-file
// number.

#include "library/engine/make/IndexWriter.h"

#include "library/engine/Collation.h"
#include "library/engine/FirstLetterBucket.h"
#include "library/engine/make/ByteWriter.h"
#include "library/engine/make/FreshArea.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

constexpr size_t kEntrySize = 12;
constexpr size_t kBucketCount = kIndexBucketCount;

size_t namePartSize(const std::string& name) {
    return name.size() % 2 == 0 ? name.size() + 2 : name.size() + 1;
}

std::vector<uint8_t> entryBlock(const IndexEntryToWrite& entry) {
    ByteWriter block;
    block.putText(entry.name);
    block.putZeros(namePartSize(entry.name) - entry.name.size());
    for (uint16_t topic : entry.topics) {
        block.putU16BE(0);
        block.putU16BE(topic);
    }
    return block.take();
}

std::array<uint16_t, kBucketCount> firstLetterTable(const std::vector<IndexEntryToWrite>& entries) {
    std::array<uint16_t, kBucketCount> table;
    table.fill(kEmptyBucket);
    for (size_t position = entries.size(); position-- > 0;) {
        if (std::optional<int> bucket = indexBucketOfText(entries[position].name))
            table[size_t(*bucket)] = uint16_t(position);
    }
    return table;
}

std::string propertyRecords(const std::vector<std::pair<std::string, std::string>>& properties) {
    if (properties.empty())
        return {};
    std::string records;
    for (const auto& [key, value] : properties)
        records += key + '=' + value + '\0';
    records += '\0';
    return records;
}

void putHeader(ByteWriter& file, const IndexFileFields& fields, size_t entryCount) {
    file.putText("K2IX");
    file.putFixedText(fields.titleString, 32);
    file.putU16BE(2);
    file.putU16BE(IndexWriter::kSpareSlots);
    file.putZeros(28);
    file.putFixedText(fields.indexName, 32);
    file.putU16BE(fields.flags);
    file.putU16BE(uint16_t(entryCount));
}

} // namespace

size_t IndexWriter::blockSize(const IndexEntryToWrite& entry) {
    return namePartSize(entry.name) + 4 * entry.topics.size();
}

void IndexWriter::sortEntries(std::vector<IndexEntryToWrite>& entries, uint16_t flags) {
    const bool folding = flags & kFoldingFlag;
    auto collate = [folding](const std::string& a, const std::string& b) {
        return folding ? compare(a, b) : compareLimited(a, b, -1, false);
    };
    std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
        int order = collate(a.name, b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    });
}

std::vector<uint8_t> IndexWriter::write(const IndexFileFields& fields,
                                        const std::vector<IndexEntryToWrite>& entries) {
    FreshArea strings;
    strings.putLoose(propertyRecords(fields.properties));
    ByteWriter table;
    for (const IndexEntryToWrite& entry : entries) {
        uint64_t nameOffset = strings.addPiece(entryBlock(entry));
        table.putU32BE(uint32_t(nameOffset));
        table.putU16BE(uint16_t(entry.name.size()));
        table.putU16BE(uint16_t(entry.topics.size()));
        table.putU16BE(uint16_t(blockSize(entry)));
        table.putU16BE(0);
    }
    table.putZeros(kEntrySize * kSpareSlots);

    ByteWriter file;
    putHeader(file, fields, entries.size());
    for (uint16_t first : firstLetterTable(entries))
        file.putU16BE(first);
    file.putBytes(table.bytes());
    file.putBytes(strings.take());
    return file.take();
}

std::vector<uint8_t> IndexWriter::writeList(uint32_t indexCount) {
    ByteWriter list;
    list.putU32LE(indexCount);
    return list.take();
}

} // namespace engine
