// Reading and writing the two layouts of the notes file.

#include "library/engine/NotesFile.h"

#include <algorithm>

namespace engine {

namespace {

// The stored length is units plus one, so 0xFFFE units store as 0xFFFF, the largest 16-bit value.
constexpr size_t kMostUnits = 0xFFFE; // a stored length counts the terminator too

void appendCountedWide(Bytes& out, std::u16string_view text) {
    // Text of 70000 units is cut to 65534 and stored with length 65535.
    std::u16string_view kept = text.substr(0, std::min(text.size(), kMostUnits));
    appendU16LE(out, static_cast<uint16_t>(kept.size() + 1));
    appendWideString(out, kept);
}

// The stated number of units is read, then the text is cut at its first null; with no null, find
// answers npos and the full text is kept, so 4 units "ab\0\0" give "ab".
std::optional<std::u16string> readCountedWide(ByteReader& reader) {
    auto units = reader.readU16LE();
    auto text = units ? readWideUnits(reader, *units) : std::nullopt;
    if (!text)
        return std::nullopt;
    text->resize(std::min(text->size(), text->find(u'\0')));
    return text;
}

NotesFile parseCurrent(ByteReader& reader, uint16_t count, uint16_t version) {
    NotesFile file;
    file.version = version;
    // Reading stops at the first note whose key or text is incomplete; the notes before it are
    // kept.
    for (uint16_t i = 0; i < count; ++i) {
        auto key = readCountedWide(reader);
        auto text = key ? readCountedWide(reader) : std::nullopt;
        if (!text) {
            file.damaged = true;
            break;
        }
        file.notes.push_back({std::move(*key), std::move(*text)});
    }
    // Bytes after the last note would be lost on the next save.
    file.damaged = file.damaged || !reader.atEnd();
    return file;
}

NotesFile parseLegacy(ByteReader& reader) {
    NotesFile file;
    file.version = NotesFile::kLegacyVersion;
    // The header is read again from the start as 32-bit values; parseNotesFile already read these
    // 4 bytes, so the count read cannot fail.
    reader.seek(0);
    uint32_t count = *reader.readU32LE();
    auto dataSize = reader.readU32LE();
    if (!dataSize) {
        file.damaged = true;
        return file;
    }
    // The note data is limited to the stated size or to the bytes left, whichever is smaller.
    ByteReader data = *reader.subReader(std::min<size_t>(*dataSize, reader.remaining()));
    for (uint32_t i = 0; i < count; ++i) {
        auto text = readWideString(data);
        auto storedPath = text ? readWideString(data) : std::nullopt;
        if (!storedPath || !data.skip(4) || !readWideString(data)) {
            file.damaged = true;
            break;
        }
        // A legacy note's stored path becomes its key; the 4 skipped bytes and the trailing string
        // are read only to get past them.
        file.notes.push_back({std::move(*storedPath), std::move(*text)});
    }
    return file;
}

} // namespace

NotesFile parseNotesFile(std::span<const std::byte> bytes) {
    // An empty file answers the default: current version, no notes, not damaged.
    if (bytes.empty())
        return {};
    ByteReader reader(bytes);
    auto count = reader.readU16LE();
    auto version = count ? reader.readU16LE() : std::nullopt;
    // A file of fewer than 4 bytes answers the current version, no notes, and damaged.
    if (!version)
        return {NotesFile::kCurrentVersion, {}, true};
    // Version 0 means the legacy layout only when the count is above 0; with a count of 0 the
    // current reader runs and reads no notes.
    if (*count > 0 && *version == NotesFile::kLegacyVersion)
        return parseLegacy(reader);
    return parseCurrent(reader, *count, *version);
}

Bytes encodeNotesFile(const std::vector<StoredNote>& notes) {
    // The count is stored in 16 bits, so at most 0xFFFF notes are written and the rest are
    // dropped.
    size_t kept = std::min(notes.size(), NotesFile::kMostNotes);
    Bytes file;
    appendU16LE(file, static_cast<uint16_t>(kept));
    appendU16LE(file, NotesFile::kCurrentVersion);
    for (size_t i = 0; i < kept; ++i) {
        appendCountedWide(file, notes[i].key);
        appendCountedWide(file, notes[i].text);
    }
    return file;
}

} // namespace engine
