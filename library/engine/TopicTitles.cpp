// Reading topic titles and inserting or removing them in place.

#include "library/engine/TopicTitles.h"

#include "library/engine/ByteReader.h"
#include "library/engine/EnginePath.h"
#include "library/engine/SpaceManagedArea.h"
#include "platform/CodePage.h"

#include <vector>

namespace engine {

namespace {

// Reads a titles file and inserts or removes titles in place. The header holds the version at byte
// 36, the spare-slot count at 38 and the record count at 68. A table of 12-byte records starts at
// byte 72, and the string area follows the used and spare slots. open() checks that the table fits
// in the file, and file() opens the handle lazily from the remembered path. insert() and remove()
// rewrite the table and the two counts through that handle, freeing or allocating each title's
// zero-terminated text in the string area.
constexpr uint64_t kRecordTableStart = 72;
constexpr uint64_t kRecordSize = 12;
constexpr uint64_t kVersionOffset = 36;
constexpr uint64_t kSpareSlotsOffset = 38;
constexpr uint64_t kRecordCountOffset = 68;
constexpr uint16_t kEditableVersion = 2;

// Byte offset of a slot; for example, slot 3 starts at 72 + 3 * 12 = 108.
uint64_t slotOffset(uint64_t slot) {
    return kRecordTableStart + kRecordSize * slot;
}

bool isTrimmed(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n';
}

// Strips spaces, tabs, CR and LF at both ends; text made only of these becomes empty.
std::u16string trimmed(std::u16string text) {
    size_t first = 0;
    while (first < text.size() && isTrimmed(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && isTrimmed(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The four bytes between the length and the position are always written as zero, and parseRecord
// skips them.
void appendRecord(std::vector<std::byte>& out, const TopicTitleRecord& record) {
    appendU32BE(out, record.textOffset);
    appendU16BE(out, record.textLength);
    appendU32BE(out, 0);
    appendU16BE(out, record.position);
}

TopicTitleRecord parseRecord(ByteReader& reader) {
    TopicTitleRecord record;
    record.textOffset = *reader.readU32BE();
    record.textLength = *reader.readU16BE();
    reader.skip(4);
    record.position = *reader.readU16BE();
    return record;
}

} // namespace

// Resetting first means a failed open leaves no stale path, handle or counts behind.
bool TopicTitles::open(std::u16string_view path, TitlesAccess access) {
    *this = TopicTitles();
    m_path = path;
    m_access = access;
    platform::File* opened = file();
    auto header = opened ? FileRegion(*opened).read(0, kRecordTableStart) : std::nullopt;
    if (!header) {
        *this = TopicTitles();
        return false;
    }
    ByteReader reader(*header);
    reader.seek(kVersionOffset);
    m_version = *reader.readU16BE();
    m_spareSlots = *reader.readU16BE();
    reader.seek(kRecordCountOffset);
    m_recordCount = *reader.readU32BE();
    // A record table that does not fit in the file is damage: its counts
    // cannot be trusted for reading nor for moving records.
    uint64_t tableSlots = m_recordCount + (m_version == kEditableVersion ? m_spareSlots : 0);
    if (slotOffset(tableSlots) > opened->size()) {
        *this = TopicTitles();
        return false;
    }
    return true;
}

platform::File* TopicTitles::file() {
    if (!m_file && !m_path.empty()) {
        auto mode = m_access == TitlesAccess::ReadWrite ? platform::FileAccess::ReadWrite
                                                        : platform::FileAccess::Read;
        m_file = platform::File::open(toDevicePath(m_path), mode);
    }
    return m_file ? &*m_file : nullptr;
}

uint64_t TopicTitles::stringAreaStart() const {
    return slotOffset(uint64_t(m_recordCount) + m_spareSlots);
}

std::optional<TopicTitleRecord> TopicTitles::record(uint32_t n) {
    // Only used records are readable; spare slots at or past m_recordCount give none.
    platform::File* opened = n < m_recordCount ? file() : nullptr;
    auto bytes = opened ? FileRegion(*opened).read(slotOffset(n), kRecordSize) : std::nullopt;
    if (!bytes)
        return std::nullopt;
    ByteReader reader(*bytes);
    return parseRecord(reader);
}

std::optional<std::u16string> TopicTitles::titleOf(uint32_t n) {
    auto found = record(n);
    if (!found)
        return std::nullopt;
    // In version 2 the text offset is relative to the string area; in other versions it is
    // relative to the file start.
    uint64_t base = m_version == kEditableVersion ? stringAreaStart() : 0;
    auto bytes = FileRegion(*file()).read(base + found->textOffset, found->textLength);
    if (!bytes)
        return std::nullopt;
    ByteReader reader(*bytes);
    // The text ends at its first zero byte within textLength and is then trimmed.
    return trimmed(platform::fromCodePage1252(*reader.readZeroPaddedText(bytes->size())));
}

bool TopicTitles::isEditable() {
    platform::File* opened = m_access == TitlesAccess::ReadWrite ? file() : nullptr;
    // Besides write access and version 2, the string area must hold at least four bytes inside the
    // file.
    return opened && m_version == kEditableVersion && stringAreaStart() + 4 <= opened->size();
}

bool TopicTitles::insert(uint32_t position, std::string_view text) {
    // A position equal to the count appends; the count must stay below 0xFFFF because positions
    // are 16-bit.
    if (!isEditable() || position > m_recordCount || m_recordCount >= 0xFFFF ||
        text.size() > 0xFFFF)
        return false;
    platform::File& opened = *file();
    std::vector<std::byte> stored;
    appendText(stored, text);
    stored.push_back(std::byte{0});
    // The text is allocated before any slots open. Its offset is relative to the area start, so it
    // stays valid when the gap below moves the whole area up.
    SpaceManagedArea area(opened, stringAreaStart(), opened.size(), AreaGrowth::AtFileEnd);
    auto textOffset = area.allocate(stored);
    if (!textOffset)
        return false;
    if (m_spareSlots == 0) {
        // Counts are written at once so the header describes the widened table even if a later
        // step fails.
        if (!insertFileGap(opened, stringAreaStart(), kRecordSize * kSlotsPerGrowth))
            return false;
        m_spareSlots = kSlotsPerGrowth;
        if (!writeCounts(opened))
            return false;
    }
    // Records from position to the last used slot move up one, and the first of them lands in a
    // spare slot.
    if (!shiftRecords(opened, position, m_recordCount, +1))
        return false;
    std::vector<std::byte> record;
    appendRecord(
        record, {*textOffset, static_cast<uint16_t>(text.size()), static_cast<uint16_t>(position)});
    if (!writeBytes(opened, slotOffset(position), record))
        return false;
    --m_spareSlots;
    ++m_recordCount;
    return writeCounts(opened);
}

bool TopicTitles::remove(uint32_t position) {
    // The spare count is 16-bit, so it must have room to grow by one.
    auto removed = isEditable() && m_spareSlots < 0xFFFF ? record(position) : std::nullopt;
    if (!removed)
        return false;
    platform::File& opened = *file();
    SpaceManagedArea area(opened, stringAreaStart(), opened.size(), AreaGrowth::AtFileEnd);
    // The text and its terminating zero are freed; if that fails, the table is left untouched.
    if (!area.free(removed->textOffset, uint32_t(removed->textLength) + 1))
        return false;
    // Later records slide down over the removed one, and the old last used slot becomes a spare
    // that still holds its previous bytes.
    if (!shiftRecords(opened, position + 1, m_recordCount, -1))
        return false;
    ++m_spareSlots;
    --m_recordCount;
    return writeCounts(opened);
}

bool TopicTitles::writeCounts(platform::File& opened) {
    return writeU16BE(opened, kSpareSlotsOffset, m_spareSlots) &&
           writeU32BE(opened, kRecordCountOffset, m_recordCount);
}

// Moves the records of slots [first, last) one slot up (direction +1) or
// down (-1), renumbering their position fields to match.
bool TopicTitles::shiftRecords(platform::File& opened, uint32_t first, uint32_t last,
                               int direction) {
    if (first >= last)
        return true;
    auto bytes = FileRegion(opened).read(slotOffset(first), kRecordSize * (last - first));
    if (!bytes)
        return false;
    ByteReader reader(*bytes);
    std::vector<std::byte> moved;
    for (uint32_t slot = first; slot < last; ++slot) {
        TopicTitleRecord shifted = parseRecord(reader);
        // Each moved record's position field is set to the slot it now occupies.
        shifted.position = static_cast<uint16_t>(slot + direction);
        appendRecord(moved, shifted);
    }
    return writeBytes(opened, slotOffset(first + direction), moved);
}

} // namespace engine
