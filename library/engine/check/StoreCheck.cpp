// Check of a topic store (.act). Layout, numbers big-endian:
//
//   0                   80                header: dataBase at 4, spareSlots at
//                                         60, topicCount at 76
//   80                  20 x slots        records: nameOffset 4, nameLength 2,
//                                         flags 2, dataOffset 4, storedSize 4,
//                                         size 4 (slots = topicCount + spareSlots)
//   80 + 20 x slots     128               first-letter table, 64 x 2
//   208 + 20 x slots    up to dataBase    name area (a heap)
//   dataBase            to the file end   content area (a heap of zlib streams)
//
// Used records are sorted by name in byte order, and each name is a path
// inside the title folder (the reader writes no file out under any other);
// each stored file is exactly one zlib stream of its own that inflates to
// its size.

#include "library/engine/check/AreaCheck.h"
#include "library/engine/check/PieceOverlaps.h"
#include "library/engine/check/TextRules.h"
#include "library/engine/check/TitleCheck.h"

#include "library/engine/ByteReader.h"
#include "library/engine/FirstLetterBucket.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace engine {

namespace {

constexpr uint64_t kHeaderSize = 80;
constexpr uint64_t kRecordSize = 20;
constexpr uint64_t kLetterTableSize = 2 * kStoreBucketCount;

struct StoreLayout {
    uint64_t dataBase = 0;
    uint64_t topicCount = 0;
    uint64_t letterTable = 0;
    uint64_t nameBase = 0;
};

// Buckets 62 and 63 belong to no character; sound tables hold none there,
// since a lookup in the last letter's bucket ends where the next used one begins.
std::string bucketName(int bucket) {
    const std::string name = "first-letter entry " + std::to_string(bucket);
    if (bucket >= 62)
        return name + " (unused)";
    char first = bucket < 10   ? char('0' + bucket)
                 : bucket < 36 ? char('A' + bucket - 10)
                               : char('a' + bucket - 36);
    return name + " ('" + first + "')";
}

std::optional<StoreLayout> readLayout(std::span<const std::byte> file, ProblemSink& sink) {
    if (file.size() < kHeaderSize) {
        sink.add(TitleCheck::FixedParts, "",
                 "file of " + std::to_string(file.size()) + " bytes is shorter than its header");
        return std::nullopt;
    }
    StoreLayout layout;
    layout.dataBase = loadU32BE(file.data() + 4);
    layout.topicCount = loadU32BE(file.data() + 76);
    uint64_t spareSlots = loadU16BE(file.data() + 60);
    layout.letterTable = kHeaderSize + kRecordSize * (layout.topicCount + spareSlots);
    layout.nameBase = layout.letterTable + kLetterTableSize;
    if (layout.nameBase > file.size()) {
        sink.add(TitleCheck::FixedParts, "",
                 "record table of " + std::to_string(layout.topicCount) + " used and " +
                     std::to_string(spareSlots) + " spare slots runs past the end of the file (" +
                     std::to_string(file.size()) + " bytes)");
        return std::nullopt;
    }
    if (layout.dataBase < layout.nameBase || layout.dataBase > file.size()) {
        sink.add(TitleCheck::FixedParts, "",
                 "dataBase " + std::to_string(layout.dataBase) +
                     " is not between the name area at " + std::to_string(layout.nameBase) +
                     " and the end of the file (" + std::to_string(file.size()) + " bytes)");
        return std::nullopt;
    }
    return layout;
}

struct StoreRecordFields {
    uint32_t nameOffset = 0;
    uint16_t nameLength = 0;
    uint32_t dataOffset = 0;
    uint32_t storedSize = 0;
    uint32_t size = 0;
};

StoreRecordFields recordAt(std::span<const std::byte> file, uint64_t n) {
    const std::byte* p = file.data() + kHeaderSize + kRecordSize * n;
    return {loadU32BE(p), loadU16BE(p + 4), loadU32BE(p + 8), loadU32BE(p + 12), loadU32BE(p + 16)};
}

// How the stored bytes of one file inflate.
enum class Inflation { Exact, NotAStream, Short, Long, TrailingBytes };

struct InflationResult {
    Inflation outcome = Inflation::Exact;
    uint64_t produced = 0; // bytes inflated (up to one past the size)
    uint64_t leftOver = 0; // input bytes after the stream's end
};

// Inflates into a fixed scratch buffer, counting the output and stopping as
// soon as it passes the expected size: nothing is allocated for the size.
InflationResult inflateStored(std::span<const std::byte> stored, uint64_t size) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {Inflation::NotAStream};
    std::array<Bytef, 64 * 1024> scratch;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(stored.data()));
    stream.avail_in = static_cast<uInt>(stored.size());
    InflationResult result;
    int code = Z_OK;
    while (code == Z_OK && result.produced <= size) {
        stream.next_out = scratch.data();
        stream.avail_out = static_cast<uInt>(scratch.size());
        code = inflate(&stream, Z_NO_FLUSH);
        result.produced += scratch.size() - stream.avail_out;
    }
    result.leftOver = stream.avail_in;
    inflateEnd(&stream);
    if (result.produced > size)
        result.outcome = Inflation::Long;
    else if (code != Z_STREAM_END)
        result.outcome = Inflation::NotAStream;
    else if (result.produced < size)
        result.outcome = Inflation::Short;
    else if (result.leftOver != 0)
        result.outcome = Inflation::TrailingBytes;
    return result;
}

