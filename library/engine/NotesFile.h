// The notes file of a title (<dir>/<name>.ant) in its two layouts, read and
// written as bytes. Numbers are little-endian, text UTF-16.
//
// Current layout (version 1):
//
//   Offset  Size  Field
//   0       2     count of notes
//   2       2     version: 1
//   4             count records: keyLength (2, units with terminator), key
//                 with terminator, textLength (2, likewise), text with terminator
//
// Legacy layout (version 0; recognised by the 2 bytes at offset 2 being 0
// while there are notes):
//
//   0       4     count of notes
//   4       4     byte size of the note data
//   8             per note: text, the page's stored path, 4 unused bytes and
//                 an unused string, each string UTF-16 with a terminator
#pragma once

#include "library/engine/UserFileBytes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct StoredNote {
    std::u16string key; // the page title; in a legacy file, the page's stored path
    std::u16string text;
};

struct NotesFile {
    static constexpr uint16_t kCurrentVersion = 1;
    static constexpr uint16_t kLegacyVersion = 0;
    static constexpr size_t kMostNotes = 0xFFFF;

    uint16_t version = kCurrentVersion;
    std::vector<StoredNote> notes; // those before any damage
    bool damaged = false;          // the bytes ended before the stated notes, or ran on

    bool isLegacy() const { return version == kLegacyVersion; }
};

// The notes the bytes hold, as written. An empty file holds no notes.
NotesFile parseNotesFile(std::span<const std::byte> bytes);
// The current layout; past kMostNotes notes, and text past 65534 units,
// are cut off (the lengths could not say more).
Bytes encodeNotesFile(const std::vector<StoredNote>& notes);

} // namespace engine
