// Small files for the contents, topic-title, tag, notes and user-list tests,
// built as bytes so that a test can damage any field on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fixtures {

struct ContentsNodeSpec {
    std::string label;
    uint16_t topic = 0xFFFF;
    uint16_t children = 0;
    uint16_t next = 0;
};

// A table of contents: header, nodes, then the labels in node order.
std::string buildContents(const std::string& name, const std::vector<ContentsNodeSpec>& nodes);

// A version 2 topic-title file: records, then a string area with no free
// block and each title padded to 8 bytes.
std::string buildTopicTitles(const std::vector<std::string>& titles, uint16_t spareSlots = 512);
// The older layout: text offsets from the start of the file.
std::string buildTopicTitlesVersion1(const std::vector<std::string>& titles);

struct TagSpec {
    std::vector<std::string> names;
    std::optional<std::vector<uint16_t>> order; // no tail without it
    std::vector<std::u16string> displayNames;   // follow the order when given
};

// A tag file; the names follow the name table in tab order.
std::string buildTag(const TagSpec&);

// Little-endian pieces of user files.
std::string u16le(uint16_t value);
std::string u32le(uint32_t value);
// UTF-16LE units and a zero unit.
std::string wideZ(std::u16string_view text);

} // namespace fixtures
