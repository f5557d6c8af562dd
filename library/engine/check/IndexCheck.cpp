// Check of an index file (.iNN). Layout, numbers big-endian:
//
//   0                      104              header: version at 36, spareSlots at
//                                           38, flags at 100, entryCount at 102
//   104                    72               first-letter table, 36 x 2
//   176                    entrySize x n    entries: nameOffset 4, nameLength 2,
//                                           refCount 2 (version 2 adds blockSize 2
//                                           and 2 reserved: entrySize 12, else 8)
//   version 2: 176 + 12 x (entryCount + spareSlots) to the file end: string
//   area (a heap); name offsets count from its start. Other versions: name
//   offsets are file offsets.
//
// An entry's block is its name, one or two zero bytes that make the name part
// even, and refCount references of 4 bytes (2 reserved, 2 stored-file number).
// Entries are sorted in the index's collation.

#include "library/engine/check/AreaCheck.h"
#include "library/engine/check/TitleCheck.h"

#include "library/engine/ByteReader.h"
#include "library/engine/Collation.h"
#include "library/engine/FirstLetterBucket.h"

#include <array>

namespace engine {

namespace {

constexpr uint64_t kEntryTableStart = 176;
constexpr uint16_t kEditableVersion = 2;
constexpr uint16_t kFoldingFlag = 0x1;

struct IndexLayout {
    bool editable = false;
    uint64_t entrySize = 8;
    uint64_t entryCount = 0;
    uint16_t flags = 0;
    uint64_t stringBase = 0; // where name offsets count from
};

std::optional<IndexLayout> readLayout(std::span<const std::byte> file, ProblemSink& sink) {
    if (file.size() < kEntryTableStart) {
        sink.add(TitleCheck::FixedParts, "",
                 "file of " + std::to_string(file.size()) + " bytes is shorter than its header");
        return std::nullopt;
    }
    IndexLayout layout;
    layout.editable = loadU16BE(file.data() + 36) == kEditableVersion;
    layout.entrySize = layout.editable ? 12 : 8;
    layout.flags = loadU16BE(file.data() + 100);
    layout.entryCount = loadU16BE(file.data() + 102);
    uint64_t spareSlots = layout.editable ? loadU16BE(file.data() + 38) : 0;
    uint64_t tableEnd = kEntryTableStart + layout.entrySize * (layout.entryCount + spareSlots);
    if (tableEnd > file.size()) {
        sink.add(TitleCheck::FixedParts, "",
                 "entry table of " + std::to_string(layout.entryCount) + " entries and " +
                     std::to_string(spareSlots) + " spare slots runs past the end of the file (" +
                     std::to_string(file.size()) + " bytes)");
        return std::nullopt;
    }
    layout.stringBase = layout.editable ? tableEnd : 0;
    return layout;
}

struct EntryFields {
    uint32_t nameOffset = 0;
    uint16_t nameLength = 0;
    uint16_t refCount = 0;
    uint16_t blockSize = 0;
};

std::string_view trimmed(std::string_view name) {
    constexpr std::string_view kBlanks = " \t\r\n";
    size_t first = name.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return name.substr(first, name.find_last_not_of(kBlanks) - first + 1);
}

std::string entryText(std::optional<uint64_t> number) {
    return number ? numbered("entry", *number) : "none";
}

class IndexCheck {
public:
    IndexCheck(std::span<const std::byte> file, const IndexLayout& layout,
               std::optional<uint32_t> topicCount, ProblemSink& sink)
        : m_file(file), m_layout(layout), m_topicCount(topicCount), m_sink(sink) {
        if (layout.editable)
            m_area.emplace(file.subspan(layout.stringBase), "string area", sink);
    }

    void run() {
        for (uint64_t i = 0; i < m_layout.entryCount; ++i)
            checkEntry(i);
        if (m_allNamesRead)
            checkFirstLetters();
    }

private:
    EntryFields entryAt(uint64_t i) const {
        const std::byte* p = m_file.data() + kEntryTableStart + m_layout.entrySize * i;
        EntryFields entry{loadU32BE(p), loadU16BE(p + 4), loadU16BE(p + 6)};
        if (m_layout.editable)
            entry.blockSize = loadU16BE(p + 8);
        return entry;
    }

