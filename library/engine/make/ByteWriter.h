// A growing byte buffer for writing title files: explicit big-endian numbers
// for content files, little-endian for the user tail of the tag file, and
// patching of numbers that become known only after later parts are laid out.
#pragma once

#include <cassert>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

class ByteWriter {
public:
    size_t size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    std::vector<uint8_t> take() { return std::move(m_bytes); }
    void reserve(size_t size) { m_bytes.reserve(size); }

    void putU8(uint8_t value) { m_bytes.push_back(value); }
    void putU16BE(uint16_t value) {
        putU8(uint8_t(value >> 8));
        putU8(uint8_t(value));
    }
    void putU32BE(uint32_t value) {
        putU16BE(uint16_t(value >> 16));
        putU16BE(uint16_t(value));
    }
    void putU16LE(uint16_t value) {
        putU8(uint8_t(value));
        putU8(uint8_t(value >> 8));
    }
    void putU32LE(uint32_t value) {
        putU16LE(uint16_t(value));
        putU16LE(uint16_t(value >> 16));
    }
    void putBytes(std::span<const uint8_t> bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }
    void putText(std::string_view text) { m_bytes.insert(m_bytes.end(), text.begin(), text.end()); }
    void putZeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    // text in a fixed field of width bytes, cut to the width, zero-padded.
    void putFixedText(std::string_view text, size_t width) {
        std::string_view kept = text.substr(0, width);
        putText(kept);
        putZeros(width - kept.size());
    }

    void patchU16BE(size_t offset, uint16_t value) {
        assert(offset + 2 <= m_bytes.size());
        m_bytes[offset] = uint8_t(value >> 8);
        m_bytes[offset + 1] = uint8_t(value);
    }
    void patchU32BE(size_t offset, uint32_t value) {
        patchU16BE(offset, uint16_t(value >> 16));
        patchU16BE(offset + 2, uint16_t(value));
    }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace engine
