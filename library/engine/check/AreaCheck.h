// Checks of a space-managed area (the heaps inside title files): its first
// word and chain of free blocks, and the pieces that records place in it.
//
//   area offset 0   4 bytes   offset of the first free block, 0 when none
//   free block      4 bytes   its size (at least 8)
//                   4 bytes   offset of the next free block, 0 at the end
//
// A sound chain lies wholly inside the area and ascends without overlap, so
// walking it ends after at most (area size / 8) blocks; the walk stops at
// the first block that breaks this, which is the one diagnostic reported.
#pragma once

#include "library/engine/check/TitleProblem.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

struct FreeBlockSpan {
    uint64_t offset = 0;
    uint64_t size = 0;
};

class AreaCheck {
public:
    // area is the whole area; areaName words the diagnostics ("name area").
    AreaCheck(std::span<const std::byte> area, std::string_view areaName, ProblemSink& sink);

    // Whether offset..offset+length lies in the area after its first word.
    bool holds(uint64_t offset, uint64_t length) const;

    // Reports a used piece that overlaps a free block, under where (the
    // record that owns it); false when it does. Pieces are at least 8 bytes.
    bool checkPiece(uint64_t offset, uint64_t length, const std::string& where,
                    std::string_view pieceName);

private:
    void walkChain();

    std::span<const std::byte> m_area;
    std::string m_areaName;
    ProblemSink* m_sink;
    std::vector<FreeBlockSpan> m_freeBlocks; // ascending, as checked
};

} // namespace engine
