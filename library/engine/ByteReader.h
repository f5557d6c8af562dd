// Bounded reads of title file bytes. Every number in a title file is read
// through these helpers: a ByteReader walks a byte span with a cursor, a
// FileRegion reads exact byte ranges of an open file, and the load/store
// helpers put big- and little-endian numbers together byte by byte. A read
// that would pass the end of its bytes answers none; nothing casts a struct
// over file bytes.
#pragma once

#include "platform/File.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline uint16_t loadU16BE(const std::byte* p) {
    return static_cast<uint16_t>((std::to_integer<uint16_t>(p[0]) << 8) |
                                 std::to_integer<uint16_t>(p[1]));
}

inline uint32_t loadU32BE(const std::byte* p) {
    return (std::to_integer<uint32_t>(p[0]) << 24) | (std::to_integer<uint32_t>(p[1]) << 16) |
           (std::to_integer<uint32_t>(p[2]) << 8) | std::to_integer<uint32_t>(p[3]);
}

inline uint16_t loadU16LE(const std::byte* p) {
    return static_cast<uint16_t>(std::to_integer<uint16_t>(p[0]) |
                                 (std::to_integer<uint16_t>(p[1]) << 8));
}

inline uint32_t loadU32LE(const std::byte* p) {
    return std::to_integer<uint32_t>(p[0]) | (std::to_integer<uint32_t>(p[1]) << 8) |
           (std::to_integer<uint32_t>(p[2]) << 16) | (std::to_integer<uint32_t>(p[3]) << 24);
}

inline void storeU16BE(std::byte* p, uint16_t value) {
    p[0] = static_cast<std::byte>(value >> 8);
    p[1] = static_cast<std::byte>(value);
}

inline void storeU32BE(std::byte* p, uint32_t value) {
    p[0] = static_cast<std::byte>(value >> 24);
    p[1] = static_cast<std::byte>(value >> 16);
    p[2] = static_cast<std::byte>(value >> 8);
    p[3] = static_cast<std::byte>(value);
}

inline void storeU16LE(std::byte* p, uint16_t value) {
    p[0] = static_cast<std::byte>(value);
    p[1] = static_cast<std::byte>(value >> 8);
}

inline void storeU32LE(std::byte* p, uint32_t value) {
    p[0] = static_cast<std::byte>(value);
    p[1] = static_cast<std::byte>(value >> 8);
    p[2] = static_cast<std::byte>(value >> 16);
    p[3] = static_cast<std::byte>(value >> 24);
}

inline void appendU16BE(std::vector<std::byte>& out, uint16_t value) {
    out.resize(out.size() + 2);
    storeU16BE(out.data() + out.size() - 2, value);
}

inline void appendU32BE(std::vector<std::byte>& out, uint32_t value) {
    out.resize(out.size() + 4);
    storeU32BE(out.data() + out.size() - 4, value);
}

inline void appendU16LE(std::vector<std::byte>& out, uint16_t value) {
    out.resize(out.size() + 2);
    storeU16LE(out.data() + out.size() - 2, value);
}

inline void appendU32LE(std::vector<std::byte>& out, uint32_t value) {
    out.resize(out.size() + 4);
    storeU32LE(out.data() + out.size() - 4, value);
}

// Text bytes (8-bit, as stored) appended as they are.
inline void appendText(std::vector<std::byte>& out, std::string_view text) {
    for (char c : text)
        out.push_back(static_cast<std::byte>(c));
}

