// The in-file heap of title files: allocation from the free chain, freeing
// with merging of neighbours, and growth by moving the rest of the file.

#include "library/engine/SpaceManagedArea.h"

#include "library/engine/ByteReader.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace engine {

namespace {

// Lengths below 8 are padded to the minimum piece of 8; the cast relies on callers passing a
// length that fits 32 bits (allocate checks this at 407).
uint32_t pieceSize(uint64_t length) {
    return static_cast<uint32_t>(std::max<uint64_t>(length, kMinimumPieceSize));
}

bool writeZeros(platform::File& file, uint64_t offset, uint64_t length) {
    // The zero buffer holds at most 4096 bytes and is reused for each chunk; a zero length writes
    // nothing and succeeds.
    std::vector<std::byte> zeros(static_cast<size_t>(std::min<uint64_t>(length, kFileMoveChunk)));
    while (length > 0) {
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(length, zeros.size()));
        if (!writeBytes(file, offset, std::span(zeros).first(chunk)))
            return false;
        offset += chunk;
        length -= chunk;
    }
    return true;
}

} // namespace

bool insertFileGap(platform::File& file, uint64_t offset, uint64_t length) {
    uint64_t fileSize = file.size();
    if (offset > fileSize)
        return false;
    // Chunks are moved from the end of the file downwards, so every write lands at or above bytes
    // that have already been read and no unread byte is overwritten.
    std::vector<std::byte> chunk(kFileMoveChunk);
    uint64_t remaining = fileSize - offset;
    while (remaining > 0) {
        size_t count = static_cast<size_t>(std::min<uint64_t>(remaining, chunk.size()));
        // For a 10000-byte file and offset 1000, the chunks start at 5904 and 1808 with 4096 bytes
        // each, then at 1000 with 808 bytes.
        uint64_t from = offset + remaining - count;
        auto piece = std::span(chunk).first(count);
        if (file.readAt(from, piece) != count || !writeBytes(file, from + length, piece))
            return false;
        remaining -= count;
    }
    // The old bytes at [offset, offset + length) still hold copies after the move, so they are
    // zeroed here.
    return writeZeros(file, offset, length);
}

SpaceManagedArea::SpaceManagedArea(platform::File& file, uint64_t start, uint64_t end,
                                   AreaGrowth growth, uint32_t growthStep)
    : m_file(&file), m_start(start), m_end(growth == AreaGrowth::AtFileEnd ? file.size() : end),
      m_growth(growth), m_growthStep(growthStep) {
    // A start past the end is clamped to an empty area, so length() cannot wrap around.
    if (m_end < m_start)
        m_end = m_start;
}

