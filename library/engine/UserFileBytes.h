// UTF-16 text in the reader's own user files (bookmarks, history, topic
// cache, notes, the tag file's tail): little-endian units, usually followed
// by a zero unit. Numbers are read and appended with ByteReader.h.
#pragma once

#include "library/engine/ByteReader.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Bytes = std::vector<std::byte>;

// The text's units and a zero unit.
void appendWideString(Bytes& out, std::u16string_view text);
// The text's units alone.
void appendWideUnits(Bytes& out, std::u16string_view text);

// Units up to the next zero unit, which is consumed; none (and the cursor
// unchanged) when the bytes end before a zero unit.
std::optional<std::u16string> readWideString(ByteReader& reader);
// Exactly unitCount units; none when fewer remain.
std::optional<std::u16string> readWideUnits(ByteReader& reader, size_t unitCount);

} // namespace engine
