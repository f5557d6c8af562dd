// Reading and editing the topic store.
//
// Layout, numbers big-endian, offsets from the start of the file:
//
//   | Offset | Size | Field                                                   |
//   |--------|------|---------------------------------------------------------|
//   | 0      | 4    | magic "K2K2" (read, not compared)                       |
//   | 4      | 4    | dataBase: file offset of the content area               |
//   | 8      | 32   | title string, 8-bit, zero-padded                        |
//   | 40     | 2    | version (2 in written files)                            |
//   | 42     | 2    | flags                                                   |
//   | 44     | 16   | identifier bytes                                        |
//   | 60     | 2    | spareSlots: unused record slots after the used ones     |
//   | 62     | 6    | reserved                                                |
//   | 68     | 4    | not interpreted ("K2UF")                                |
//   | 72     | 4    | dataDate                                                |
//   | 76     | 4    | topicCount: used records                                |
//   | 80     | 20*S | record table, S = topicCount + spareSlots slots         |
//   | +0     | 128  | first-letter table: 64 first record numbers or 0xFFFF   |
//   | +128   |      | name area (space-managed), up to dataBase               |
//   | dataBase |    | content area (space-managed), to the end of the file    |
//
// Record (20 bytes): nameOffset 4 (from the name area), nameLength 2, flags 2,
// dataOffset 4 (from dataBase), storedSize 4, size 4.
//
// Used records are sorted by name in byte order. Names are nameLength bytes
// of 8-bit text and a zero byte; contents are complete zlib streams.

#include "library/engine/TopicStore.h"

#include "library/engine/ByteReader.h"
#include "library/engine/EnginePath.h"
#include "library/engine/SpaceManagedArea.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

constexpr uint64_t kHeaderSize = 80;
constexpr uint64_t kRecordSize = 20;
constexpr uint64_t kLetterTableSize = 2 * kStoreBucketCount;
constexpr uint64_t kSpareSlotsOffset = 60;
constexpr uint64_t kTopicCountOffset = 76;
constexpr uint32_t kNameAreaGrowth = 10240;
constexpr uint16_t kSlotGrowth = 512;
constexpr uint16_t kWritableVersion = 2;
constexpr uint64_t kMinimumStoreSize = 5;
// Deflate cannot expand data more than about 1032 times; a size claimed
// beyond that bound can never be produced, so it is never allocated.
constexpr uint64_t kMaxInflateRatio = 1032;

StoreRecord parseRecord(const std::byte* p) {
    return StoreRecord{loadU32BE(p),     loadU16BE(p + 4),  loadU16BE(p + 6),
                       loadU32BE(p + 8), loadU32BE(p + 12), loadU32BE(p + 16)};
}

void storeRecord(std::byte* p, const StoreRecord& record) {
    storeU32BE(p, record.nameOffset);
    storeU16BE(p + 4, record.nameLength);
    storeU16BE(p + 6, record.flags);
    storeU32BE(p + 8, record.dataOffset);
    storeU32BE(p + 12, record.storedSize);
    storeU32BE(p + 16, record.size);
}

// A stored name that stays inside the title's folder: relative, '/'-separated,
// and every component a plain file name.
bool staysInFolder(std::u16string_view name) {
    if (name.empty())
        return false;
    size_t start = 0;
    while (true) {
        size_t slash = name.find(u'/', start);
        auto component = name.substr(start, slash == name.npos ? name.npos : slash - start);
        if (!isPlainFileName(component))
            return false;
        if (slash == name.npos)
            return true;
        start = slash + 1;
    }
}

platform::FileAccess fileAccessFor(StoreAccess access) {
    return access == StoreAccess::ReadWrite ? platform::FileAccess::ReadWrite
                                            : platform::FileAccess::Read;
}

// Renews a store's view when a writer is done, whatever it managed to write:
// the file may have grown.
class RefreshWhenDone {
public:
    explicit RefreshWhenDone(std::optional<FileView>& view) : m_view(view) {}
    RefreshWhenDone(const RefreshWhenDone&) = delete;
    RefreshWhenDone& operator=(const RefreshWhenDone&) = delete;
    ~RefreshWhenDone() {
        if (m_view)
            m_view->refresh();
    }

private:
    std::optional<FileView>& m_view;
};

} // namespace

bool TopicStore::open(std::u16string_view path, StoreAccess access) {
    close();
    m_path.clear();
    m_storeFolder.clear();
    m_header = {};
    m_dataBase = 0;
    m_letters.fill(kEmptyBucket);
    if (path.empty())
        return false;
    auto file = platform::File::open(toDevicePath(path), fileAccessFor(access));
    if (!file)
        return false;
    FileView view(std::move(*file), m_mapping);
    if (view.size() < kMinimumStoreSize || !readHeader(view))
        return false;
    m_view = std::move(view);
    m_access = access;
    m_path = path;
    auto folder = folderOf(path);
    if (!folder.empty())
        m_storeFolder = std::u16string(folder.substr(1));
    return true;
}

