// The frame shared by the bookmark (.bmk), history (.hty) and topic cache
// (.cch) files, all numbers little-endian:
//
//   Offset  Size  Field
//   0       4     item count
//   4       4     byte size of the item data (present when the count is above 0)
//   8             the items, in list order
//
// A location inside an item is written as its class (4 bytes: 0 file,
// 1 title) followed by its own serialization (DocumentLocation.h).
// Files are written whole to a temporary file and renamed over the old one.
#pragma once

#include "library/engine/DocumentLocation.h"

#include <memory>
#include <optional>
#include <string_view>

namespace engine {

struct UserItems {
    uint32_t count = 0;
    Bytes data;        // the item data; shorter than the stated size when the file ends early
    bool whole = true; // false when the file cannot be read, ends early or runs on
};

// The items of the file at the engine path; none when there is no such file.
// A file that cannot be read, or ends before the size of its items, answers
// what could be read with whole false (count 0 when not even that).
std::optional<UserItems> readUserItems(std::u16string_view enginePath);
bool writeUserItems(std::u16string_view enginePath, uint32_t count, const Bytes& data);

void appendLocation(Bytes& out, const FileLocation& location);
// None when the class is unknown or the bytes end early; the cursor is then
// left where it was.
std::unique_ptr<FileLocation> readLocation(ByteReader& reader);

} // namespace engine
