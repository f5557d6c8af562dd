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

#include "library/engine/make/StoreWriter.h"

#include "library/engine/FirstLetterBucket.h"
#include "library/engine/make/ByteWriter.h"
#include "library/engine/make/FreshArea.h"

#include <array>
#include <cassert>

namespace engine {

namespace {

constexpr size_t kHeaderSize = 80;
constexpr size_t kRecordSize = 20;
constexpr size_t kBucketCount = kStoreBucketCount;

std::array<uint16_t, kBucketCount> firstLetterTable(const std::vector<StoredFile>& files) {
    std::array<uint16_t, kBucketCount> table;
    table.fill(kEmptyBucket);
    for (size_t number = files.size(); number-- > 0;) {
        std::optional<int> bucket = storeBucketOfName(files[number].name);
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

} // namespace

bool StoreWriter::write(const StoreHeaderFields& fields, const std::vector<StoredFile>& files,
                        std::ostream& out) {
    const size_t slotCount = files.size() + kSpareSlots;
    const size_t nameBase = kHeaderSize + kRecordSize * slotCount + 2 * kBucketCount;

    FreshArea names;
    FreshArea contents;
    ByteWriter records;
    for (const StoredFile& file : files) {
        uint64_t nameOffset = names.addPiece(file.name + '\0');
        uint64_t dataOffset = contents.addPiece(file.compressed);
        records.putU32BE(uint32_t(nameOffset));
        records.putU16BE(uint16_t(file.name.size()));
        records.putU16BE(file.flags);
        records.putU32BE(uint32_t(dataOffset));
        records.putU32BE(uint32_t(file.compressed.size()));
        records.putU32BE(file.size);
    }
    records.putZeros(kRecordSize * kSpareSlots);
    names.endWithFreeSpace(kNameAreaStep);

    ByteWriter front;
    front.reserve(nameBase);
    putHeader(front, fields, uint32_t(nameBase + names.size()), uint32_t(files.size()));
    front.putBytes(records.bytes());
    for (uint16_t first : firstLetterTable(files))
        front.putU16BE(first);
    assert(front.size() == nameBase);

    auto writeAll = [&out](const std::vector<uint8_t>& bytes) {
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    writeAll(front.bytes());
    writeAll(names.take());
    writeAll(contents.take());
    return bool(out);
}

} // namespace engine