// Reports how a stream fails to inflate exactly to its size; true when it
// does.
bool checkStream(std::span<const std::byte> stored, uint64_t size, const std::string& where,
                 ProblemSink& sink) {
    InflationResult result = inflateStored(stored, size);
    const std::string sizeText = std::to_string(size);
    switch (result.outcome) {
    case Inflation::Exact:
        return true;
    case Inflation::NotAStream:
        sink.add(TitleCheck::StoredStreams, where, "stored bytes are not one complete zlib stream");
        return false;
    case Inflation::Short:
        sink.add(TitleCheck::StoredStreams, where,
                 "inflates to " + std::to_string(result.produced) + " bytes, its size says " +
                     sizeText);
        return false;
    case Inflation::Long:
        sink.add(TitleCheck::StoredStreams, where,
                 "inflates to more than its size of " + sizeText + " bytes");
        return false;
    case Inflation::TrailingBytes:
        sink.add(TitleCheck::StoredStreams, where,
                 std::to_string(result.leftOver) + " stored bytes follow the zlib stream");
        return false;
    }
    return false;
}

class StoreCheck {
public:
    StoreCheck(std::span<const std::byte> file, const StoreLayout& layout, ProblemSink& sink)
        : m_file(file), m_layout(layout), m_sink(sink),
          m_names(file.subspan(layout.nameBase, layout.dataBase - layout.nameBase), "name area",
                  sink),
          m_contents(file.subspan(layout.dataBase), "content area", sink) {}

    // Checks every stream before any name. A stream that inflates exactly to
    // its size may still be another record's: streams sharing bytes are
    // found among those, after each stream's own defect was reported. Names
    // sharing bytes are found before any name is read, since such a name
    // reads as pieces of its neighbours.
    void run() {
        placeApart(
            m_layout.topicCount, [this](uint64_t n) { return checkData(n); }, "record", "stream",
            m_sink);
        const std::vector<bool> nameAlone = placeApart(
            m_layout.topicCount, [this](uint64_t n) { return placeName(n); }, "record", "name",
            m_sink);
        for (uint64_t n = 0; n < m_layout.topicCount; ++n)
            checkName(n, nameAlone[n]);
        if (m_allNamesRead)
            checkFirstLetters();
    }

private:
    void checkName(uint64_t n, bool alone) {
        const StoreRecordFields record = recordAt(m_file, n);
        std::optional<std::string_view> name;
        if (alone)
            name = readName(record, numbered("record", n));
        if (name)
            checkOrder(*name, n, numbered("record", n));
        else
            m_allNamesRead = false;
        m_previousName = name;
    }

    // Record n's name as a piece of the name area; none, with its
    // diagnostic, when it lies outside the area or in free space.
    std::optional<AreaPiece> placeName(uint64_t n) {
        const StoreRecordFields record = recordAt(m_file, n);
        const std::string where = numbered("record", n);
        const uint64_t length = uint64_t(record.nameLength) + 1;
        if (!m_names.holds(record.nameOffset, length)) {
            m_sink.add(TitleCheck::AreaBounds, where,
                       "name at offset " + std::to_string(record.nameOffset) + ", length " +
                           std::to_string(record.nameLength) + ", lies outside the name area (" +
                           std::to_string(m_layout.dataBase - m_layout.nameBase) + " bytes)");
            return std::nullopt;
        }
        if (!m_names.checkPiece(record.nameOffset, length, where, "name"))
            return std::nullopt;
        return AreaPiece{record.nameOffset, std::max<uint64_t>(length, 8), n};
    }