// A cursor over a byte span. Reads advance the cursor only when they succeed.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::byte> bytes) : m_bytes(bytes) {}

    size_t size() const { return m_bytes.size(); }
    size_t position() const { return m_position; }
    size_t remaining() const { return m_bytes.size() - m_position; }
    bool atEnd() const { return m_position == m_bytes.size(); }

    bool seek(size_t position) {
        if (position > m_bytes.size())
            return false;
        m_position = position;
        return true;
    }

    bool skip(size_t count) {
        if (count > remaining())
            return false;
        m_position += count;
        return true;
    }

    std::optional<std::span<const std::byte>> readBytes(size_t count) {
        if (count > remaining())
            return std::nullopt;
        auto bytes = m_bytes.subspan(m_position, count);
        m_position += count;
        return bytes;
    }

    std::optional<uint8_t> readU8() {
        auto bytes = readBytes(1);
        if (!bytes)
            return std::nullopt;
        return std::to_integer<uint8_t>((*bytes)[0]);
    }

    std::optional<uint16_t> readU16BE() { return readNumber<uint16_t>(loadU16BE); }
    std::optional<uint32_t> readU32BE() { return readNumber<uint32_t>(loadU32BE); }
    std::optional<uint16_t> readU16LE() { return readNumber<uint16_t>(loadU16LE); }
    std::optional<uint32_t> readU32LE() { return readNumber<uint32_t>(loadU32LE); }

    // A fixed-size text field: its bytes up to the first zero byte.
    std::optional<std::string> readZeroPaddedText(size_t fieldSize) {
        auto bytes = readBytes(fieldSize);
        if (!bytes)
            return std::nullopt;
        std::string text;
        for (std::byte b : *bytes) {
            if (b == std::byte{0})
                break;
            text.push_back(static_cast<char>(b));
        }
        return text;
    }

    // A reader over count bytes from the cursor; the cursor moves past them.
    std::optional<ByteReader> subReader(size_t count) {
        auto bytes = readBytes(count);
        if (!bytes)
            return std::nullopt;
        return ByteReader(*bytes);
    }

private:
    template <typename T> std::optional<T> readNumber(T (*load)(const std::byte*)) {
        auto bytes = readBytes(sizeof(T));
        if (!bytes)
            return std::nullopt;
        return load(bytes->data());
    }

    std::span<const std::byte> m_bytes;
    size_t m_position = 0;
};

// Exact reads of an open file, checked against the file's size taken when
// the region was made. A range that is not wholly inside the file answers
// none (or false) and reads nothing.
class FileRegion {
public:
    explicit FileRegion(const platform::File& file) : m_file(&file), m_fileSize(file.size()) {}
    // With the file's size already known (readers that keep it between reads).
    FileRegion(const platform::File& file, uint64_t fileSize)
        : m_file(&file), m_fileSize(fileSize) {}

    uint64_t fileSize() const { return m_fileSize; }

    bool contains(uint64_t offset, uint64_t count) const {
        return offset <= m_fileSize && count <= m_fileSize - offset;
    }

    bool readInto(uint64_t offset, std::span<std::byte> into) const {
        if (!contains(offset, into.size()))
            return false;
        return m_file->readAt(offset, into) == into.size();
    }

    std::optional<std::vector<std::byte>> read(uint64_t offset, uint64_t count) const {
        if (!contains(offset, count))
            return std::nullopt;
        std::vector<std::byte> bytes(static_cast<size_t>(count));
        if (m_file->readAt(offset, bytes) != bytes.size())
            return std::nullopt;
        return bytes;
    }

    std::optional<uint16_t> readU16BE(uint64_t offset) const {
        std::byte bytes[2];
        if (!readInto(offset, bytes))
            return std::nullopt;
        return loadU16BE(bytes);
    }

    std::optional<uint32_t> readU32BE(uint64_t offset) const {
        std::byte bytes[4];
        if (!readInto(offset, bytes))
            return std::nullopt;
        return loadU32BE(bytes);
    }

    std::optional<uint32_t> readU32LE(uint64_t offset) const {
        std::byte bytes[4];
        if (!readInto(offset, bytes))
            return std::nullopt;
        return loadU32LE(bytes);
    }

private:
    const platform::File* m_file = nullptr;
    uint64_t m_fileSize = 0;
};

// Writes of big-endian numbers at a file offset; false when not all bytes went.
inline bool writeU16BE(platform::File& file, uint64_t offset, uint16_t value) {
    std::byte bytes[2];
    storeU16BE(bytes, value);
    return file.writeAt(offset, bytes) == sizeof bytes;
}

inline bool writeU32BE(platform::File& file, uint64_t offset, uint32_t value) {
    std::byte bytes[4];
    storeU32BE(bytes, value);
    return file.writeAt(offset, bytes) == sizeof bytes;
}

inline bool writeBytes(platform::File& file, uint64_t offset, std::span<const std::byte> bytes) {
    return file.writeAt(offset, bytes) == bytes.size();
}

} // namespace engine
