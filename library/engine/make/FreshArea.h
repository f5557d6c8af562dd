// A space-managed area as a newly made title file holds it: the word that
// points at the first free block, then the pieces one after the other, each
// at least 8 bytes (shorter data is followed by zeros up to 8). The writers
// that later edit the file in place allocate from and free into this area.
//
//   offset 0   4 bytes  offset of the first free block from the area start,
//                       0 when there is none
//   offset 4   ...      pieces (and, when asked, one free block at the end:
//                       4 bytes size, 4 bytes next offset 0, then zeros)
#pragma once

#include "library/engine/make/ByteWriter.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

class FreshArea {
public:
    static constexpr size_t kMinimumPiece = 8;

    FreshArea() { m_writer.putU32BE(0); }

    // Appends bytes that belong to no piece (the property records of an
    // index, which stand before its first entry).
    void putLoose(std::string_view bytes) { m_writer.putText(bytes); }

    // Appends a piece holding data then zeros up to pieceSize (at least
    // kMinimumPiece); answers its offset from the area start.
    uint64_t addPiece(std::span<const uint8_t> data, size_t pieceSize = 0) {
        uint64_t offset = m_writer.size();
        size_t taken = std::max({data.size(), pieceSize, kMinimumPiece});
        m_writer.putBytes(data);
        m_writer.putZeros(taken - data.size());
        return offset;
    }
    uint64_t addPiece(std::string_view text, size_t pieceSize = 0) {
        auto data = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        return addPiece(data, pieceSize);
    }

    // Grows the area to the next multiple of step and makes the space after
    // the last piece its one free block (so later names fit without moving
    // the rest of the file). A remainder too small for a free block takes one
    // more step.
    void endWithFreeSpace(size_t step) {
        size_t used = m_writer.size();
        size_t total = (used + step - 1) / step * step;
        if (total - used != 0 && total - used < kMinimumPiece)
            total += step;
        if (total == used)
            return;
        m_writer.patchU32BE(0, uint32_t(used));
        m_writer.putU32BE(uint32_t(total - used));
        m_writer.putU32BE(0);
        m_writer.putZeros(total - used - 8);
    }

    size_t size() const { return m_writer.size(); }
    std::vector<uint8_t> take() { return m_writer.take(); }

private:
    ByteWriter m_writer;
};

} // namespace engine