// Read with plain reads rather than through the view, which would map the
// file: opening a store costs a few small reads, whatever its size.
bool TopicStore::readHeader(FileView& view) {
    // Fields past the end of a short file read as zero, as a store that was
    // cut short has no records to offer.
    std::byte header[kHeaderSize] = {};
    size_t got = view.file().readAt(0, header);
    if (got < 4)
        return false;
    ByteReader reader(header);
    reader.skip(4);
    m_dataBase = *reader.readU32BE();
    m_header.title = *reader.readZeroPaddedText(32);
    m_header.version = *reader.readU16BE();
    m_header.flags = *reader.readU16BE();
    reader.skip(16);
    m_header.spareSlots = *reader.readU16BE();
    reader.skip(6 + 4);
    m_header.dataDate = *reader.readU32BE();
    m_header.topicCount = *reader.readU32BE();

    std::byte letters[kLetterTableSize];
    if (FileRegion(view.file(), view.size()).readInto(recordTableEnd(), letters)) {
        for (int k = 0; k < kStoreBucketCount; ++k)
            m_letters[k] = loadU16BE(letters + 2 * k);
    }
    return true;
}

void TopicStore::close() {
    m_view.reset();
}

FileView* TopicStore::view() {
    if (!m_view && !m_path.empty()) {
        if (auto file = platform::File::open(toDevicePath(m_path), fileAccessFor(m_access)))
            m_view.emplace(std::move(*file), m_mapping);
    }
    return m_view ? &*m_view : nullptr;
}

platform::File* TopicStore::handle() {
    auto* view = this->view();
    return view ? &view->file() : nullptr;
}

uint64_t TopicStore::recordTableEnd() const {
    return kHeaderSize + kRecordSize * (uint64_t(m_header.topicCount) + m_header.spareSlots);
}

uint64_t TopicStore::nameAreaStart() const {
    return recordTableEnd() + kLetterTableSize;
}

std::optional<StoreRecord> TopicStore::readSlot(FileView& view, uint64_t slot) {
    auto bytes = view.bytes(kHeaderSize + kRecordSize * slot, kRecordSize);
    if (!bytes)
        return std::nullopt;
    return parseRecord(bytes->data());
}

std::optional<StoreRecord> TopicStore::record(uint32_t slot) {
    auto* view = this->view();
    if (!view || uint64_t(slot) >= uint64_t(m_header.topicCount) + m_header.spareSlots)
        return std::nullopt;
    return readSlot(*view, slot);
}

std::optional<StoreRecord> TopicStore::usedRecord(FileView& view, uint32_t n) {
    if (n >= m_header.topicCount)
        return std::nullopt;
    return readSlot(view, n);
}

