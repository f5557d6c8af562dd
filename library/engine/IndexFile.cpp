// Reading, looking up and editing one index file.
//
// Layout, numbers big-endian, offsets from the start of the file:
//
//   | Offset | Size | Field                                                    |
//   |--------|------|----------------------------------------------------------|
//   | 0      | 4    | magic "K2IX" (not compared)                              |
//   | 4      | 32   | title string, 8-bit, zero-padded                         |
//   | 36     | 2    | version: 2 = 12-byte entries, names from the string area; |
//   |        |      | else 8-byte entries, names at file offsets               |
//   | 38     | 2    | spareSlots: unused entry slots after the used ones (v2)  |
//   | 40     | 28   | reserved                                                 |
//   | 68     | 32   | index name, 8-bit, zero-padded                           |
//   | 100    | 2    | flags: 1 folding collation, 0x100 form index             |
//   | 102    | 2    | entryCount                                               |
//   | 104    | 72   | first-letter table: 36 first entry numbers or 0xFFFF     |
//   | 176    |      | entry table, then (v2) the space-managed string area at  |
//   |        |      | 176 + 12 * (entryCount + spareSlots), to the file's end  |
//
// Entry: nameOffset 4, nameLength 2, refCount 2, and in version 2 blockSize 2
// (bytes reserved for the name and its references) and 2 reserved bytes.
//
// An entry's block: the name, a zero byte, one more zero when the name's
// length is even (so the name part is even), then refCount references of 4
// bytes: 2 reserved bytes and a 2-byte stored-file number.
//
// Properties: zero-terminated "key=value" records before the first entry's
// name (in version 2 after the string area's free-chain word, else right
// after the entry table); an empty record or one without '=' ends them.

#include "library/engine/IndexFile.h"

#include "library/engine/ByteReader.h"
#include "library/engine/Collation.h"
#include "library/engine/EnginePath.h"
#include "library/engine/SpaceManagedArea.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <charconv>

