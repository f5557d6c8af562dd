// Topic-title writer. The file it makes, all numbers big-endian:
//
//   offset                 size              meaning
//   0                      4                 "K2TL"
//   4                      32                title string, zero-padded
//   36                     2                 version 2
//   38                     2                 spare slots (512)
//   40                     28                zero
//   68                     4                 record count N
//   72                     12 x (N + 512)    records: text offset 4 (from the
//                                            string area), text length 2, zero 4,
//                                            the record's own position 2; spare
//                                            slots are zero
//   72 + 12 x (N + 512)    ...               string area: free-block word 0, then
//                                            each title with a zero byte

#include "library/engine/make/TopicTitlesWriter.h"

#include "library/engine/make/ByteWriter.h"
#include "library/engine/make/FreshArea.h"

namespace engine {

namespace {

constexpr size_t kRecordSize = 12;

} // namespace

std::vector<uint8_t> TopicTitlesWriter::write(const std::string& titleString,
                                              const std::vector<std::string>& titles) {
    FreshArea strings;
    ByteWriter records;
    for (size_t position = 0; position < titles.size(); ++position) {
        uint64_t textOffset = strings.addPiece(titles[position] + '\0');
        records.putU32BE(uint32_t(textOffset));
        records.putU16BE(uint16_t(titles[position].size()));
        records.putZeros(4);
        records.putU16BE(uint16_t(position));
    }
    records.putZeros(kRecordSize * kSpareSlots);

    ByteWriter file;
    file.putText("K2TL");
    file.putFixedText(titleString, 32);
    file.putU16BE(2);
    file.putU16BE(kSpareSlots);
    file.putZeros(28);
    file.putU32BE(uint32_t(titles.size()));
    file.putBytes(records.bytes());
    file.putBytes(strings.take());
    return file.take();
}

} // namespace engine