std::optional<uint32_t> SpaceManagedArea::head() const {
    // Offsets in the chain are 32-bit, so an area too long for them is treated as unreadable.
    if (m_end - m_start > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return FileRegion(*m_file).readU32BE(m_start);
}

std::optional<SpaceManagedArea::FreeBlock> SpaceManagedArea::readBlock(uint32_t offset,
                                                                       uint32_t notBefore) const {
    uint64_t areaLength = length();
    // Offsets below 4 would overlap the head. notBefore is the end of the block before, so a chain
    // that loops back or overlaps fails here instead of walking forever.
    if (offset < notBefore || offset < 4 || uint64_t(offset) + kMinimumPieceSize > areaLength)
        return std::nullopt;
    std::byte bytes[8];
    if (!FileRegion(*m_file).readInto(m_start + offset, bytes))
        return std::nullopt;
    FreeBlock block{offset, loadU32BE(bytes), loadU32BE(bytes + 4)};
    if (block.size < kMinimumPieceSize || uint64_t(offset) + block.size > areaLength)
        return std::nullopt;
    return block;
}

bool SpaceManagedArea::writeBlock(const FreeBlock& block) {
    std::byte bytes[8];
    storeU32BE(bytes, block.size);
    storeU32BE(bytes + 4, block.next);
    return writeBytes(*m_file, m_start + block.offset, bytes);
}

bool SpaceManagedArea::writeLink(std::optional<FreeBlock> from, uint32_t to) {
    uint64_t linkAt = from ? m_start + from->offset + 4 : m_start;
    return writeU32BE(*m_file, linkAt, to);
}

std::optional<uint32_t> SpaceManagedArea::takeFromChain(uint32_t size) {
    auto next = head();
    if (!next)
        return std::nullopt;
    std::optional<FreeBlock> previous;
    uint32_t notBefore = 4;
    // First fit. An equal block is unlinked whole. A block larger by at least 8 gives up its tail
    // end, so only its size changes and no link is rewritten. A block larger by only 1 to 7 bytes
    // is skipped, because the rest could not be a free block.
    while (*next != 0) {
        auto block = readBlock(*next, notBefore);
        if (!block)
            return std::nullopt;
        if (block->size == size) {
            if (!writeLink(previous, block->next))
                return std::nullopt;
            return block->offset;
        }
        if (block->size >= uint64_t(size) + kMinimumPieceSize) {
            block->size -= size;
            if (!writeBlock(*block))
                return std::nullopt;
            // For a free block at 100 with size 40 and a request of 16, the block shrinks to 24
            // and the piece starts at 124.
            return block->end();
        }
        notBefore = block->end();
        previous = block;
        next = block->next;
    }
    return 0; // no block fits: 0 is never a piece offset (the head lives there)
}

std::optional<uint32_t> SpaceManagedArea::grow(uint32_t size) {
    uint64_t oldLength = length();
    uint64_t growth = size;
    if (m_growth == AreaGrowth::MoveFollowingBytes && m_growthStep > 0) {
        // Whole steps, as many as the piece needs; a remainder too small to be
        // a free block takes one step more.
        growth = (uint64_t(size) + m_growthStep - 1) / m_growthStep * m_growthStep;
        if (growth - size > 0 && growth - size < kMinimumPieceSize)
            growth += m_growthStep;
        // With AtFileEnd nothing is inserted: growth is just the piece size, and the piece is
        // placed at the old end.
        if (!insertFileGap(*m_file, m_end, growth))
            return std::nullopt;
        m_grownBy += growth;
    }
    // The new length must stay addressable by 32-bit piece offsets.
    if (oldLength + growth > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    m_end += growth;
    auto piece = static_cast<uint32_t>(oldLength);
    // Growth beyond the piece goes through free, which also merges it with a free block that ended
    // at the old end.
    if (growth > size && !free(piece + size, static_cast<uint32_t>(growth - size)))
        return std::nullopt;
    return piece;
}

bool SpaceManagedArea::writePiece(uint32_t offset, std::span<const std::byte> data, uint32_t size) {
    if (!writeBytes(*m_file, m_start + offset, data))
        return false;
    // size is never below data.size(), because pieceSize rounds up, so the padding length does not
    // underflow.
    return writeZeros(*m_file, m_start + offset + data.size(), size - data.size());
}

std::optional<uint32_t> SpaceManagedArea::allocate(std::span<const std::byte> data) {
    // Keeps the padded size within 32 bits.
    if (data.size() > std::numeric_limits<uint32_t>::max() - kMinimumPieceSize)
        return std::nullopt;
    uint32_t size = pieceSize(data.size());
    auto piece = takeFromChain(size);
    if (!piece)
        return std::nullopt;
    // 0 means no free block fits, so the area grows; none means a corrupt chain or a failed write,
    // and allocation stops.
    if (*piece == 0)
        piece = grow(size);
    if (!piece || !writePiece(*piece, data, size))
        return std::nullopt;
    return piece;
}

bool SpaceManagedArea::free(uint32_t offset, uint32_t pieceLength) {
    uint32_t size = pieceSize(pieceLength);
    if (offset < 4 || uint64_t(offset) + size > length())
        return false;
    auto next = head();
    if (!next)
        return false;
    std::optional<FreeBlock> previous;
    std::optional<FreeBlock> following;
    uint32_t notBefore = 4;
    // The walk stops at the first block past offset (following); previous is the last block at or
    // before it.
    while (*next != 0) {
        auto block = readBlock(*next, notBefore);
        if (!block)
            return false;
        if (block->offset > offset) {
            following = block;
            break;
        }
        notBefore = block->end();
        previous = block;
        next = block->next;
    }
    // A previous block reaching past offset means the piece overlaps free space.
    if (previous && previous->end() > offset)
        return false; // the piece lies inside a free block: already free
    if (following && uint64_t(offset) + size > following->offset)
        return false;

    // The merged block takes over the following block's link, unless it absorbs that block below.
    FreeBlock merged{offset, size, following ? following->offset : 0};
    bool joinsPrevious = previous && previous->end() == offset;
    if (joinsPrevious) {
        merged.offset = previous->offset;
        merged.size += previous->size;
    }
    if (following && merged.end() == following->offset) {
        merged.size += following->size;
        merged.next = following->next;
    }
    if (!writeBlock(merged))
        return false;
    // A block merged into previous keeps previous's offset, so the link into it stays valid.
    // Otherwise the head or previous is pointed at the new block. For previous at 100 with size
    // 16, a piece at 116 with size 8 and following at 124 with size 8, the result is one block at
    // 100 with size 32.
    return joinsPrevious || writeLink(previous, merged.offset);
}

} // namespace engine
