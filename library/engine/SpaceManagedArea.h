// A space-managed area: a small heap inside a title file (the name and
// content areas of a topic store, the string areas of index and topic-title
// files), so that writers can add and remove pieces in place.
//
// Layout, offsets from the area's start, numbers big-endian:
//
//   | Offset | Size | Meaning                                             |
//   |--------|------|-----------------------------------------------------|
//   | 0      | 4    | offset of the first free block, 0 when none         |
//   | block  | 4    | free block: its size in bytes (at least 8)          |
//   | block+4| 4    | offset of the next free block, 0 at the end         |
//
// Free blocks are chained in ascending order of offset and never overlap.
// Allocated pieces are at least 8 bytes; shorter data is zero-padded to 8.
// Readers never walk the chain: they reach pieces through record offsets.
//
// Invariants kept here: a chain read from the file is trusted only after
// each block is checked to lie inside the area, to be at least 8 bytes and
// to come after the one before it, so a corrupt chain (a loop, an overlap, a
// block past the end) makes allocate and free fail instead of hanging or
// writing outside the area.
#pragma once

#include "platform/File.h"

#include <cstdint>
#include <optional>
#include <span>

namespace engine {

// How an area makes room when no free block fits a piece.
enum class AreaGrowth {
    // The area is the last part of the file: the piece goes at its end and
    // the file grows by the piece.
    AtFileEnd,
    // Bytes after the area are moved up to open whole growth steps; what the
    // piece does not use becomes a free block.
    MoveFollowingBytes,
};

constexpr uint32_t kMinimumPieceSize = 8;
constexpr size_t kFileMoveChunk = 4096;

class SpaceManagedArea {
public:
    // The area [start, end) of file. With AtFileEnd the end is the file's size.
    SpaceManagedArea(platform::File& file, uint64_t start, uint64_t end, AreaGrowth growth,
                     uint32_t growthStep = 0);

    // Writes data (zero-padded to 8 bytes) into the area; answers its offset
    // from the area's start, or none when the area is corrupt or a write fails.
    std::optional<uint32_t> allocate(std::span<const std::byte> data);

    // Returns the piece of length bytes at offset to the free chain, merging
    // it with the free blocks right before and after it. False for a piece
    // outside the area or overlapping a free block.
    bool free(uint32_t offset, uint32_t length);

    uint64_t start() const { return m_start; }
    uint64_t end() const { return m_end; }
    // Bytes inserted after the area by growth (MoveFollowingBytes only).
    uint64_t grownBy() const { return m_grownBy; }

private:
    struct FreeBlock {
        uint32_t offset = 0;
        uint32_t size = 0;
        uint32_t next = 0;
        uint32_t end() const { return offset + size; }
    };

    uint32_t length() const { return static_cast<uint32_t>(m_end - m_start); }
    std::optional<uint32_t> head() const;
    std::optional<FreeBlock> readBlock(uint32_t offset, uint32_t notBefore) const;
    bool writeBlock(const FreeBlock&);
    bool writeLink(std::optional<FreeBlock> from, uint32_t to);
    std::optional<uint32_t> takeFromChain(uint32_t size);
    std::optional<uint32_t> grow(uint32_t size);
    bool writePiece(uint32_t offset, std::span<const std::byte> data, uint32_t size);

    platform::File* m_file = nullptr;
    uint64_t m_start = 0;
    uint64_t m_end = 0;
    AreaGrowth m_growth = AreaGrowth::AtFileEnd;
    uint32_t m_growthStep = 0;
    uint64_t m_grownBy = 0;
};

// Opens a zero-filled gap of length bytes at offset by moving every byte
// after it up, copying from the end of the file in chunks of 4096 bytes.
bool insertFileGap(platform::File& file, uint64_t offset, uint64_t length);

} // namespace engine
