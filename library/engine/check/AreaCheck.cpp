// Checks of a space-managed area: the free chain and the pieces in use.

#include "library/engine/check/AreaCheck.h"

#include "library/engine/ByteReader.h"

#include <algorithm>

namespace engine {

namespace {

// The area's first word holds the offset of the first free block, so no block or piece may start
// inside it.
constexpr uint64_t kHeadSize = 4;
// A free block needs room for its size word and its next-block word.
constexpr uint64_t kSmallestBlock = 8;

std::string offsetText(uint64_t offset) {
    return std::to_string(offset);
}

} // namespace

// The chain is walked once here, so that each checkPiece call only searches the recorded blocks.
AreaCheck::AreaCheck(std::span<const std::byte> area, std::string_view areaName, ProblemSink& sink)
    : m_area(area), m_areaName(areaName), m_sink(&sink) {
    walkChain();
}

bool AreaCheck::holds(uint64_t offset, uint64_t length) const {
    // offset is checked against the size before the subtraction, so no sum can overflow. For
    // example, in a 100-byte area, offset 96 holds length 4 but not 5, and offsets 0 to 3 never
    // hold.
    return offset >= kHeadSize && offset <= m_area.size() && length <= m_area.size() - offset;
}

void AreaCheck::walkChain() {
    if (m_area.size() < kHeadSize) {
        m_sink->add(TitleCheck::FreeChains, m_areaName,
                    std::to_string(m_area.size()) + " bytes are too few for its free-block word");
        return;
    }
    uint64_t next = loadU32BE(m_area.data());
    // previousEnd starts after the head word, so the first block cannot lie inside it.
    uint64_t previousEnd = kHeadSize;
    while (next != 0) {
        const std::string where = m_areaName + " free block at " + offsetText(next);
        // This one test catches blocks that go backwards, overlap or loop. Since every accepted
        // block is at least 8 bytes, previousEnd only grows, which is what bounds the walk.
        if (next < previousEnd) {
            m_sink->add(TitleCheck::FreeChains, where,
                        "does not follow the previous block, which ends at " +
                            offsetText(previousEnd));
            return;
        }
        // Written as a subtraction so nothing overflows. For example, in a 100-byte area a block
        // at 95 has only 5 bytes left, too few for its two words.
        if (next > m_area.size() || m_area.size() - next < kSmallestBlock) {
            m_sink->add(TitleCheck::FreeChains, where,
                        "lies outside the area of " + std::to_string(m_area.size()) + " bytes");
            return;
        }
        uint64_t size = loadU32BE(m_area.data() + next);
        if (size < kSmallestBlock) {
            m_sink->add(TitleCheck::FreeChains, where,
                        "has size " + std::to_string(size) + ", below 8 bytes");
            return;
        }
        if (size > m_area.size() - next) {
            m_sink->add(TitleCheck::FreeChains, where,
                        "of " + std::to_string(size) + " bytes runs past the area of " +
                            std::to_string(m_area.size()) + " bytes");
            return;
        }
        // Only blocks that passed every test are recorded, so the list stays ascending and free of
        // overlap, which the upper_bound in checkPiece needs.
        m_freeBlocks.push_back({next, size});
        previousEnd = next + size;
        // The next-block offset is the block's second word.
        next = loadU32BE(m_area.data() + next + 4);
    }
}

bool AreaCheck::checkPiece(uint64_t offset, uint64_t length, const std::string& where,
                           std::string_view pieceName) {
    // A piece covers at least 8 bytes of the heap. For example, a piece at 40 of length 3 counts
    // as 40 to 48.
    uint64_t end = offset + std::max(length, kSmallestBlock);
    // The first free block that ends after the piece begins.
    auto block = std::upper_bound(
        m_freeBlocks.begin(), m_freeBlocks.end(), offset,
        [](uint64_t at, const FreeBlockSpan& free) { return at < free.offset + free.size; });
    // The blocks ascend without overlap, so only this first block ending after offset can overlap,
    // and it does when it starts before end. For example, a free block at 44 of size 8 ends at 52,
    // which is after 40, and starts before 48, so it overlaps and is reported.
    if (block == m_freeBlocks.end() || block->offset >= end)
        return true;
    m_sink->add(TitleCheck::FreeChains, where,
                std::string(pieceName) + " at offset " + offsetText(offset) +
                    " overlaps the free block at " + offsetText(block->offset) + " of the " +
                    m_areaName);
    return false;
}

} // namespace engine
