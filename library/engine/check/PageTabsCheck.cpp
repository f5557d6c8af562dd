// Check of a page-tab file (.tag). Layout of the fixed part, big-endian:
//
//   0             68          header, not interpreted
//   68            2           tabCount
//   70            4 x count   name table: name offset 2, name length 2
//   ...                       the names, each followed by a zero byte
//
// The user tail starts after the name that ends last (and its zero byte) and is
// little-endian: the display order (tabCount numbers, an arrangement of the
// tabs), then per tab a length in characters with the terminator and the
// display name in UTF-16. The tail may end before the order or before the
// display names (the tabs then show in file order, under their names).

#include "library/engine/check/TitleCheck.h"

#include "library/engine/ByteReader.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

constexpr uint64_t kNameTableStart = 70;

// Checks the names; answers where the user tail starts, or none when a name
// runs past the file.
std::optional<uint64_t> checkNames(std::span<const std::byte> file, uint64_t tabCount,
                                   ProblemSink& sink) {
    uint64_t tailStart = kNameTableStart + 4 * tabCount;
    bool namesInside = true;
    for (uint64_t i = 0; i < tabCount; ++i) {
        const std::byte* p = file.data() + kNameTableStart + 4 * i;
        const uint64_t offset = loadU16BE(p);
        const uint64_t length = loadU16BE(p + 2);
        if (offset + length + 1 > file.size()) {
            sink.add(TitleCheck::AreaBounds, numbered("tab", i),
                     "name at offset " + std::to_string(offset) + ", length " +
                         std::to_string(length) + ", runs past the end of the file");
            namesInside = false;
        }
        tailStart = std::max(tailStart, offset + length + 1);
    }
    if (!namesInside)
        return std::nullopt;
    return tailStart;
}

void checkTail(std::span<const std::byte> file, uint64_t tailStart, uint64_t tabCount,
               ProblemSink& sink) {
    if (tabCount == 0)
        return;
    ByteReader tail(file.subspan(tailStart));
    std::vector<bool> seen(tabCount, false);
    for (uint64_t p = 0; p < tabCount; ++p) {
        std::optional<uint16_t> tab = tail.readU16LE();
        if (!tab)
            return; // an order cut short is shown in file order
        if (*tab >= tabCount || seen[*tab]) {
            sink.add(TitleCheck::TabTail, "display order",
                     "position " + std::to_string(p) + " names tab " + std::to_string(*tab) +
                         ", so the order is not an arrangement of the " + std::to_string(tabCount) +
                         " tabs");
            return;
        }
        seen[*tab] = true;
    }
    for (uint64_t i = 0; i < tabCount && !tail.atEnd(); ++i) {
        std::optional<uint16_t> units = tail.readU16LE();
        if (!units || !tail.skip(2 * uint64_t(*units))) {
            sink.add(TitleCheck::TabTail, numbered("tab", i),
                     "display name runs past the end of the file");
            return;
        }
    }
}

} // namespace

void checkPageTabsFile(std::span<const std::byte> file, ProblemSink& sink) {
    if (file.size() < kNameTableStart) {
        sink.add(TitleCheck::FixedParts, "",
                 "file of " + std::to_string(file.size()) + " bytes is shorter than its header");
        return;
    }
    const uint64_t tabCount = loadU16BE(file.data() + 68);
    if (kNameTableStart + 4 * tabCount > file.size()) {
        sink.add(TitleCheck::FixedParts, "",
                 "name table of " + std::to_string(tabCount) +
                     " tabs runs past the end of the file (" + std::to_string(file.size()) +
                     " bytes)");
        return;
    }
    if (std::optional<uint64_t> tailStart = checkNames(file, tabCount, sink))
        checkTail(file, *tailStart, tabCount, sink);
}

} // namespace engine
