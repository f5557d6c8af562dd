// Check of a topic-title file (.ttl). Layout, numbers big-endian:
//
//   0     72                  header: version at 36, spareSlots at 38,
//                             recordCount at 68
//   72    12 x slots          records: textOffset 4, textLength 2, 4 reserved,
//                             the record's own position 2 (version 2: slots =
//                             recordCount + spareSlots, else recordCount)
//   version 2: the string area (a heap) follows the records and text offsets
//   count from its start; other versions: text offsets are file offsets.
//
// Record i holds the title of stored file i, so there is one per stored file;
// in version 2 files its position field says i.

#include "library/engine/check/AreaCheck.h"
#include "library/engine/check/TitleCheck.h"

#include "library/engine/ByteReader.h"

namespace engine {

namespace {

constexpr uint64_t kRecordTableStart = 72;
constexpr uint64_t kRecordSize = 12;
constexpr uint16_t kEditableVersion = 2;

void checkTitleRecord(std::span<const std::byte> file, uint64_t i, uint64_t stringBase,
                      AreaCheck* area, ProblemSink& sink) {
    const std::byte* p = file.data() + kRecordTableStart + kRecordSize * i;
    const uint32_t textOffset = loadU32BE(p);
    const uint16_t textLength = loadU16BE(p + 4);
    const uint16_t position = loadU16BE(p + 10);
    const std::string where = numbered("record", i);
    const uint64_t length = uint64_t(textLength) + 1;
    const uint64_t areaSize = file.size() - stringBase;
    const bool inside = area ? area->holds(textOffset, length)
                             : textOffset <= areaSize && length <= areaSize - textOffset;
    if (!inside)
        sink.add(TitleCheck::AreaBounds, where,
                 "title at offset " + std::to_string(textOffset) + ", length " +
                     std::to_string(textLength) + ", lies outside the string area (" +
                     std::to_string(areaSize) + " bytes)");
    else if (area)
        area->checkPiece(textOffset, length, where, "title");
    if (area && position != uint16_t(i))
        sink.add(TitleCheck::FixedParts, where, "position field says " + std::to_string(position));
}

} // namespace

void checkTopicTitlesFile(std::span<const std::byte> file, std::optional<uint32_t> topicCount,
                          ProblemSink& sink) {
    if (file.size() < kRecordTableStart) {
        sink.add(TitleCheck::FixedParts, "",
                 "file of " + std::to_string(file.size()) + " bytes is shorter than its header");
        return;
    }
    const bool editable = loadU16BE(file.data() + 36) == kEditableVersion;
    const uint64_t spareSlots = editable ? loadU16BE(file.data() + 38) : 0;
    const uint64_t recordCount = loadU32BE(file.data() + 68);
    const uint64_t tableEnd = kRecordTableStart + kRecordSize * (recordCount + spareSlots);
    if (tableEnd > file.size()) {
        sink.add(TitleCheck::FixedParts, "",
                 "record table of " + std::to_string(recordCount) + " records and " +
                     std::to_string(spareSlots) + " spare slots runs past the end of the file (" +
                     std::to_string(file.size()) + " bytes)");
        return;
    }
    if (topicCount && recordCount != *topicCount)
        sink.add(TitleCheck::TopicNumbers, "",
                 "holds " + std::to_string(recordCount) + " titles for " +
                     std::to_string(*topicCount) + " stored files");
    const uint64_t stringBase = editable ? tableEnd : 0;
    std::optional<AreaCheck> area;
    if (editable)
        area.emplace(file.subspan(stringBase), "string area", sink);
    for (uint64_t i = 0; i < recordCount; ++i)
        checkTitleRecord(file, i, stringBase, area ? &*area : nullptr, sink);
}

} // namespace engine
