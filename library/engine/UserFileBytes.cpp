// UTF-16 little-endian text in the reader's own user files.

#include "library/engine/UserFileBytes.h"

namespace engine {

// Each unit goes out low byte first. No terminator is written, so a reader must know the unit
// count, as readWideUnits does.
void appendWideUnits(Bytes& out, std::u16string_view text) {
    for (char16_t unit : text)
        appendU16LE(out, unit);
}

void appendWideString(Bytes& out, std::u16string_view text) {
    appendWideUnits(out, text);
    appendU16LE(out, 0);
}

std::optional<std::u16string> readWideString(ByteReader& reader) {
    size_t start = reader.position();
    std::u16string text;
    // The loop also ends when readU16LE answers none, which is how bytes that run out before a
    // zero unit are caught.
    while (auto unit = reader.readU16LE()) {
        if (*unit == 0)
            return text;
        text.push_back(static_cast<char16_t>(*unit));
    }
    // Rewinds to where the string began, so a failed read consumes nothing.
    reader.seek(start);
    return std::nullopt;
}

std::optional<std::u16string> readWideUnits(ByteReader& reader, size_t unitCount) {
    // Compares against remaining / 2 rather than unitCount * 2, so no product can overflow. For
    // example, 5 bytes left hold 2 units: asking for 3 fails, and the odd byte is left unread.
    // This check also ensures the dereference in the loop below always finds a unit.
    if (unitCount > reader.remaining() / 2)
        return std::nullopt;
    std::u16string text;
    text.reserve(unitCount);
    for (size_t i = 0; i < unitCount; ++i)
        text.push_back(static_cast<char16_t>(*reader.readU16LE()));
    return text;
}

} // namespace engine
