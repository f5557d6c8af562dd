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
// even, and refCount references of 4 bytes (2 reserved, 2 stored-file number);
// in version 2 it is a heap piece of blockSize bytes (at least 8), elsewhere
// exactly that long. Blocks never share bytes, and an entry leads to at least
// one topic. Entries are sorted in the index's collation; a name that begins
// or ends with what reading or lookups trim is never found by its own text.

#include "library/engine/check/AreaCheck.h"
#include "library/engine/check/PieceOverlaps.h"
#include "library/engine/check/TextRules.h"
#include "library/engine/check/TitleCheck.h"

#include "library/engine/ByteReader.h"
#include "library/engine/Collation.h"
#include "library/engine/FirstLetterBucket.h"

#include <algorithm>
#include <array>
#include <vector>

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
    uint64_t tableEnd = 0;   // the end of the entry table, spare slots included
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
    layout.tableEnd = kEntryTableStart + layout.entrySize * (layout.entryCount + spareSlots);
    if (layout.tableEnd > file.size()) {
        sink.add(TitleCheck::FixedParts, "",
                 "entry table of " + std::to_string(layout.entryCount) + " entries and " +
                     std::to_string(spareSlots) + " spare slots runs past the end of the file (" +
                     std::to_string(file.size()) + " bytes)");
        return std::nullopt;
    }
    layout.stringBase = layout.editable ? layout.tableEnd : 0;
    return layout;
}

struct EntryFields {
    uint32_t nameOffset = 0;
    uint16_t nameLength = 0;
    uint16_t refCount = 0;
    uint16_t blockSize = 0;

    // The name, its zero and the zero that makes the part even.
    uint64_t namePart() const { return nameLength + (nameLength % 2 == 0 ? 2 : 1); }
    uint64_t blockLength() const { return namePart() + 4 * uint64_t(refCount); }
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

// Checks the entries in three passes: each block's place in the string area,
// then blocks overlapping each other, then the names and references of the
// blocks that stand on their own (the bytes of the others mean nothing).
class IndexCheck {
public:
    IndexCheck(std::span<const std::byte> file, const IndexLayout& layout,
               std::optional<uint32_t> topicCount, ProblemSink& sink)
        : m_file(file), m_layout(layout), m_topicCount(topicCount), m_sink(sink) {
        if (layout.editable)
            m_area.emplace(file.subspan(layout.stringBase), "string area", sink);
    }

    void run() {
        const std::vector<bool> standsAlone = placeApart(
            m_layout.entryCount, [this](uint64_t i) { return placeBlock(i); }, "entry", "block",
            m_sink);
        for (uint64_t i = 0; i < m_layout.entryCount; ++i) {
            if (standsAlone[i])
                checkEntry(i);
            else
                nameUnreadable();
        }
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

    // Names of version 2 lie in the heap after its first word; others at
    // file offsets after the entry table.
    bool nameInside(const EntryFields& entry) const {
        if (m_area)
            return m_area->holds(entry.nameOffset, entry.namePart());
        return entry.nameOffset >= m_layout.tableEnd && entry.nameOffset <= m_file.size() &&
               entry.namePart() <= m_file.size() - entry.nameOffset;
    }

    std::string areaText() const {
        if (m_area)
            return "the string area (" + std::to_string(m_file.size() - m_layout.stringBase) +
                   " bytes)";
        return "the string area (file offsets " + std::to_string(m_layout.tableEnd) + " to " +
               std::to_string(m_file.size()) + ")";
    }

    // The block of entry i as a piece of the string area; none, with its
    // diagnostic, when it does not lie wholly in the area's used bytes.
    std::optional<AreaPiece> placeBlock(uint64_t i) {
        const EntryFields entry = entryAt(i);
        const std::string where = numbered("entry", i);
        if (!nameInside(entry)) {
            m_sink.add(TitleCheck::AreaBounds, where,
                       "name at offset " + std::to_string(entry.nameOffset) + ", length " +
                           std::to_string(entry.nameLength) + ", lies outside " + areaText());
            return std::nullopt;
        }
        const uint64_t blockStart = m_layout.stringBase + entry.nameOffset;
        if (entry.blockLength() > m_file.size() - blockStart) {
            m_sink.add(TitleCheck::AreaBounds, where,
                       std::to_string(entry.refCount) + " references run past the end of the file");
            return std::nullopt;
        }
        if (!m_area)
            return AreaPiece{entry.nameOffset, entry.blockLength(), i};
        if (entry.blockSize < entry.blockLength()) {
            m_sink.add(TitleCheck::AreaBounds, where,
                       "block size " + std::to_string(entry.blockSize) +
                           " is smaller than its name and references (" +
                           std::to_string(entry.blockLength()) + " bytes)");
            return std::nullopt;
        }
        if (!m_area->holds(entry.nameOffset, entry.blockSize)) {
            m_sink.add(TitleCheck::AreaBounds, where,
                       "block of " + std::to_string(entry.blockSize) + " bytes runs past " +
                           areaText());
            return std::nullopt;
        }
        // A heap piece takes at least 8 bytes, whatever its block size says.
        const uint64_t pieceLength = std::max<uint64_t>(entry.blockSize, 8);
        if (!m_area->checkPiece(entry.nameOffset, pieceLength, where, "block"))
            return std::nullopt;
        return AreaPiece{entry.nameOffset, pieceLength, i};
    }

    void checkEntry(uint64_t i) {
        const EntryFields entry = entryAt(i);
        const std::string where = numbered("entry", i);
        const uint64_t blockStart = m_layout.stringBase + entry.nameOffset;
        const auto* text = reinterpret_cast<const char*>(m_file.data() + blockStart);
        const std::string_view name(text, entry.nameLength);
        if (!checkNameEnd(name, text + entry.nameLength, where))
            return nameUnreadable();
        checkNameText(name, where);
        checkOrder(trimmed(name), i, where);
        if (entry.refCount == 0)
            m_sink.add(TitleCheck::TopicNumbers, where,
                       "leads to no topic: its reference count is 0");
        checkReferences(blockStart + entry.namePart(), entry.refCount, where);
    }

    void nameUnreadable() {
        m_allNamesRead = false;
        m_previousName.reset();
    }

    // The zero after the name, and the second zero after a name of even
    // length; false when one is missing (the length is then wrong).
    bool checkNameEnd(std::string_view name, const char* end, const std::string& where) {
        if (end[0] != '\0') {
            m_sink.add(TitleCheck::AreaBounds, where, "name " + quoted(name) + " lacks its zero");
            return false;
        }
        if (name.size() % 2 == 0 && end[1] != '\0') {
            m_sink.add(TitleCheck::AreaBounds, where,
                       "name " + quoted(name) + " lacks the zero that pads it to an even length");
            return false;
        }
        return true;
    }

    void checkNameText(std::string_view name, const std::string& where) {
        if (firstControlByte(name))
            m_sink.add(TitleCheck::NameTexts, where,
                       "name " + quoted(name) + " holds a control byte");
        else if (hasTrimmedEdge(name))
            m_sink.add(TitleCheck::NameTexts, where,
                       "name " + quoted(name) +
                           " begins or ends with a space, tab, CR, LF or '.', which reading or "
                           "lookups trim");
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
