// Walks the RIFF chunks with an offset that every read checks against the
// bytes left; writes the canonical 44-byte header before the samples.

#include "platform/WaveFile.h"

#include "platform/File.h"

#include <string_view>

namespace platform {

namespace {

// The RIFF header is "RIFF", a 4-byte size and "WAVE"; a chunk header is a 4-byte id and a 4-byte
// size. With the 16-byte fmt body these add up to the 44-byte header: 12 + 2 × 8 + 16.
constexpr size_t kRiffHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kSmallestFormatChunk = 16;
constexpr uint16_t kPcmFormat = 1;

// Little-endian with no bounds check, so callers must have checked that at + 1 is inside the
// bytes. For example, 0x40 0x1F gives 0x1F40 = 8000.
uint32_t loadU16(std::span<const std::byte> bytes, size_t at) {
    return std::to_integer<uint32_t>(bytes[at]) | std::to_integer<uint32_t>(bytes[at + 1]) << 8;
}

// Reads four bytes at at, low half first, and has the same precondition as loadU16.
uint32_t loadU32(std::span<const std::byte> bytes, size_t at) {
    return loadU16(bytes, at) | loadU16(bytes, at + 2) << 16;
}

// Compares exactly four bytes, case-sensitively, with no bounds check, so "fmt " must keep its
// trailing space.
bool hasId(std::span<const std::byte> bytes, size_t at, std::string_view id) {
    for (size_t i = 0; i < 4; ++i) {
        if (std::to_integer<char>(bytes[at + i]) != id[i])
            return false;
    }
    return true;
}

// The format a "fmt " chunk's body describes, when it is one we play.
std::optional<WaveFormat> formatOf(std::span<const std::byte> body) {
    // Sixteen bytes cover every field read below; any longer tail of the body is ignored.
    if (body.size() < kSmallestFormatChunk)
        return std::nullopt;
    uint32_t formatTag = loadU16(body, 0);
    uint32_t channels = loadU16(body, 2);
    // The sample rate is at offset 4 and the bits at 14; the bytes-a-second field at offset 8 is
    // never read.
    WaveFormat format{loadU32(body, 4), static_cast<uint16_t>(loadU16(body, 14))};
    uint32_t frameSize = loadU16(body, 12);
    // For 16-bit mono the frame size must be 2, and for 8-bit it must be 1; any other tag, channel
    // count or rate refuses the format.
    if (formatTag != kPcmFormat || channels != 1 || !format.isSupported() ||
        frameSize != format.bytesPerSample())
        return std::nullopt;
    return format;
}

void appendId(std::vector<std::byte>& out, std::string_view id) {
    for (char c : id)
        out.push_back(static_cast<std::byte>(c));
}

// Writes only the low 16 bits of value, low byte first.
void appendU16(std::vector<std::byte>& out, uint32_t value) {
    out.push_back(static_cast<std::byte>(value));
    out.push_back(static_cast<std::byte>(value >> 8));
}

void appendU32(std::vector<std::byte>& out, uint32_t value) {
    appendU16(out, value & 0xFFFF);
    appendU16(out, value >> 16);
}

} // namespace

std::optional<WaveContents> readWave(std::span<const std::byte> bytes) {
    if (bytes.size() < kRiffHeaderSize || !hasId(bytes, 0, "RIFF") || !hasId(bytes, 8, "WAVE"))
        return std::nullopt;
    std::optional<WaveFormat> format;
    std::optional<std::span<const std::byte>> samples;
    size_t at = kRiffHeaderSize;
    // The walk stops when fewer than 8 bytes remain for a chunk header, or as soon as both chunks
    // are found, so chunks after them are never looked at.
    while (bytes.size() - at >= kChunkHeaderSize && !(format && samples)) {
        uint32_t size = loadU32(bytes, at + 4);
        size_t bodyAt = at + kChunkHeaderSize;
        bool isData = hasId(bytes, at, "data");
        // The size is compared with the bytes left after the header, so bodyAt + size is never
        // computed past the end. A non-data chunk that overruns ends the walk and keeps what was
        // already found.
        if (size > bytes.size() - bodyAt) {
            if (isData)
                return std::nullopt; // samples claimed past the end
            break;
        }
        auto body = bytes.subspan(bodyAt, size);
        // Only the first fmt counts, and a later one is skipped. A first fmt that fails refuses
        // the whole file.
        if (hasId(bytes, at, "fmt ") && !format) {
            format = formatOf(body);
            if (!format)
                return std::nullopt;
        } else if (isData && !samples) {
            samples = body;
        }
        // The pad byte after an odd body may be missing at the very end.
        at = bodyAt + size + (size & 1);
        // When at equals the size, the loop condition ends the walk, because 0 bytes are left.
        if (at > bytes.size())
            break;
    }
    if (!format || !samples)
        return std::nullopt;
    // This rounds down to whole samples. For example, 1001 bytes of 16-bit data keep 1001 / 2 × 2
    // = 1000.
    size_t wholeSamples = samples->size() / format->bytesPerSample() * format->bytesPerSample();
    return WaveContents{*format, samples->first(wholeSamples)};
}

std::optional<std::vector<std::byte>> makeWave(const WaveFormat& format,
                                               std::span<const std::byte> samples) {
    constexpr size_t kHeaderSize = kRiffHeaderSize + 2 * kChunkHeaderSize + kSmallestFormatChunk;
    // Capping the samples at UINT32_MAX − 44 keeps the RIFF size (36 + samples + pad) and the data
    // size inside 32 bits.
    if (!format.isSupported() || samples.size() % format.bytesPerSample() != 0 ||
        samples.size() > UINT32_MAX - kHeaderSize)
        return std::nullopt;
    std::vector<std::byte> out;
    // The extra byte is room for the pad after an odd data body.
    out.reserve(kHeaderSize + samples.size() + 1);
    appendId(out, "RIFF");
    // The RIFF size counts everything after its own 8 bytes. For example, 3 bytes of 8-bit samples
    // give 36 + 3 + 1 = 40.
    appendU32(out, static_cast<uint32_t>(kHeaderSize - kChunkHeaderSize + samples.size() +
                                         (samples.size() & 1)));
    appendId(out, "WAVE");
    appendId(out, "fmt ");
    appendU32(out, kSmallestFormatChunk);
    appendU16(out, kPcmFormat);
    appendU16(out, 1);
    appendU32(out, format.sampleRate);
    // Bytes a second is the rate times the bytes per sample: 8000 × 2 = 16000.
    appendU32(out, format.sampleRate * format.bytesPerSample());
    appendU16(out, format.bytesPerSample());
    appendU16(out, format.bitsPerSample);
    appendId(out, "data");
    // The data size leaves out the pad byte.
    appendU32(out, static_cast<uint32_t>(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    if (samples.size() & 1)
        out.push_back(std::byte{0});
    return out;
}

bool writeWaveFile(std::u16string_view devicePath, const WaveFormat& format,
                   std::span<const std::byte> samples) {
    auto bytes = makeWave(format, samples);
    // Nothing is written when makeWave refuses the format or the samples.
    return bytes && writeFileReplacing(devicePath, *bytes);
}

} // namespace platform
