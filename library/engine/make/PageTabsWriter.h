// Writes a new page-tab file (.tag): the tab names, and when display names
// are given, the user tail with the file order and those display names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct PageTabToWrite {
    std::string name;       // 8-bit name
    std::u16string display; // display name; empty to show the name itself
};

class PageTabsWriter {
public:
    // Largest size of the fixed part: name offsets are 16-bit.
    static constexpr size_t kFixedPartLimit = 0xFFFF;

    static std::vector<uint8_t> write(const std::string& titleString,
                                      const std::vector<PageTabToWrite>& tabs);

    // Bytes of the fixed part (header, name table and names).
    static size_t fixedPartSize(const std::vector<PageTabToWrite>& tabs);
};

} // namespace engine