    void checkEntry(uint64_t i) {
        const EntryFields entry = entryAt(i);
        const std::string where = numbered("entry", i);
        const uint64_t namePart = entry.nameLength + (entry.nameLength % 2 == 0 ? 2 : 1);
        const uint64_t blockLength = namePart + 4 * uint64_t(entry.refCount);
        const uint64_t areaSize = m_file.size() - m_layout.stringBase;
        const bool nameInside =
            m_area ? m_area->holds(entry.nameOffset, namePart)
                   : entry.nameOffset <= areaSize && namePart <= areaSize - entry.nameOffset;
        if (!nameInside) {
            m_sink.add(TitleCheck::AreaBounds, where,
                       "name at offset " + std::to_string(entry.nameOffset) + ", length " +
                           std::to_string(entry.nameLength) + ", lies outside the string area (" +
                           std::to_string(areaSize) + " bytes)");
            return nameUnreadable();
        }
        const uint64_t blockStart = m_layout.stringBase + entry.nameOffset;
        std::string_view name(reinterpret_cast<const char*>(m_file.data() + blockStart),
                              entry.nameLength);
        if (blockLength > m_file.size() - blockStart) {
            m_sink.add(TitleCheck::AreaBounds, where,
                       std::to_string(entry.refCount) + " references run past the end of the file");
            return checkOrder(trimmed(name), i, where);
        }
        if (m_area && !checkBlock(entry, blockLength, where))
            return nameUnreadable();
        checkOrder(trimmed(name), i, where);
        checkReferences(blockStart + namePart, entry.refCount, where);
    }

    void nameUnreadable() {
        m_allNamesRead = false;
        m_previousName.reset();
    }

    // Checks the block's size and place in the heap; false when it lies in
    // free space (its bytes then mean nothing).
    bool checkBlock(const EntryFields& entry, uint64_t blockLength, const std::string& where) {
        if (entry.blockSize < blockLength)
            m_sink.add(TitleCheck::AreaBounds, where,
                       "block size " + std::to_string(entry.blockSize) +
                           " is smaller than its name and references (" +
                           std::to_string(blockLength) + " bytes)");
        return m_area->checkPiece(entry.nameOffset,
                                  std::max<uint64_t>(entry.blockSize, blockLength), where, "block");
    }

    void checkReferences(uint64_t at, uint16_t refCount, const std::string& where) {
        if (!m_topicCount)
            return;
        for (uint64_t k = 0; k < refCount; ++k) {
            uint16_t topic = loadU16BE(m_file.data() + at + 4 * k + 2);
            if (topic >= *m_topicCount)
                m_sink.add(TitleCheck::TopicNumbers, where,
                           "reference " + std::to_string(k) + " leads to topic " +
                               std::to_string(topic) + ", not below the topic count " +
                               std::to_string(*m_topicCount));
        }
    }

    int collate(std::string_view a, std::string_view b) const {
        return (m_layout.flags & kFoldingFlag) ? compare(a, b) : compareLimited(a, b, -1, false);
    }

    void checkOrder(std::string_view name, uint64_t i, const std::string& where) {
        if (m_previousName && collate(*m_previousName, name) > 0)
            m_sink.add(TitleCheck::RecordOrder, where,
                       quoted(name) + " sorts before " + quoted(*m_previousName) +
                           " of the entry above it");
        m_previousName = name;
        if (std::optional<int> bucket = indexBucketOfText(name)) {
            auto& first = m_firstOfBucket[size_t(*bucket)];
            if (!first)
                first = i;
        }
    }

    void checkFirstLetters() {
        const std::byte* table = m_file.data() + 104;
        for (int bucket = 0; bucket < kIndexBucketCount; ++bucket) {
            uint16_t stored = loadU16BE(table + 2 * bucket);
            std::optional<uint64_t> expected = m_firstOfBucket[size_t(bucket)];
            if (expected ? stored == *expected : stored == kEmptyBucket)
                continue;
            char letter = bucket < 10 ? char('0' + bucket) : char('A' + bucket - 10);
            m_sink.add(TitleCheck::FirstLetters,
                       "first-letter entry " + std::to_string(bucket) + " ('" + letter + "')",
                       "says " +
                           entryText(stored == kEmptyBucket ? std::nullopt
                                                            : std::optional<uint64_t>(stored)) +
                           ", the first such name is " + entryText(expected));
        }
    }

    std::span<const std::byte> m_file;
    IndexLayout m_layout;
    std::optional<uint32_t> m_topicCount;
    ProblemSink& m_sink;
    std::optional<AreaCheck> m_area;
    std::optional<std::string_view> m_previousName;
    bool m_allNamesRead = true;
    std::array<std::optional<uint64_t>, kIndexBucketCount> m_firstOfBucket{};
};

} // namespace

void checkIndexFile(std::span<const std::byte> file, std::optional<uint32_t> topicCount,
                    ProblemSink& sink) {
    if (std::optional<IndexLayout> layout = readLayout(file, sink))
        IndexCheck(file, *layout, topicCount, sink).run();
}

} // namespace engine