    // The text of a name that stands alone; none when it cannot be ordered.
    std::optional<std::string_view> readName(const StoreRecordFields& record,
                                             const std::string& where) {
        const auto* text =
            reinterpret_cast<const char*>(m_file.data() + m_layout.nameBase + record.nameOffset);
        std::string_view name(text, record.nameLength);
        if (text[record.nameLength] != '\0') {
            m_sink.add(TitleCheck::AreaBounds, where, "name " + quoted(name) + " lacks its zero");
            return std::nullopt;
        }
        if (!storeBucketOfName(name)) {
            m_sink.add(TitleCheck::RecordOrder, where,
                       "name " + quoted(name) + " does not begin with an ASCII letter or digit");
            return std::nullopt;
        }
        if (!staysInTitleFolder(name))
            m_sink.add(TitleCheck::NameTexts, where,
                       "name " + quoted(name) + " is not a path inside the title folder");
        return name;
    }

    void checkOrder(std::string_view name, uint64_t n, const std::string& where) {
        if (m_previousName && !(*m_previousName < name))
            m_sink.add(TitleCheck::RecordOrder, where,
                       "name " + quoted(name) + " does not sort after " + quoted(*m_previousName));
        auto& first = m_firstOfBucket[size_t(*storeBucketOfName(name))];
        if (!first)
            first = n;
    }

    // Checks record n's stream; answers it as a piece of the content area
    // when it inflates exactly to its size.
    std::optional<AreaPiece> checkData(uint64_t n) {
        const StoreRecordFields record = recordAt(m_file, n);
        const std::string where = numbered("record", n);
        if (!m_contents.holds(record.dataOffset, record.storedSize)) {
            m_sink.add(TitleCheck::AreaBounds, where,
                       "stored bytes at offset " + std::to_string(record.dataOffset) + ", " +
                           std::to_string(record.storedSize) +
                           " bytes long, lie outside the content area (" +
                           std::to_string(m_file.size() - m_layout.dataBase) + " bytes)");
            return std::nullopt;
        }
        // Free space over the stream: inflating it would only repeat the defect.
        if (!m_contents.checkPiece(record.dataOffset, record.storedSize, where, "stored bytes"))
            return std::nullopt;
        if (!checkStream(m_file.subspan(m_layout.dataBase + record.dataOffset, record.storedSize),
                         record.size, where, m_sink))
            return std::nullopt;
        return AreaPiece{record.dataOffset, std::max<uint64_t>(record.storedSize, 8), n};
    }

    void checkFirstLetters() {
        const std::byte* table = m_file.data() + m_layout.letterTable;
        for (int bucket = 0; bucket < kStoreBucketCount; ++bucket) {
            uint16_t stored = loadU16BE(table + 2 * bucket);
            std::optional<uint64_t> expected = m_firstOfBucket[size_t(bucket)];
            if (expected ? stored == *expected : stored == kEmptyBucket)
                continue;
            m_sink.add(TitleCheck::FirstLetters, bucketName(bucket),
                       "says " + recordText(stored) + ", the first such name is " +
                           recordText(expected));
        }
    }

    static std::string recordText(std::optional<uint64_t> number) {
        return number ? numbered("record", *number) : "none";
    }
    static std::string recordText(uint16_t stored) {
        return recordText(stored == kEmptyBucket ? std::nullopt : std::optional<uint64_t>(stored));
    }

    std::span<const std::byte> m_file;
    StoreLayout m_layout;
    ProblemSink& m_sink;
    AreaCheck m_names;
    AreaCheck m_contents;
    std::optional<std::string_view> m_previousName;
    bool m_allNamesRead = true;
    // The first record of each bucket, as the names say.
    std::array<std::optional<uint64_t>, kStoreBucketCount> m_firstOfBucket{};
};

} // namespace

std::optional<uint32_t> checkStoreFile(std::span<const std::byte> file, ProblemSink& sink) {
    std::optional<StoreLayout> layout = readLayout(file, sink);
    if (!layout)
        return std::nullopt;
    StoreCheck(file, *layout, sink).run();
    return static_cast<uint32_t>(layout->topicCount);
}

} // namespace engine
