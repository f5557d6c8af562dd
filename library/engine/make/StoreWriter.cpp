// Topic store writer. The file it makes, all numbers big-endian:
//
//   offset               size              meaning
//   0                    4                 "K2K2"
//   4                    4                 dataBase: offset of the content area
//   8                    32                title string, zero-padded
//   40                   2                 version 2
//   42                   2                 flags
//   44                   16                identifier, zero
//   60                   2                 spare slots (512)
//   62                   6                 zero
//   68                   4                 "K2UF"
//   72                   4                 data date (yyyymmdd as a number)
//   76                   4                 topic count N
//   80                   20 x (N + 512)    records: name offset 4, name length 2,
//                                          flags 2, data offset 4, stored size 4,
//                                          size 4; spare slots are zero
//   80 + 20 x (N + 512)  128               first-letter table: 64 x 2, the first
//                                          record of each bucket or 0xFFFF
//   208 + 20 x (N + 512) multiple of 10240 name area: free-block word, the names
//                                          each with a zero byte, one free block
//   dataBase             ...               content area: free-block word 0, then
//                                          the zlib streams
//
// The front (up to the name area) is written last, over zeros written first.

#include "library/engine/make/StoreWriter.h"

#include "library/engine/FirstLetterBucket.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace engine {

namespace {

constexpr size_t kHeaderSize = 80;
constexpr size_t kRecordSize = 20;
constexpr size_t kBucketCount = kStoreBucketCount;

size_t nameAreaStart(size_t fileCount) {
    return kHeaderSize + kRecordSize * (fileCount + StoreWriter::kSpareSlots) + 2 * kBucketCount;
}

std::array<uint16_t, kBucketCount> firstLetterTable(const std::vector<std::string>& names) {
    std::array<uint16_t, kBucketCount> table;
    table.fill(kEmptyBucket);
    for (size_t number = names.size(); number-- > 0;) {
        std::optional<int> bucket = storeBucketOfName(names[number]);
        assert(bucket);
        table[size_t(*bucket)] = uint16_t(number);
    }
    return table;
}

void putHeader(ByteWriter& front, const StoreHeaderFields& fields, uint32_t dataBase,
               uint32_t topicCount) {
    front.putText("K2K2");
    front.putU32BE(dataBase);
    front.putFixedText(fields.titleString, 32);
    front.putU16BE(2);
    front.putU16BE(fields.flags);
    front.putZeros(16);
    front.putU16BE(StoreWriter::kSpareSlots);
    front.putZeros(6);
    front.putText("K2UF");
    front.putU32BE(fields.dataDate);
    front.putU32BE(topicCount);
}

void writeBytes(std::ostream& out, std::span<const uint8_t> bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeZeros(std::ostream& out, size_t count) {
    static constexpr std::array<uint8_t, 4096> kZeros{};
    for (size_t chunk; count > 0; count -= chunk) {
        chunk = std::min(count, kZeros.size());
        writeBytes(out, std::span(kZeros).first(chunk));
    }
}

} // namespace

StoreWriter::StoreWriter(std::ostream& out, const StoreHeaderFields& fields,
                         const std::vector<std::string>& names)
    : m_out(out), m_fields(fields), m_names(names) {
    FreshArea area;
    m_nameOffsets.reserve(names.size());
    for (const std::string& name : names)
        m_nameOffsets.push_back(uint32_t(area.addPiece(name + '\0')));
    area.endWithFreeSpace(kNameAreaStep);
    m_nameAreaSize = area.size();
    m_records.reserve(kRecordSize * (names.size() + kSpareSlots));

    writeZeros(m_out, nameAreaStart(names.size()));
    writeBytes(m_out, area.take());
    FreshArea contents;
    m_contentSize = contents.size();
    writeBytes(m_out, contents.take());
}

void StoreWriter::add(const StoredFile& file) {
    size_t number = m_records.size() / kRecordSize;
    assert(number < m_names.size() && file.name == m_names[number]);
    m_records.putU32BE(m_nameOffsets[number]);
    m_records.putU16BE(uint16_t(file.name.size()));
    m_records.putU16BE(file.flags);
    m_records.putU32BE(uint32_t(m_contentSize));
    m_records.putU32BE(uint32_t(file.compressed.size()));
    m_records.putU32BE(file.size);
    writeBytes(m_out, file.compressed);
    size_t padding =
        std::max(file.compressed.size(), FreshArea::kMinimumPiece) - file.compressed.size();
    writeZeros(m_out, padding);
    m_contentSize += file.compressed.size() + padding;
}

bool StoreWriter::finish() {
    assert(m_records.size() == kRecordSize * m_names.size());
    const size_t nameBase = nameAreaStart(m_names.size());
    ByteWriter front;
    front.reserve(nameBase);
    putHeader(front, m_fields, uint32_t(nameBase + m_nameAreaSize), uint32_t(m_names.size()));
    front.putBytes(m_records.bytes());
    front.putZeros(kRecordSize * kSpareSlots);
    for (uint16_t first : firstLetterTable(m_names))
        front.putU16BE(first);
    assert(front.size() == nameBase);
    m_out.seekp(0);
    writeBytes(m_out, front.bytes());
    m_out.seekp(0, std::ios::end);
    return bool(m_out);
}

} // namespace engine
