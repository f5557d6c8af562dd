// Voice notes as WAV files: RIFF "WAVE" with PCM samples, one channel,
// 8-bit (unsigned) or 16-bit (signed, little-endian), at kLowestSampleRate
// to kHighestSampleRate samples a second.
//
// Layout (little-endian): "RIFF", size (4), "WAVE", then chunks, each an id
// (4), a size (4) and that many bytes, plus a pad byte when the size is odd.
// "fmt " (16 bytes at least): format (2, 1 = PCM), channels (2), sample
// rate (4), bytes a second (4), bytes a sample frame (2), bits a sample (2).
// "data": the samples.
//
// Reading is strict about what it plays and tolerant of what it skips:
// - The first "fmt " and the first "data" chunk count; other chunks
//   ("LIST", "fact"...) are skipped; a chunk size is checked against the
//   bytes left and never trusted. The RIFF size is not used (streaming
//   writers leave it 0 or wrong); chunks are read to the end of the bytes.
// - fmt must say PCM, one channel, 8 or 16 bits, a rate in range and a frame
//   size of bits / 8; the bytes-a-second field is not checked.
// - A data chunk that claims more than the file holds refuses the file; its
//   odd last byte of 16-bit samples (half a sample) is left out.
// - Both chunks must be there, in either order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr uint32_t kLowestSampleRate = 1000;
constexpr uint32_t kHighestSampleRate = 192000;

struct WaveFormat {
    uint32_t sampleRate = 8000;
    uint16_t bitsPerSample = 16;

    uint16_t bytesPerSample() const { return bitsPerSample / 8; }
    bool isSupported() const {
        return (bitsPerSample == 8 || bitsPerSample == 16) && sampleRate >= kLowestSampleRate &&
               sampleRate <= kHighestSampleRate;
    }
};

struct WaveContents {
    WaveFormat format;
    std::span<const std::byte> samples; // inside the bytes that were read
};

std::optional<WaveContents> readWave(std::span<const std::byte> bytes);

// The bytes of a WAV file holding the samples; none when the format is not
// supported, the samples are not whole samples, or the file would pass 4 GiB.
std::optional<std::vector<std::byte>> makeWave(const WaveFormat& format,
                                               std::span<const std::byte> samples);

// Writes a WAV file to a device path (a temporary file renamed over it).
bool writeWaveFile(std::u16string_view devicePath, const WaveFormat& format,
                   std::span<const std::byte> samples);

} // namespace platform