// The name of a record, viewed in place: valid until the view's next read.
std::optional<std::string_view> TopicStore::nameOf(FileView& view, const StoreRecord& rec) {
    uint64_t at = nameAreaStart() + rec.nameOffset;
    // A name never runs into the content area.
    if (at + rec.nameLength > std::max<uint64_t>(m_dataBase, nameAreaStart()))
        return std::nullopt;
    auto bytes = view.bytes(at, rec.nameLength);
    if (!bytes)
        return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

std::optional<std::string> TopicStore::name(uint32_t n) {
    auto rec = record(n);
    auto* view = this->view();
    if (!rec || !view)
        return std::nullopt;
    auto stored = nameOf(*view, *rec);
    if (!stored)
        return std::nullopt;
    return std::string(*stored);
}

int32_t TopicStore::find(std::u16string_view name) {
    return find8(platform::toCodePage1252(name));
}

int32_t TopicStore::find8(std::string_view name) {
    auto bucket = storeBucketOfName(name);
    uint32_t count = m_header.topicCount;
    if (!bucket || m_letters[*bucket] == kEmptyBucket || m_letters[*bucket] >= count)
        return kNoTopic;
    auto* view = this->view();
    if (!view)
        return kNoTopic;
    int64_t lo = m_letters[*bucket];
    int64_t hi = int64_t(count) - 1;
    for (int k = *bucket + 1; k < kStoreBucketCount; ++k) {
        if (m_letters[k] != kEmptyBucket) {
            hi = std::min<int64_t>(hi, int64_t(m_letters[k]) - 1);
            break;
        }
    }
    while (lo <= hi) {
        int64_t mid = (lo + hi) / 2;
        auto rec = usedRecord(*view, static_cast<uint32_t>(mid));
        auto stored = rec ? nameOf(*view, *rec) : std::nullopt;
        if (!stored)
            return kNoTopic;
        int order = name.compare(*stored);
        if (order == 0)
            return static_cast<int32_t>(mid);
        if (order > 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return kNoTopic;
}

uint32_t TopicStore::size(uint32_t n) {
    auto* view = this->view();
    auto rec = view ? usedRecord(*view, n) : std::nullopt;
    return rec ? rec->size : 0;
}

uint16_t TopicStore::flags(uint32_t n) {
    auto* view = this->view();
    auto rec = view ? usedRecord(*view, n) : std::nullopt;
    return rec ? rec->flags : 0;
}

std::optional<std::string> TopicStore::text(uint32_t n) {
    auto inflated = inflate(n);
    if (!inflated)
        return std::nullopt;
    return std::move(inflated->bytes);
}

// The record is read once; the stream is inflated from the mapping (or the
// one read of it) straight into the result.
std::optional<TopicStore::Inflated> TopicStore::inflate(uint32_t n) {
    auto* view = this->view();
    auto rec = view ? usedRecord(*view, n) : std::nullopt;
    if (!rec)
        return std::nullopt;
    auto stream = view->bytes(uint64_t(m_dataBase) + rec->dataOffset, rec->storedSize);
    if (!stream)
        return std::nullopt;
    uint64_t room =
        std::min<uint64_t>(rec->size, uint64_t(rec->storedSize) * kMaxInflateRatio + 64);
    Inflated result;
    bool ended = m_inflater.inflate(*stream, result.bytes, static_cast<size_t>(room));
    result.complete = ended && result.bytes.size() == rec->size;
    return result;
}

std::optional<std::u16string> TopicStore::storedPath(uint32_t n) {
    if (n >= m_header.topicCount)
        return std::nullopt;
    auto stored = name(n);
    if (!stored)
        return std::nullopt;
    return m_storeFolder + platform::fromCodePage1252(*stored);
}

std::optional<std::u16string> TopicStore::writeOut(uint32_t n,
                                                   std::optional<std::u16string_view> outName) {
    std::u16string relative;
    if (outName) {
        relative = *outName;
    } else {
        auto stored = name(n);
        if (!stored)
            return std::nullopt;
        relative = platform::fromCodePage1252(*stored);
    }
    if (m_storeFolder.empty() || !staysInFolder(relative))
        return std::nullopt;
    auto contents = text(n);
    if (!contents)
        return std::nullopt;
    std::u16string written = m_storeFolder + relative;
    auto bytes = std::as_bytes(std::span(*contents));
    if (!platform::writeFileReplacing(toDevicePath(written), bytes)) {
        auto parent = folderOf(written);
        parent.remove_suffix(1);
        if (!platform::createDirectory(toDevicePath(parent)) ||
            !platform::writeFileReplacing(toDevicePath(written), bytes))
            return std::nullopt;
    }
    return written;
}

std::optional<std::u16string> TopicStore::findAndWriteOut(std::u16string_view name) {
    int32_t n = find(name);
    if (n < 0)
        return std::nullopt;
    return writeOut(static_cast<uint32_t>(n), name);
}

// Writers ------------------------------------------------------------------

bool TopicStore::isEditable() {
    if (m_access != StoreAccess::ReadWrite || m_header.version != kWritableVersion)
        return false;
    auto* file = handle();
    if (!file)
        return false;
    uint64_t fileSize = file->size();
    // Header, records, letters, names and contents follow each other, and the
    // content area holds at least its free-chain head.
    return nameAreaStart() + 4 <= m_dataBase && uint64_t(m_dataBase) + 4 <= fileSize &&
           m_header.topicCount < kNotRemoved;
}

int32_t TopicStore::insertionPoint(std::string_view name) {
    uint32_t count = m_header.topicCount;
    uint32_t n = 0;
    if (auto bucket = storeBucketOfName(name);
        bucket && m_letters[*bucket] != kEmptyBucket && m_letters[*bucket] < count)
        n = m_letters[*bucket];
    auto* view = this->view();
    if (!view)
        return kNoTopic;
    for (; n < count; ++n) {
        auto rec = usedRecord(*view, n);
        auto stored = rec ? nameOf(*view, *rec) : std::nullopt;
        if (!stored)
            return kNoTopic;
        if (*stored >= name)
            break;
    }
    return static_cast<int32_t>(n);
}

bool TopicStore::writeRecord(platform::File& file, uint32_t slot, const StoreRecord& rec) {
    std::byte bytes[kRecordSize];
    storeRecord(bytes, rec);
    return writeBytes(file, kHeaderSize + kRecordSize * slot, bytes);
}

// Moves count records starting at slot first one slot up (direction +1) or
// down (direction -1).
bool TopicStore::moveRecords(platform::File& file, uint32_t first, uint32_t count, int direction) {
    if (count == 0)
        return true;
    auto bytes = FileRegion(file).read(kHeaderSize + kRecordSize * first, kRecordSize * count);
    if (!bytes)
        return false;
    return writeBytes(file, kHeaderSize + kRecordSize * (int64_t(first) + direction), *bytes);
}

bool TopicStore::writeCounts(platform::File& file) {
    std::byte letters[kLetterTableSize];
    for (int k = 0; k < kStoreBucketCount; ++k)
        storeU16BE(letters + 2 * k, m_letters[k]);
    return writeBytes(file, recordTableEnd(), letters) &&
           writeU16BE(file, kSpareSlotsOffset, m_header.spareSlots) &&
           writeU32BE(file, kTopicCountOffset, m_header.topicCount) &&
           writeU32BE(file, 4, m_dataBase);
}

// Opens 512 record slots where the first-letter table is: the table and
// everything after it move up, so dataBase grows by the same amount.
bool TopicStore::openSpareSlots(platform::File& file) {
    if (!insertFileGap(file, recordTableEnd(), kRecordSize * kSlotGrowth))
        return false;
    m_header.spareSlots = kSlotGrowth;
    m_dataBase += kRecordSize * kSlotGrowth;
    return true;
}

int32_t TopicStore::add(std::string_view name, uint16_t flags, uint32_t size,
                        std::span<const std::byte> compressed) {
    auto bucket = storeBucketOfName(name);
    if (!bucket || name.size() > 0xFFFF || name.find('\0') != name.npos || !isEditable() ||
        compressed.size() > 0xFFFFFFFFu || find8(name) != kNoTopic)
        return kNoTopic;
    int32_t n = insertionPoint(name);
    if (n < 0)
        return kNoTopic;
    RefreshWhenDone refresh(m_view);
    platform::File& file = *handle();

    SpaceManagedArea contents(file, m_dataBase, 0, AreaGrowth::AtFileEnd);
    auto dataOffset = contents.allocate(compressed);
    if (!dataOffset)
        return kNoTopic;
    std::vector<std::byte> nameBytes;
    appendText(nameBytes, name);
    nameBytes.push_back(std::byte{0});
    SpaceManagedArea names(file, nameAreaStart(), m_dataBase, AreaGrowth::MoveFollowingBytes,
                           kNameAreaGrowth);
    auto nameOffset = names.allocate(nameBytes);
    if (!nameOffset)
        return kNoTopic;
    m_dataBase += static_cast<uint32_t>(names.grownBy());

    if (m_header.spareSlots == 0 && !openSpareSlots(file))
        return kNoTopic;
    uint32_t count = m_header.topicCount;
    noteInsertedEntry(m_letters, bucket, static_cast<uint16_t>(n));
    if (!moveRecords(file, n, count - n, +1))
        return kNoTopic;
    m_header.topicCount += 1;
    m_header.spareSlots -= 1;
    StoreRecord rec{*nameOffset, static_cast<uint16_t>(name.size()),       flags,
                    *dataOffset, static_cast<uint32_t>(compressed.size()), size};
    if (!writeCounts(file) || !writeRecord(file, n, rec))
        return kNoTopic;
    return n;
}

uint16_t TopicStore::remove(std::string_view name) {
    if (!isEditable())
        return kNotRemoved;
    RefreshWhenDone refresh(m_view);
    int32_t found = find8(name);
    if (found < 0)
        return kNotRemoved;
    auto n = static_cast<uint32_t>(found);
    auto rec = record(n);
    if (!rec)
        return kNotRemoved;
    platform::File& file = *handle();
    // A piece that cannot be freed (a damaged free chain) is left allocated:
    // the space is lost but nothing else is overwritten.
    SpaceManagedArea(file, m_dataBase, 0, AreaGrowth::AtFileEnd)
        .free(rec->dataOffset, rec->storedSize);
    SpaceManagedArea(file, nameAreaStart(), m_dataBase, AreaGrowth::MoveFollowingBytes)
        .free(rec->nameOffset, uint32_t(rec->nameLength) + 1);

    uint32_t count = m_header.topicCount;
    auto bucket = storeBucketOfName(name);
    bool nextShares = false;
    if (n + 1 < count) {
        auto next = this->name(n + 1);
        nextShares = next && storeBucketOfName(*next) == bucket;
    }
    noteRemovedEntry(m_letters, bucket, static_cast<uint16_t>(n), nextShares);
    if (!moveRecords(file, n + 1, count - n - 1, -1) || !writeRecord(file, count - 1, {}))
        return kNotRemoved;
    m_header.topicCount -= 1;
    m_header.spareSlots += 1;
    if (!writeCounts(file))
        return kNotRemoved;
    return static_cast<uint16_t>(n);
}

} // namespace engine