namespace engine {

namespace {

// The ByteReader span covers only these 104 bytes, which end with entryCount; the first-letter
// table after them is read straight from the 176-byte header buffer.
constexpr uint64_t kHeaderSize = 104;
constexpr uint64_t kEntryTableStart = 176;
constexpr uint64_t kLetterTableOffset = 104;
constexpr uint64_t kSpareSlotsOffset = 38;
constexpr uint64_t kEntryCountOffset = 102;
// Only files of this version are editable, as isEditable requires it; other versions are opened
// for reading alone.
constexpr uint16_t kWritableVersion = 2;
constexpr uint16_t kWideEntrySize = 12;
constexpr uint16_t kNarrowEntrySize = 8;
// When no spare slot is left, the entry table grows by this many slots at once: 512 × 12 = 6144
// bytes inserted before the string area.
constexpr uint16_t kSlotGrowth = 512;
// A new entry's block is its name part plus these 20 bytes, and a block that cannot fit one more
// reference grows by the same 20 bytes.
constexpr uint16_t kNewEntryRoom = 20; // room for five references
constexpr uint16_t kReferenceSize = 4;
// Longest property record kept, in bytes; a longer record ends the property list rather than being
// cut.
constexpr size_t kPropertyLimit = 999;
constexpr size_t kFormPropertyLimit = 99;
constexpr uint64_t kPropertyAreaLimit = 64 * 1024;

// A key's position here is the label number that formLabel takes; record keys are compared after
// conversion from code page 1252.
constexpr std::u16string_view kFormLabelKeys[kFormLabelCount] = {
    u"CBall",      u"CBany",         u"CBresult",     u"CBsearch",
    u"CBselected", u"CBallfullform", u"CBanyfullform"};

// Bytes taken by a name, its zero byte and the even padding: length 5 gives 7 & ~1 = 6, length 4
// gives 6, the name plus two zeros.
uint32_t namePartLength(uint32_t nameLength) {
    return (nameLength + 2) & ~1u;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Besides blanks, periods at either end are dropped, so a typed "word." is looked up as "word".
std::u16string_view trimTyped(std::u16string_view text) {
    auto ignored = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'.';
    };
    while (!text.empty() && ignored(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && ignored(text.back()))
        text.remove_suffix(1);
    return text;
}

// Each 4-byte reference holds its stored-file number in its last two bytes; refs must hold at
// least 4 × count bytes, as no length is checked.
std::vector<uint16_t> parseReferences(std::span<const std::byte> refs, uint16_t count) {
    std::vector<uint16_t> numbers(count);
    for (uint16_t j = 0; j < count; ++j)
        numbers[j] = loadU16BE(refs.data() + kReferenceSize * j + 2);
    return numbers;
}

// Writes 4 bytes per number, the first two always zero; out needs room for all of them.
void storeReferences(std::byte* out, const std::vector<uint16_t>& numbers) {
    for (size_t j = 0; j < numbers.size(); ++j) {
        storeU16BE(out + kReferenceSize * j, 0);
        storeU16BE(out + kReferenceSize * j + 2, numbers[j]);
    }
}

// The whole text must be a decimal number: an empty text or one with trailing characters such as
// "12a" gives none, while from_chars accepts a leading '-'.
std::optional<int> parseNumber(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

// Any open file is closed and every field reset first, so a reused object keeps nothing of the
// previous index. Header fields are taken as read; only the entry count is checked against the
// file's size.
bool IndexFile::open(std::u16string_view path, IndexAccess access) {
    close();
    *this = IndexFile();
    auto file = platform::File::open(toDevicePath(path), access == IndexAccess::ReadWrite
                                                             ? platform::FileAccess::ReadWrite
                                                             : platform::FileAccess::Read);
    if (!file)
        return false;
    // The header and the 72-byte first-letter table are read in one go; a file shorter than 176
    // bytes fails here.
    std::byte header[kEntryTableStart];
    if (!FileRegion(*file).readInto(0, header))
        return false;
    ByteReader reader{std::span(header).first(kHeaderSize)};
    reader.skip(4);
    // These dereferences rely on the 104-byte span holding every field, so none of the reads comes
    // back empty.
    m_title = *reader.readZeroPaddedText(32);
    m_version = *reader.readU16BE();
    m_spareSlots = *reader.readU16BE();
    reader.skip(28);
    m_rawName = *reader.readZeroPaddedText(32);
    m_flags = *reader.readU16BE();
    m_entryCount = *reader.readU16BE();
    for (int k = 0; k < kIndexBucketCount; ++k)
        m_letters[k] = loadU16BE(header + kLetterTableOffset + 2 * k);
    // Version 2 entries are 12 bytes with spare slots after them; any other version has 8-byte
    // entries and no spare slots, and stringBase is 0 so name offsets count from the file's start.
    if (m_version == kWritableVersion) {
        m_entrySize = kWideEntrySize;
    } else {
        m_entrySize = kNarrowEntrySize;
        m_spareSlots = 0;
    }
    m_name = platform::fromCodePage1252(m_rawName);
    m_path = path;
    m_access = access;
    // Must follow the version and size setup above, as readProperties locates the records through
    // entryAt, stringBase and the entry count.
    readProperties(*file);
    m_fileSize = file->size();
    // An entry count larger than the file can hold is not an index.
    if (kEntryTableStart + uint64_t(m_entryCount) * m_entrySize > m_fileSize)
        return false;
    m_file = std::move(file);
    return true;
}

// Only the handle goes; path and access stay, so a later handle() call can reopen the same file.
void IndexFile::close() {
    m_file.reset();
}

// Reopens lazily with the stored path and access and refreshes the cached size; gives null when
// nothing was opened or the reopen fails.
platform::File* IndexFile::handle() {
    if (!m_file && !m_path.empty()) {
        m_file = platform::File::open(toDevicePath(m_path), m_access == IndexAccess::ReadWrite
                                                                ? platform::FileAccess::ReadWrite
                                                                : platform::FileAccess::Read);
        if (m_file)
            m_fileSize = m_file->size();
    }
    return m_file ? &*m_file : nullptr;
}

// Reads through this region are bounded by the cached size, which writers refresh through
// SizeRefresh.
std::optional<FileRegion> IndexFile::region() {
    auto* file = handle();
    if (!file)
        return std::nullopt;
    return FileRegion(*file, m_fileSize);
}

// Writers keep one of these for their whole body, so however they return, the cached size catches
// up with a file that grew or shrank.
IndexFile::SizeRefresh::~SizeRefresh() {
    if (index.m_file)
        index.m_fileSize = index.m_file->size();
}

uint64_t IndexFile::entryTableEnd() const {
    return entryAt(m_entryCount);
}

// In version 2 names live after the used and the spare slots: 10 entries and 502 spare slots put
// the area at 176 + 12 × 512 = 6320. Other versions give 0, making offsets absolute.
uint64_t IndexFile::stringBase() const {
    if (m_version != kWritableVersion)
        return 0;
    return entryAt(m_entryCount + m_spareSlots);
}

// The records end where entry 0's name starts, so an index without entries has no bound and keeps
// no properties.
void IndexFile::readProperties(const platform::File& file) {
    if (m_entryCount == 0)
        return;
    FileRegion region(file);
    std::byte bytes[kWideEntrySize];
    if (!region.readInto(entryAt(0), std::span(bytes).first(m_entrySize)))
        return;
    // In version 2 the records follow the string area's free-chain word.
    uint64_t start = m_version == kWritableVersion ? stringBase() + 4 : entryTableEnd();
    // The first four bytes of entry 0 are its name offset; the end is then clamped to the file and
    // to 64 KiB past the start.
    uint64_t end = uint64_t(stringBase()) + loadU32BE(bytes);
    end = std::min({end, region.fileSize(), start + kPropertyAreaLimit});
    if (end <= start)
        return;
    auto area = region.read(start, end - start);
    if (!area)
        return;
    std::string_view text(reinterpret_cast<const char*>(area->data()), area->size());
    // Form indexes take shorter records: 99 bytes instead of 999.
    size_t limit = isFormIndex() ? kFormPropertyLimit : kPropertyLimit;
    while (!text.empty()) {
        size_t zero = text.find('\0');
        if (zero == text.npos)
            zero = text.size();
        auto record = text.substr(0, zero);
        size_t equals = record.find('=');
        // An empty record, one without '=' or one longer than its limit ends
        // the list.
        if (record.empty() || equals == record.npos || record.size() > limit)
            return;
        keepProperty(record.substr(0, equals), record.substr(equals + 1));
        // The min covers a last record without a terminating zero, where zero + 1 would be one
        // past the text.
        text.remove_prefix(std::min(text.size(), zero + 1));
    }
}

// A form index keeps only the seven label keys and drops every other record. Otherwise "Date" is
// split at its first two '-' into three numbers and dropped unless all parse, so "1-2-3-4" fails
// on "3-4"; any other key is appended in file order, duplicates included.
void IndexFile::keepProperty(std::string_view key, std::string_view value) {
    if (isFormIndex()) {
        auto wideKey = platform::fromCodePage1252(key);
        for (int k = 0; k < kFormLabelCount; ++k) {
            if (wideKey == kFormLabelKeys[k])
                m_formLabels[k] = platform::fromCodePage1252(value);
        }
        return;
    }
    if (key == "Date") {
        size_t first = value.find('-');
        size_t second = first == value.npos ? value.npos : value.find('-', first + 1);
        if (second == value.npos)
            return;
        auto year = parseNumber(value.substr(0, first));
        auto month = parseNumber(value.substr(first + 1, second - first - 1));
        auto day = parseNumber(value.substr(second + 1));
        if (year && month && day)
            m_date = IndexDate{*year, *month, *day};
        return;
    }
    m_properties.emplace_back(std::string(key), std::string(value));
}

// Reads 8 or 12 bytes by version; narrow entries report a block size of 0. Out-of-range numbers
// and failed reads give none.
std::optional<IndexFile::EntryRecord> IndexFile::entryRecord(int32_t i) {
    auto file = region();
    if (!file || i < 0 || i >= m_entryCount)
        return std::nullopt;
    std::byte bytes[kWideEntrySize] = {};
    if (!file->readInto(entryAt(i), std::span(bytes).first(m_entrySize)))
        return std::nullopt;
    EntryRecord rec{loadU32BE(bytes), loadU16BE(bytes + 4), loadU16BE(bytes + 6), 0};
    if (m_entrySize == kWideEntrySize)
        rec.blockSize = loadU16BE(bytes + 8);
    return rec;
}

// Where an entry's name begins; none when it would lie inside the header or
// the entry table.
std::optional<uint64_t> IndexFile::nameStart(const EntryRecord& rec) {
    uint64_t start = stringBase() + rec.nameOffset;
    if (start < entryTableEnd())
        return std::nullopt;
    return start;
}

// The length is not compared with blockSize; the read fails only where the file region ends.
std::optional<std::vector<std::byte>> IndexFile::readBlock(const EntryRecord& rec,
                                                           uint64_t length) {
    auto start = nameStart(rec);
    auto file = region();
    if (!start || !file)
        return std::nullopt;
    return file->read(*start, length);
}

// One read fetches the name part and all references; nameLength leaves out the padding zeros, and
// the name is trimmed of blanks and converted from code page 1252.
std::optional<IndexEntry> IndexFile::entry(int32_t i) {
    auto rec = entryRecord(i);
    if (!rec)
        return std::nullopt;
    uint32_t namePart = namePartLength(rec->nameLength);
    auto block = readBlock(*rec, namePart + uint64_t(kReferenceSize) * rec->refCount);
    if (!block)
        return std::nullopt;
    std::string_view rawName(reinterpret_cast<const char*>(block->data()), rec->nameLength);
    return IndexEntry{platform::fromCodePage1252(trimBlanks(rawName)),
                      parseReferences(std::span(*block).subspan(namePart), rec->refCount)};
}

// Reads only nameLength bytes and keeps them 8-bit, the form searchRange and insertionPoint
// compare against.
std::optional<std::string> IndexFile::entryName(int32_t i) {
    auto rec = entryRecord(i);
    if (!rec)
        return std::nullopt;
    auto block = readBlock(*rec, rec->nameLength);
    if (!block)
        return std::nullopt;
    std::string_view rawName(reinterpret_cast<const char*>(block->data()), block->size());
    return std::string(trimBlanks(rawName));
}

// Binary search over lo..hi, relying on the entries being sorted by the same comparison. A
// negative limit compares whole names, otherwise only the first limit characters. On a miss the
// position is where the search ended, clamped to the last entry: text beyond all of entries 0-9
// ends with lo = 10, reported as 9. A failed read gives the default result.
LookupResult IndexFile::searchRange(std::string_view text, int32_t lo, int32_t hi, bool useFolding,
                                    int limit) {
    while (lo <= hi) {
        int32_t mid = (lo + hi) / 2;
        auto name = entryName(mid);
        if (!name)
            return {};
        int order;
        if (limit < 0)
            order = useFolding ? compare(text, *name) : compareLimited(text, *name, -1, false);
        else
            order = useFolding ? comparePrefix(text, *name, limit)
                               : compareLimited(text, *name, limit, true);
        if (order == 0)
            return {mid, true};
        if (order > 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return {std::min(lo, m_entryCount - 1), false};
}

// Mode 0 stands for the default mode. The typed text is trimmed and converted to code page 1252 so
// it compares with the stored 8-bit names; an empty text or index gives the default result.
LookupResult IndexFile::lookup(std::u16string_view typed, bool useFolding, int mode) {
    if (mode == 0)
        mode = kDefaultLookupMode;
    auto trimmed = trimTyped(typed);
    if (trimmed.empty() || m_entryCount == 0)
        return {};
    std::string text = platform::toCodePage1252(trimmed);

    // The range of the text's bucket: from the first non-empty bucket at or
    // after it to the first entry of the next non-empty one. A text without a
    // bucket, or a table that does not fit the entries, means the whole index.
    int32_t lo = 0;
    int32_t hi = m_entryCount - 1;
    if (auto bucket = indexBucketOfText(text)) {
        // Example: bucket 11 starts at entry 40, bucket 12 is empty, bucket 13 starts at 55; a
        // text in bucket 11 searches 40-55, and one in bucket 12 moves on to bucket 13. The range
        // includes the next bucket's first entry, and after the last non-empty bucket it runs to
        // the last entry.
        int k = *bucket;
        while (k < kIndexBucketCount && m_letters[k] == kEmptyBucket)
            ++k;
        if (k < kIndexBucketCount) {
            int next = k + 1;
            while (next < kIndexBucketCount && m_letters[next] == kEmptyBucket)
                ++next;
            int32_t first = m_letters[k];
            int32_t last = next < kIndexBucketCount ? m_letters[next] : m_entryCount - 1;
            // A table pointing past the entries or out of order leaves the whole index searched.
            if (first < m_entryCount && last < m_entryCount && first <= last) {
                lo = first;
                hi = last;
            }
        }
    }
    auto result = searchRange(text, lo, hi, useFolding, -1);
    // The prefix pass runs only after an exact miss with every read successful, and only in modes
    // with kLookupPrefixPass; it compares just text.size() characters, so a typed beginning can
    // match a longer name.
    if (result.found || result.position < 0 || !(mode & kLookupPrefixPass))
        return result;
    return searchRange(text, lo, hi, useFolding, static_cast<int>(text.size()));
}

// Folding collation when the index's flag asks for it, else comparison without case; this is the
// order used to place new entries.
int IndexFile::orderOf(std::string_view a, std::string_view b) const {
    return usesFolding() ? compare(a, b) : compareWithoutCase(a, b);
}

// Scans in order from the start of the name's bucket, or from 0 when the bucket is empty or the
// name has none, to the first name not less than this one: found when equal, else where a new
// entry goes. Past every entry the answer is entryCount; a failed read gives the default result.
LookupResult IndexFile::insertionPoint(std::string_view name) {
    int32_t i = 0;
    if (auto bucket = indexBucketOfText(name);
        bucket && m_letters[*bucket] != kEmptyBucket && m_letters[*bucket] < m_entryCount)
        i = m_letters[*bucket];
    for (; i < m_entryCount; ++i) {
        auto stored = entryName(i);
        if (!stored)
            return {};
        int order = orderOf(*stored, name);
        if (order >= 0)
            return {i, order == 0};
    }
    return {m_entryCount, false};
}

void IndexFile::setPosition(int32_t i) {
    // With no entries the range is 0..0, so the position becomes 0.
    m_position = std::clamp(i, 0, std::max(0, m_entryCount - 1));
}

// The displayed list is a window of at most count entries starting at m_position. EndingHere moves
// the start back so the window ends at the old position (position 20, count 5 starts at 16), then
// refills like Forward, which stops at the first unreadable entry. OneBefore and OneAfter slide
// the window one entry, keeping at most count items.
void IndexFile::loadDisplayed(int count, DisplayStep step) {
    count = std::max(count, 0);
    switch (step) {
    case DisplayStep::EndingHere:
        m_position = std::max(0, m_position - count + 1);
        [[fallthrough]];
    case DisplayStep::Forward:
        m_displayed.clear();
        for (int32_t i = m_position; i < std::min(m_entryCount, m_position + count); ++i) {
            auto item = entry(i);
            if (!item)
                break;
            m_displayed.push_back(std::move(*item));
        }
        break;
    case DisplayStep::OneBefore:
        if (m_position <= 0)
            break;
        if (auto item = entry(m_position - 1)) {
            --m_position;
            m_displayed.insert(m_displayed.begin(), std::move(*item));
            if (m_displayed.size() > size_t(count))
                m_displayed.pop_back();
        }
        break;
    case DisplayStep::OneAfter:
        // OneAfter needs an entry just past the window; at the end nothing moves.
        if (m_position + count >= m_entryCount)
            break;
        if (auto item = entry(m_position + count)) {
            ++m_position;
            if (!m_displayed.empty())
                m_displayed.erase(m_displayed.begin());
            m_displayed.push_back(std::move(*item));
        }
        break;
    }
}

// None for a plain index or a label number outside 0..kFormLabelCount-1; a label absent from the
// file comes back as an empty text.
std::optional<std::u16string> IndexFile::formLabel(int k) const {
    if (!isFormIndex() || k < 0 || k >= kFormLabelCount)
        return std::nullopt;
    return m_formLabels[k];
}

// Linear search; with duplicate keys the first record in file order wins.
std::optional<std::string> IndexFile::property(std::string_view key) const {
    for (const auto& [name, value] : m_properties) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

// Writers ------------------------------------------------------------------

bool IndexFile::isEditable() {
    // Editing needs read-write access, a version 2 file whose string area holds at least its
    // four-byte free-chain word, and an entry count below 0xFFFF so the 16-bit counts and letter
    // positions can take one more.
    if (m_access != IndexAccess::ReadWrite || m_version != kWritableVersion)
        return false;
    auto* file = handle();
    return file && stringBase() + 4 <= file->size() && m_entryCount < 0xFFFF;
}

// Always writes the full 12-byte layout, which fits because only editable, version 2 files reach
// the writers.
bool IndexFile::writeEntryRecord(platform::File& file, int32_t i, const EntryRecord& rec) {
    std::byte bytes[kWideEntrySize] = {};
    storeU32BE(bytes, rec.nameOffset);
    storeU16BE(bytes + 4, rec.nameLength);
    storeU16BE(bytes + 6, rec.refCount);
    storeU16BE(bytes + 8, rec.blockSize);
    return writeBytes(file, entryAt(i), bytes);
}

// Writes only the spare-slot count, entry count and letter table; entry slots are written by their
// own calls.
bool IndexFile::writeCounts(platform::File& file) {
    std::byte letters[2 * kIndexBucketCount];
    for (int k = 0; k < kIndexBucketCount; ++k)
        storeU16BE(letters + 2 * k, m_letters[k]);
    return writeU16BE(file, kSpareSlotsOffset, m_spareSlots) &&
           writeU16BE(file, kEntryCountOffset, static_cast<uint16_t>(m_entryCount)) &&
           writeBytes(file, kLetterTableOffset, letters);
}

// Moves count entries starting at first one slot up (+1) or down (-1).
bool IndexFile::moveEntries(platform::File& file, int32_t first, int32_t count, int direction) {
    if (count <= 0)
        return true;
    auto bytes = FileRegion(file).read(entryAt(first), uint64_t(m_entrySize) * count);
    return bytes && writeBytes(file, entryAt(first + direction), *bytes);
}

// Returns the entry's position, or -1 for an empty name, one holding a zero byte, one too long for
// a 16-bit block, a file that is not editable or a failed step.
int32_t IndexFile::addReference(std::string_view name, uint16_t number,
                                const TopicTitleOf& titleOf) {
    SizeRefresh refresh{*this};
    // For example a 65510-byte name needs 65512 + 20 = 65532 bytes and is allowed, while 65514
    // bytes needs 65536 and is refused.
    if (name.empty() || namePartLength(uint32_t(name.size())) + kNewEntryRoom > 0xFFFF ||
        name.find('\0') != name.npos || !isEditable())
        return -1;
    auto point = insertionPoint(name);
    if (point.position < 0)
        return -1;
    if (point.found)
        return addToEntry(point.position, number, titleOf);
    return addEntry(point.position, name, number);
}

int32_t IndexFile::addToEntry(int32_t i, uint16_t number, const TopicTitleOf& titleOf) {
    auto rec = entryRecord(i);
    if (!rec || rec->refCount == 0xFFFF)
        return -1;
    uint32_t namePart = namePartLength(rec->nameLength);
    uint32_t used = namePart + uint32_t(kReferenceSize) * rec->refCount;
    if (rec->blockSize < used)
        return -1;
    auto block = readBlock(*rec, rec->blockSize);
    if (!block)
        return -1;
    auto numbers = parseReferences(std::span(*block).subspan(namePart), rec->refCount);
    if (std::find(numbers.begin(), numbers.end(), number) != numbers.end())
        return i; // already there: a topic is listed once

    // The new reference goes after every reference whose title is not greater
    // than its own; at the end when titles cannot be read.
    size_t insertAt = numbers.size();
    // Without titleOf, or when the new topic's title cannot be read, the reference is appended.
    // Example: titles A and C with a new B; A is not greater, so insertAt becomes 1 and B lands
    // between them.
    if (auto own = titleOf ? titleOf(number) : std::nullopt) {
        insertAt = 0;
        for (size_t j = 0; j < numbers.size(); ++j) {
            auto other = titleOf(numbers[j]);
            if (!other) {
                insertAt = numbers.size();
                break;
            }
            if (compareWithoutCase(*other, *own) <= 0)
                insertAt = j + 1;
        }
    }
    numbers.insert(numbers.begin() + static_cast<ptrdiff_t>(insertAt), number);

    // Grows when fewer than 4 unused bytes remain: name part 6 with five references in a 26-byte
    // block uses all 26, so the block becomes 46 bytes.
    bool grows = rec->blockSize - used < kReferenceSize;
    uint32_t newSize = rec->blockSize + (grows ? kNewEntryRoom : 0);
    if (newSize > 0xFFFF)
        return -1;
    std::vector<std::byte> grown(newSize);
    std::copy_n(block->begin(), namePart, grown.begin());
    storeReferences(grown.data() + namePart, numbers);

    platform::File& file = *handle();
    if (grows) {
        // The new block is allocated before the old one is freed, so a failed allocation leaves
        // the entry and its old block untouched.
        SpaceManagedArea area(file, stringBase(), 0, AreaGrowth::AtFileEnd);
        auto offset = area.allocate(grown);
        if (!offset)
            return -1;
        // A block that cannot be freed (damaged chain) is only lost space.
        area.free(rec->nameOffset, rec->blockSize);
        rec->nameOffset = *offset;
        rec->blockSize = static_cast<uint16_t>(newSize);
    } else if (!writeBytes(file, *nameStart(*rec), grown)) {
        return -1;
    }
    // The new count and, after growth, the new offset reach the file only through this last record
    // write.
    rec->refCount += 1;
    return writeEntryRecord(file, i, *rec) ? i : -1;
}

// The block is zero-filled, so the terminator, padding and unused room for four more references
// are zeros. Name offsets count from stringBase, so slots inserted before the string area below
// leave this offset valid.
int32_t IndexFile::addEntry(int32_t i, std::string_view name, uint16_t number) {
    uint32_t namePart = namePartLength(uint32_t(name.size()));
    std::vector<std::byte> block(namePart + kNewEntryRoom);
    std::copy_n(reinterpret_cast<const std::byte*>(name.data()), name.size(), block.begin());
    storeReferences(block.data() + namePart, {number});

    platform::File& file = *handle();
    SpaceManagedArea area(file, stringBase(), 0, AreaGrowth::AtFileEnd);
    auto offset = area.allocate(block);
    if (!offset)
        return -1;
    if (m_spareSlots == 0) {
        // With no spare slot left, 512 slots are inserted at the end of the used table, which is
        // then also where the string area begins.
        if (!insertFileGap(file, entryTableEnd(), uint64_t(m_entrySize) * kSlotGrowth))
            return -1;
        m_spareSlots = kSlotGrowth;
    }
    // Filed under the bucket that lookups search for this name.
    noteInsertedEntry(m_letters, indexBucketOfText(name), static_cast<uint16_t>(i));
    // Entries from i up shift one slot into the first spare; the letter table changed in memory
    // above reaches the file with the counts.
    if (!moveEntries(file, i, m_entryCount - i, +1))
        return -1;
    m_entryCount += 1;
    m_spareSlots -= 1;
    EntryRecord rec{*offset, static_cast<uint16_t>(name.size()), 1,
                    static_cast<uint16_t>(block.size())};
    // The new record goes into slot i after the counts, so both the moved entries and the new one
    // are in place once this succeeds.
    if (!writeCounts(file) || !writeEntryRecord(file, i, rec))
        return -1;
    return i;
}

// Any failure, an absent name and a number the entry does not hold all report NotPresent.
ReferenceRemoval IndexFile::removeReference(std::string_view name, uint16_t number) {
    SizeRefresh refresh{*this};
    if (!isEditable())
        return ReferenceRemoval::NotPresent;
    auto point = insertionPoint(name);
    if (!point.found)
        return ReferenceRemoval::NotPresent;
    auto rec = entryRecord(point.position);
    if (!rec)
        return ReferenceRemoval::NotPresent;
    uint32_t namePart = namePartLength(rec->nameLength);
    auto refs = readBlock(*rec, namePart + uint64_t(kReferenceSize) * rec->refCount);
    if (!refs)
        return ReferenceRemoval::NotPresent;
    auto numbers = parseReferences(std::span(*refs).subspan(namePart), rec->refCount);
    auto found = std::find(numbers.begin(), numbers.end(), number);
    // An entry loses nothing for a number it does not hold, even its last
    // reference.
    if (found == numbers.end())
        return ReferenceRemoval::NotPresent;
    // Removing an entry's only reference removes the entry itself.
    if (numbers.size() == 1) {
        return removeEntry(point.position, *rec, name) ? ReferenceRemoval::EntryRemoved
                                                       : ReferenceRemoval::NotPresent;
    }
    numbers.erase(found);
    // Sized for the old count, so after the remaining numbers four zero bytes overwrite the old
    // last reference.
    std::vector<std::byte> rewritten(uint64_t(kReferenceSize) * rec->refCount);
    storeReferences(rewritten.data(), numbers);
    platform::File& file = *handle();
    if (!writeBytes(file, *nameStart(*rec) + namePart, rewritten))
        return ReferenceRemoval::NotPresent;
    rec->refCount -= 1;
    return writeEntryRecord(file, point.position, *rec) ? ReferenceRemoval::ReferenceRemoved
                                                        : ReferenceRemoval::NotPresent;
}

// Frees the larger of the recorded block size and the bytes in use. The next entry tells whether
// the bucket still starts at i; later entries then move down, and the vacated last slot is zeroed
// and becomes spare.
bool IndexFile::removeEntry(int32_t i, const EntryRecord& rec, std::string_view name) {
    platform::File& file = *handle();
    uint32_t used = namePartLength(rec.nameLength) + uint32_t(kReferenceSize) * rec.refCount;
    SpaceManagedArea(file, stringBase(), 0, AreaGrowth::AtFileEnd)
        .free(rec.nameOffset, std::max<uint32_t>(rec.blockSize, used));
    auto bucket = indexBucketOfText(name);
    bool nextShares = false;
    if (i + 1 < m_entryCount) {
        auto next = entryName(i + 1);
        // Two names without a bucket also count as sharing, since both sides are none.
        nextShares = next && indexBucketOfText(*next) == bucket;
    }
    noteRemovedEntry(m_letters, bucket, static_cast<uint16_t>(i), nextShares);
    if (!moveEntries(file, i + 1, m_entryCount - i - 1, -1) ||
        !writeEntryRecord(file, m_entryCount - 1, {}))
        return false;
    m_entryCount -= 1;
    m_spareSlots += 1;
    return writeCounts(file);
}

// Renumbers references after a stored file is inserted at number or removed from it: inserting 5
// turns 5 into 6 and leaves 4; removing 5 turns 6 into 5 and leaves 5 itself. 0xFFFF is never
// raised, so it cannot wrap to 0.
bool IndexFile::shiftReferences(uint16_t number, bool inserting) {
    SizeRefresh refresh{*this};
    if (!isEditable())
        return false;
    platform::File& file = *handle();
    for (int32_t i = 0; i < m_entryCount; ++i) {
        auto rec = entryRecord(i);
        auto start = rec ? nameStart(*rec) : std::nullopt;
        if (!start)
            return false;
        uint64_t refsAt = *start + namePartLength(rec->nameLength);
        auto refs = FileRegion(file).read(refsAt, uint64_t(kReferenceSize) * rec->refCount);
        if (!refs)
            return false;
        auto numbers = parseReferences(*refs, rec->refCount);
        bool changed = false;
        for (uint16_t& n : numbers) {
            if (inserting && n >= number && n != 0xFFFF) {
                ++n;
                changed = true;
            } else if (!inserting && n > number) {
                --n;
                changed = true;
            }
        }
        // Entries without a changed number are not rewritten; a failure stops the pass with
        // earlier entries already renumbered.
        if (!changed)
            continue;
        storeReferences(refs->data(), numbers);
        if (!writeBytes(file, refsAt, *refs))
            return false;
    }
    return true;
}

} // namespace engine
