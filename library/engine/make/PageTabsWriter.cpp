// Page-tab writer. The file it makes:
//
//   offset            size          meaning
//   0                 4             "K2TG"
//   4                 32            title string, zero-padded
//   36                32            zero
//   68                2             tab count T (big-endian)
//   70                4 x T         name table: name offset 2, name length 2
//                                   (big-endian)
//   70 + 4 x T        ...           the names, each followed by a zero byte
//   tail start        2 x T         user tail, little-endian: the display order
//                                   (the file order), then per tab a length 2
//                                   in characters with the terminator and the
//                                   display name in UTF-16 with its terminator
//
// The tail is written only when a display name is given; a file that ends
// after the names shows the tabs in file order under their names.

#include "library/engine/make/PageTabsWriter.h"

#include "library/engine/make/ByteWriter.h"
#include "platform/CodePage.h"

#include <algorithm>

namespace engine {

namespace {

constexpr size_t kHeaderSize = 68;

bool hasDisplayNames(const std::vector<PageTabToWrite>& tabs) {
    return std::any_of(tabs.begin(), tabs.end(),
                       [](const PageTabToWrite& tab) { return !tab.display.empty(); });
}

void putUserTail(ByteWriter& file, const std::vector<PageTabToWrite>& tabs) {
    for (size_t position = 0; position < tabs.size(); ++position)
        file.putU16LE(uint16_t(position));
    for (const PageTabToWrite& tab : tabs) {
        std::u16string display =
            tab.display.empty() ? platform::fromCodePage1252(tab.name) : tab.display;
        file.putU16LE(uint16_t(display.size() + 1));
        for (char16_t unit : display)
            file.putU16LE(unit);
        file.putU16LE(0);
    }
}

} // namespace

size_t PageTabsWriter::fixedPartSize(const std::vector<PageTabToWrite>& tabs) {
    size_t size = kHeaderSize + 2 + 4 * tabs.size();
    for (const PageTabToWrite& tab : tabs)
        size += tab.name.size() + 1;
    return size;
}

std::vector<uint8_t> PageTabsWriter::write(const std::string& titleString,
                                           const std::vector<PageTabToWrite>& tabs) {
    ByteWriter file;
    file.putText("K2TG");
    file.putFixedText(titleString, 32);
    file.putZeros(kHeaderSize - file.size());
    file.putU16BE(uint16_t(tabs.size()));
    size_t nameOffset = kHeaderSize + 2 + 4 * tabs.size();
    for (const PageTabToWrite& tab : tabs) {
        file.putU16BE(uint16_t(nameOffset));
        file.putU16BE(uint16_t(tab.name.size()));
        nameOffset += tab.name.size() + 1;
    }
    for (const PageTabToWrite& tab : tabs) {
        file.putText(tab.name);
        file.putU8(0);
    }
    if (hasDisplayNames(tabs))
        putUserTail(file, tabs);
    return file.take();
}

} // namespace engine
