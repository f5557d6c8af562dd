// Byte builders for the contents, topic-title, tag and user-file tests.

#include "engine/ContextFixtures.h"

#include "engine/TitleFixtures.h"

namespace fixtures {

namespace {

// Cuts the text to size, then pads it with NULs to a fixed-width field; a text of exactly size
// bytes keeps no terminator.
std::string zeroPadded(const std::string& text, size_t size) {
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    return field;
}

std::string u16be(uint16_t value) {
    std::string bytes(2, '\0');
    putU16BE(bytes, 0, value);
    return bytes;
}

std::string u32be(uint32_t value) {
    std::string bytes(4, '\0');
    putU32BE(bytes, 0, value);
    return bytes;
}

// A 72-byte header: 4-byte tag, 32-byte title, version, spare-slot count, 28 zero bytes and a
// 32-bit record count.
std::string titlesHeader(uint16_t version, uint16_t spareSlots, uint32_t count) {
    return "K2TL" + zeroPadded("Fixture Title", 32) + u16be(version) + u16be(spareSlots) +
           std::string(28, '\0') + u32be(count);
}

// A 12-byte record: text offset, length, a zero word and the title's position.
std::string titleRecord(uint32_t offset, size_t length, size_t position) {
    return u32be(offset) + u16be(uint16_t(length)) + u32be(0) + u16be(uint16_t(position));
}

} // namespace

std::string buildContents(const std::string& name, const std::vector<ContentsNodeSpec>& nodes) {
    // A 104-byte header whose node count is the 16-bit field at offset 102. It is followed by
    // 16-byte node records, and then the NUL-terminated labels at absolute offsets; with 8 nodes,
    // the first label is at 104 + 128 = 232.
    std::string file = "K2TC" + zeroPadded("Fixture Title", 32) + u16be(2) + u16be(0) +
                       std::string(28, '\0') + zeroPadded(name, 32) + u16be(0) +
                       u16be(uint16_t(nodes.size()));
    uint32_t labelOffset = uint32_t(file.size() + 16 * nodes.size());
    std::string labels;
    for (const auto& node : nodes) {
        file += u32be(labelOffset) + u16be(uint16_t(node.label.size())) + u32be(0) +
                u16be(node.topic) + u16be(node.children) + u16be(node.next);
        labels += node.label + '\0';
        labelOffset += uint32_t(node.label.size() + 1);
    }
    return file + labels;
}

// Offsets count from a text area that starts with a zero word, so the first title is at 4. Each
// title plus NUL is padded to at least 8 bytes, so "Ab" puts the next title at 12. Spare slots add
// 12 zero bytes each between the records and the area.
std::string buildTopicTitles(const std::vector<std::string>& titles, uint16_t spareSlots) {
    std::string file = titlesHeader(2, spareSlots, uint32_t(titles.size()));
    std::string area = u32be(0);
    for (size_t i = 0; i < titles.size(); ++i) {
        file += titleRecord(uint32_t(area.size()), titles[i].size(), i);
        std::string piece = titles[i] + '\0';
        piece.resize(std::max<size_t>(piece.size(), 8), '\0');
        area += piece;
    }
    return file + std::string(12 * size_t(spareSlots), '\0') + area;
}

// Version 1 uses absolute offsets to unpadded texts that follow the records directly.
std::string buildTopicTitlesVersion1(const std::vector<std::string>& titles) {
    std::string file = titlesHeader(1, 0, uint32_t(titles.size()));
    uint32_t textOffset = uint32_t(file.size() + 12 * titles.size());
    std::string texts;
    for (size_t i = 0; i < titles.size(); ++i) {
        file += titleRecord(textOffset, titles[i].size(), i);
        texts += titles[i] + '\0';
        textOffset += uint32_t(titles[i].size() + 1);
    }
    return file + texts;
}

// Big-endian name count and entries after 68 filler bytes. The optional order and display names
// are little-endian; each display name is prefixed by its unit count, which includes the
// terminator.
std::string buildTag(const TagSpec& shape) {
    std::string file = std::string(68, 'H') + u16be(uint16_t(shape.names.size()));
    uint16_t nameOffset = uint16_t(file.size() + 4 * shape.names.size());
    std::string names;
    for (const auto& name : shape.names) {
        file += u16be(nameOffset) + u16be(uint16_t(name.size()));
        names += name + '\0';
        nameOffset += uint16_t(name.size() + 1);
    }
    file += names;
    if (shape.order)
        for (uint16_t tab : *shape.order)
            file += u16le(tab);
    for (const auto& displayName : shape.displayNames)
        file += u16le(uint16_t(displayName.size() + 1)) + wideZ(displayName);
    return file;
}

// Low byte first.
std::string u16le(uint16_t value) {
    return std::string{char(value & 0xFF), char(value >> 8)};
}

std::string u32le(uint32_t value) {
    return u16le(uint16_t(value & 0xFFFF)) + u16le(uint16_t(value >> 16));
}

// The text is written as UTF-16 little-endian and ended by a zero unit.
std::string wideZ(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text)
        bytes += u16le(unit);
    return bytes + u16le(0);
}

} // namespace fixtures
