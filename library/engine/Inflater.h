// Inflates the zlib stream of a stored file whose size is known.
//
// zlib's one-call uncompress is the reference: it yields every byte that
// inflated before a damage, up to the room given, and tells whether the
// stream ended whole with its checksum. libdeflate's whole-buffer inflation
// is about 2.5 times as fast on pages of a few KB (BENCHMARKS.md) but
// answers nothing on a damaged stream, so the stream goes to libdeflate
// first and, when libdeflate refuses it (bad data, a wrong checksum, more
// bytes than the room), to zlib: what a damaged stream yields does not
// depend on which one ran.
//
// libdeflate accepts a few things zlib refuses that no encoder writes (a
// dynamic block declaring more than 286 length or 30 distance codes); a
// stream built on them, with a checksum that matches, inflates whole here
// where zlib would stop at that block.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

struct libdeflate_decompressor;

namespace engine {

enum class InflateWith {
    Libdeflate, // libdeflate, and zlib for what libdeflate refuses
    Zlib,       // zlib alone, the reference
};

class Inflater {
public:
    explicit Inflater(InflateWith with = InflateWith::Libdeflate) : m_with(with) {}

    // Inflates stream into out, which ends up holding what inflated, at most
    // room bytes. True when the stream ended whole, checksum included.
    bool inflate(std::span<const std::byte> stream, std::string& out, size_t room);

private:
    struct DecompressorFree {
        void operator()(libdeflate_decompressor*) const;
    };

    bool inflateWithLibdeflate(std::span<const std::byte> stream, std::string& out);
    static bool inflateWithZlib(std::span<const std::byte> stream, std::string& out);

    InflateWith m_with;
    // Made on first use and kept: its tables are reused from call to call.
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> m_decompressor;
};

} // namespace engine
