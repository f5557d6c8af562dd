// Voice-note WAV files: written, read back, and broken files refused.

#include "platform/WaveFile.h"
#include "platform/File.h"
#include "support/TempDevice.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;
using testing_support::TempDevice;

namespace {

using Bytes = std::vector<std::byte>;

// Copies text.size() bytes, so embedded NUL bytes are kept.
Bytes bytesOf(std::string_view text) {
    auto* data = reinterpret_cast<const std::byte*>(text.data());
    return Bytes(data, data + text.size());
}

// Little-endian 32-bit encoding: 8000 gives the bytes 0x40, 0x1F, 0, 0.
std::string u32(uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += char(value >> (8 * i));
    return out;
}

// Little-endian 16-bit encoding, low byte first.
std::string u16(uint16_t value) {
    return {char(value & 0xFF), char(value >> 8)};
}

// Builds a chunk from its id, its body size (the pad is not counted) and its body, adding a zero
// byte after an odd body unless pad is false.
std::string chunk(std::string_view id, std::string_view body, bool pad = true) {
    std::string out = std::string(id) + u32(uint32_t(body.size())) + std::string(body);
    if (pad && body.size() % 2)
        out += '\0';
    return out;
}

// Builds the 16-byte PCM fmt body; the bytes-a-second field is rate*frame, so 8000 with frame 2
// gives 16000.
std::string fmtBody(uint16_t format, uint16_t channels, uint32_t rate, uint16_t frame,
                    uint16_t bits) {
    return u16(format) + u16(channels) + u32(rate) + u32(rate * frame) + u16(frame) + u16(bits);
}

// The RIFF size counts "WAVE" plus the chunks, so an empty chunk list gives 4.
std::string riff(std::string_view chunks) {
    return "RIFF" + u32(uint32_t(4 + chunks.size())) + "WAVE" + std::string(chunks);
}

// Format 1, mono, 8000 Hz, a 2-byte frame and 16 bits.
const std::string kMono16 = fmtBody(1, 1, 8000, 2, 16);
// The explicit length of 6 keeps the embedded zero bytes; six bytes make three 16-bit samples.
const std::string kSamples = std::string("\x01\x00\xFF\x7F\x00\x80", 6);

} // namespace

TEST(WaveFile, WrittenFilesReadBack) {
    struct Case {
        WaveFormat format;
        Bytes samples;
    };
    const Case cases[] = {
        {{8000, 8}, bytesOf("\x80\x81\x7F")}, // odd: a pad byte follows
        {{11025, 16}, bytesOf(kSamples)},
        {{44100, 16}, {}},
        {{22050, 8}, Bytes(100000, std::byte{0x80})},
    };
    for (const auto& c : cases) {
        auto file = makeWave(c.format, c.samples);
        ASSERT_TRUE(file);
        // A 44-byte header, then the samples, then one pad byte when their count is odd.
        EXPECT_EQ(file->size(), 44 + c.samples.size() + c.samples.size() % 2);
        auto read = readWave(*file);
        ASSERT_TRUE(read) << c.format.sampleRate;
        EXPECT_EQ(read->format.sampleRate, c.format.sampleRate);
        EXPECT_EQ(read->format.bitsPerSample, c.format.bitsPerSample);
        EXPECT_EQ(Bytes(read->samples.begin(), read->samples.end()), c.samples);
    }
    // The header, byte for byte.
    auto file = makeWave({8000, 16}, bytesOf(kSamples)).value();
    // The file matches a RIFF holding exactly the fmt and data chunks, so makeWave writes no other
    // chunk.
    EXPECT_EQ(file, bytesOf(riff(chunk("fmt ", kMono16) + chunk("data", kSamples))));

    TempDevice device;
    // Writes inside a TempDevice, then reads the stored bytes back and parses them again.
    ASSERT_TRUE(writeWaveFile(u"\\Note1.wav", {16000, 16}, bytesOf(kSamples)));
    auto stored = readWholeFile(u"\\Note1.wav");
    ASSERT_TRUE(stored);
    auto read = readWave(*stored);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->format.sampleRate, 16000u);
}

TEST(WaveFile, MakeRefusesWhatItCannotWrite) {
    // Three bytes are not a whole number of 2-byte samples.
    EXPECT_FALSE(makeWave({8000, 16}, bytesOf("\x01\x02\x03"))); // half a sample
    EXPECT_FALSE(makeWave({8000, 24}, {}));
    EXPECT_FALSE(makeWave({8000, 0}, {}));
    // Rates of 999 and 192001 are refused, while 8000 through 44100 are accepted in the cases
    // above.
    EXPECT_FALSE(makeWave({999, 8}, {}));
    EXPECT_FALSE(makeWave({192001, 8}, {}));
    EXPECT_FALSE(writeWaveFile(u"\\Note.wav", {8000, 12}, {}));
}

