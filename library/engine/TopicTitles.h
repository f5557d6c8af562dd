// The topic titles of a title (<dir>/<name>.ttl): the human-readable title of
// every stored file, by stored file number. Numbers are big-endian.
//
//   Offset                        Size                    Field
//   0                             4                       magic "K2TL" (not compared)
//   4                             32                      title string, zero-padded
//   36                            2                       version (2 in written files)
//   38                            2                       spareSlots (512 in a new file)
//   40                            28                      reserved, zero
//   68                            4                       recordCount
//   72                            12 x (count + spare)    records
//   72 + 12 x (count + spare)                             string area (version 2)
//
// Record i, 12 bytes at 72 + 12 x i, belongs to stored file i:
//
//   0   4   textOffset: from the string area's start (version 2), else from
//           the start of the file
//   4   2   textLength, without terminator
//   6   4   reserved, zero
//   10  2   the record's own position, kept equal to i by the writers
//
// The string area is a space-managed area (SpaceManagedArea.h) and the last
// part of the file; each title is its bytes and a zero byte. The writers
// (insert, remove) edit version 2 files only, whose string offsets do not
// move when the record table grows.
#pragma once

#include "platform/File.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct TopicTitleRecord {
    uint32_t textOffset = 0;
    uint16_t textLength = 0;
    uint16_t position = 0;
};

enum class TitlesAccess { Read, ReadWrite };

class TopicTitles {
public:
    static constexpr uint16_t kSlotsPerGrowth = 512;

    // Opens the file at an engine path and reads its counts; fails when the
    // record table they describe does not fit in the file.
    bool open(std::u16string_view path, TitlesAccess access = TitlesAccess::Read);
    void close() { m_file.reset(); }

    uint16_t version() const { return m_version; }
    uint16_t spareSlots() const { return m_spareSlots; }
    uint32_t recordCount() const { return m_recordCount; }

    // None when n is not below recordCount or the record cannot be read.
    std::optional<TopicTitleRecord> record(uint32_t n);
    // The title of stored file n, code page 1252 widened, with spaces, tabs,
    // CR and LF trimmed from both ends; none when the record or its text
    // cannot be read.
    std::optional<std::u16string> titleOf(uint32_t n);

    // Writers; false when the file is not open for writing, is not version
    // 2, its parts do not fit in the file, or a write fails.
    //
    // Makes text the title of a new record at position (0 to recordCount);
    // the records from position on move up by one.
    bool insert(uint32_t position, std::string_view text);
    // Removes the record at position and releases its text.
    bool remove(uint32_t position);

private:
    platform::File* file();
    uint64_t stringAreaStart() const;
    bool isEditable();
    bool writeCounts(platform::File&);
    bool shiftRecords(platform::File&, uint32_t first, uint32_t last, int direction);

    std::u16string m_path;
    TitlesAccess m_access = TitlesAccess::Read;
    std::optional<platform::File> m_file;
    uint16_t m_version = 0;
    uint16_t m_spareSlots = 0;
    uint32_t m_recordCount = 0;
};

} // namespace engine
