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
// in version 2 files its position field says i. A title is its bytes, free
// of control bytes, and a zero; in version 2 each is a heap piece of its own.

#include "library/engine/check/AreaCheck.h"
#include "library/engine/check/PieceOverlaps.h"
#include "library/engine/check/TextRules.h"
#include "library/engine/check/TitleCheck.h"

#include "library/engine/ByteReader.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

constexpr uint64_t kRecordTableStart = 72;
constexpr uint64_t kRecordSize = 12;
constexpr uint16_t kEditableVersion = 2;
constexpr uint64_t kSmallestPiece = 8;

struct TitleRecordFields {
    uint32_t textOffset = 0;
    uint16_t textLength = 0;
    uint16_t position = 0;
};

// Checks the records in two passes: each title's place, then (once titles
// sharing heap bytes are known) the texts of the titles that stand alone.
class TopicTitlesCheck {
public:
    TopicTitlesCheck(std::span<const std::byte> file, uint64_t recordCount, uint64_t tableEnd,
                     bool editable, ProblemSink& sink)
        : m_file(file), m_recordCount(recordCount), m_tableEnd(tableEnd),
          m_stringBase(editable ? tableEnd : 0), m_sink(sink) {
        if (editable)
            m_area.emplace(file.subspan(tableEnd), "string area", sink);
    }

    void run() {
        // Only the heap of version 2 forbids shared bytes; older files may
        // keep one text for titles that are the same.
        const std::vector<bool> standsAlone = placeApart(
            m_recordCount, [this](uint64_t i) { return placeTitle(i); }, "record", "title", m_sink,
            m_area ? SharedBytes::Forbidden : SharedBytes::Allowed);
        for (uint64_t i = 0; i < m_recordCount; ++i) {
            if (m_area && recordAt(i).position != uint16_t(i))
                m_sink.add(TitleCheck::FixedParts, numbered("record", i),
                           "position field says " + std::to_string(recordAt(i).position));
            if (standsAlone[i])
                checkText(i);
        }
    }

private:
    TitleRecordFields recordAt(uint64_t i) const {
        const std::byte* p = m_file.data() + kRecordTableStart + kRecordSize * i;
        return {loadU32BE(p), loadU16BE(p + 4), loadU16BE(p + 10)};
    }

    // Titles of version 2 lie in the heap after its first word; others at
    // file offsets after the record table.
    bool inside(uint64_t offset, uint64_t length) const {
        if (m_area)
            return m_area->holds(offset, length);
        return offset >= m_tableEnd && offset <= m_file.size() && length <= m_file.size() - offset;
    }

    std::string areaText() const {
        if (m_area)
            return "the string area (" + std::to_string(m_file.size() - m_stringBase) + " bytes)";
        return "the string area (file offsets " + std::to_string(m_tableEnd) + " to " +
               std::to_string(m_file.size()) + ")";
    }

    std::optional<AreaPiece> placeTitle(uint64_t i) {
        const TitleRecordFields record = recordAt(i);
        const std::string where = numbered("record", i);
        const uint64_t length = uint64_t(record.textLength) + 1;
        if (!inside(record.textOffset, length)) {
            m_sink.add(TitleCheck::AreaBounds, where,
                       "title at offset " + std::to_string(record.textOffset) + ", length " +
                           std::to_string(record.textLength) + ", lies outside " + areaText());
            return std::nullopt;
        }
        if (!m_area)
            return AreaPiece{record.textOffset, length, i};
        if (!m_area->checkPiece(record.textOffset, length, where, "title"))
            return std::nullopt;
        return AreaPiece{record.textOffset, std::max(length, kSmallestPiece), i};
    }

    void checkText(uint64_t i) {
        const TitleRecordFields record = recordAt(i);
        const std::string where = numbered("record", i);
        const auto* text =
            reinterpret_cast<const char*>(m_file.data() + m_stringBase + record.textOffset);
        const std::string_view title(text, record.textLength);
        if (text[record.textLength] != '\0')
            m_sink.add(TitleCheck::AreaBounds, where, "title " + quoted(title) + " lacks its zero");
        else if (firstControlByte(title))
            m_sink.add(TitleCheck::NameTexts, where,
                       "title " + quoted(title) + " holds a control byte");
    }

    std::span<const std::byte> m_file;
    uint64_t m_recordCount = 0;
    uint64_t m_tableEnd = 0;
    uint64_t m_stringBase = 0; // where text offsets count from
    ProblemSink& m_sink;
    std::optional<AreaCheck> m_area;
};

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
    TopicTitlesCheck(file, recordCount, tableEnd, editable, sink).run();
}

} // namespace engine