TEST(WaveFile, ReadsTolerantlyWhatItCanPlay) {
    struct Case {
        std::string name;
        std::string file;
        size_t sampleBytes;
    };
    // The reader ignores the RIFF size, skips unknown chunks, takes fmt and data in either order,
    // allows extra fmt bytes, drops a trailing half sample (7 bytes become 6), does without the
    // final pad, uses only the first data chunk, does not check bytes a second and ignores
    // trailing bytes.
    const Case cases[] = {
        {"list chunk before fmt",
         riff(chunk("LIST", "INFOabc") + chunk("fmt ", kMono16) + chunk("data", kSamples)), 6},
        {"data before fmt", riff(chunk("data", kSamples) + chunk("fmt ", kMono16)), 6},
        {"fmt with extra bytes", riff(chunk("fmt ", kMono16 + u16(0)) + chunk("data", kSamples)),
         6},
        {"riff size of zero",
         "RIFF" + u32(0) + "WAVE" + chunk("fmt ", kMono16) + chunk("data", kSamples), 6},
        {"riff size too large",
         "RIFF" + u32(0xFFFFFFFF) + "WAVE" + chunk("fmt ", kMono16) + chunk("data", kSamples), 6},
        {"half a sample at the end", riff(chunk("fmt ", kMono16) + chunk("data", kSamples + "x")),
         6},
        {"odd data chunk without its pad byte at the end",
         riff(chunk("fmt ", fmtBody(1, 1, 8000, 1, 8)) + chunk("data", "abc", false)), 3},
        {"second data chunk ignored",
         riff(chunk("fmt ", kMono16) + chunk("data", "ab") + chunk("data", "cdef")), 2},
        {"bytes-a-second field wrong",
         riff(chunk("fmt ", u16(1) + u16(1) + u32(8000) + u32(1) + u16(2) + u16(16)) +
              chunk("data", kSamples)),
         6},
        {"junk after the data", riff(chunk("fmt ", kMono16) + chunk("data", kSamples)) + "junk!",
         6},
    };
    for (const auto& c : cases) {
        auto bytes = bytesOf(c.file);
        auto read = readWave(bytes);
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->samples.size(), c.sampleBytes) << c.name;
        // The samples view lies inside the input buffer, so the samples are not copied out.
        EXPECT_GE(read->samples.data(), bytes.data()) << c.name;
        EXPECT_LE(read->samples.data() + read->samples.size(), bytes.data() + bytes.size());
    }
}

TEST(WaveFile, RefusesBrokenFiles) {
    const std::string data = chunk("data", kSamples);
    struct Case {
        std::string name;
        std::string file;
    };
    // Refused: a cut header or chunk header, wrong RIFF or WAVE ids, a missing fmt or data chunk,
    // fmt under 16 bytes, non-PCM formats, channels other than one, 24 bits, rate 0 or 10 MHz, a
    // frame size not matching mono 16-bit (4 instead of 2), or a chunk claiming bytes past the
    // end.
    const Case cases[] = {
        {"empty", ""},
        {"riff header cut", "RIFF" + u32(4)},
        {"not RIFF", "RIFX" + u32(40) + "WAVE" + chunk("fmt ", kMono16) + data},
        {"not WAVE", riff("").replace(8, 4, "AVI ") + chunk("fmt ", kMono16) + data},
        {"no fmt", riff(data)},
        {"no data", riff(chunk("fmt ", kMono16))},
        {"fmt too short", riff(chunk("fmt ", kMono16.substr(0, 14)) + data)},
        {"not PCM", riff(chunk("fmt ", fmtBody(3, 1, 8000, 4, 32)) + data)},
        {"extensible format", riff(chunk("fmt ", fmtBody(0xFFFE, 1, 8000, 2, 16)) + data)},
        {"stereo", riff(chunk("fmt ", fmtBody(1, 2, 8000, 4, 16)) + data)},
        {"no channels", riff(chunk("fmt ", fmtBody(1, 0, 8000, 2, 16)) + data)},
        {"24 bits", riff(chunk("fmt ", fmtBody(1, 1, 8000, 3, 24)) + data)},
        {"rate 0", riff(chunk("fmt ", fmtBody(1, 1, 0, 2, 16)) + data)},
        {"rate 10 MHz", riff(chunk("fmt ", fmtBody(1, 1, 10000000, 2, 16)) + data)},
        {"frame size wrong", riff(chunk("fmt ", fmtBody(1, 1, 8000, 4, 16)) + data)},
        {"data past the end", riff(chunk("fmt ", kMono16)) + "data" + u32(1000) + kSamples},
        {"data size 0xFFFFFFFF", riff(chunk("fmt ", kMono16)) + "data" + u32(0xFFFFFFFF)},
        {"chunk past the end before fmt",
         riff("LIST" + u32(0x7FFFFFFF) + "x") + chunk("fmt ", kMono16) + data},
        {"chunk header cut", riff(chunk("fmt ", kMono16) + "dat")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(readWave(bytesOf(c.file))) << c.name;
}
