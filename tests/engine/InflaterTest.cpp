// Inflating stored files: libdeflate (with its fallback to zlib) yields what
// zlib alone yields on every damaged stream, byte for byte, and says alike
// whether the stream ended whole.

#include "engine/TitleFixtures.h"

#include "library/engine/Inflater.h"
#include "library/engine/make/SyntheticTitle.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::InflateWith;

struct Outcome {
    std::string bytes;
    bool ended = false;
    bool operator==(const Outcome&) const = default;
};

Outcome inflateWith(InflateWith with, const std::string& stream, size_t room) {
    engine::Inflater inflater(with);
    Outcome outcome;
    outcome.ended = inflater.inflate(std::as_bytes(std::span(stream)), outcome.bytes, room);
    return outcome;
}

void expectSameOutcome(const std::string& stream, size_t room) {
    Outcome reference = inflateWith(InflateWith::Zlib, stream, room);
    Outcome fast = inflateWith(InflateWith::Libdeflate, stream, room);
    EXPECT_EQ(fast.ended, reference.ended);
    ASSERT_EQ(fast.bytes.size(), reference.bytes.size());
    EXPECT_TRUE(fast.bytes == reference.bytes);
}

// A realistic page: several blocks of a dynamic code, so damage lands in
// headers, code tables, data and the checksum.
std::string page() {
    auto source = engine::SyntheticTitle::source(3);
    auto bytes = source.files[1].generate();
    return std::string(bytes.begin(), bytes.end());
}

TEST(InflaterTest, SoundStreamsInflateWholeWithEither) {
    const std::string text = page();
    const std::string stream = fixtures::compressed(text);
    for (InflateWith with : {InflateWith::Libdeflate, InflateWith::Zlib}) {
        Outcome outcome = inflateWith(with, stream, text.size());
        EXPECT_TRUE(outcome.ended);
        EXPECT_TRUE(outcome.bytes == text);
    }
    // An empty file's stream, into no room at all.
    const std::string empty = fixtures::compressed("");
    EXPECT_EQ(inflateWith(InflateWith::Libdeflate, empty, 0), (Outcome{"", true}));
}

TEST(InflaterTest, DamagedStreamsYieldTheSameWithEither) {
    const std::string text = page();
    const std::string stream = fixtures::compressed(text);
    ASSERT_GT(text.size(), 2048u);
    struct Case {
        const char* what;
        std::function<std::string()> stream;
        size_t room;
    } cases[] = {
        {"room smaller than the text", [&] { return stream; }, text.size() / 3},
        {"room larger than the text", [&] { return stream; }, text.size() * 2},
        {"no room", [&] { return stream; }, 0},
        {"checksum wrong",
         [&] {
             std::string s = stream;
             s.back() ^= 1;
             return s;
         },
         text.size()},
        {"checksum missing", [&] { return stream.substr(0, stream.size() - 4); }, text.size()},
        {"bytes after the stream", [&] { return stream + "trailing"; }, text.size()},
        {"preset dictionary asked for",
         [&] {
             // FDICT set, and the header check bits made right again.
             std::string s = stream;
             unsigned flags = (uint8_t(s[1]) & 0xC0) | 0x20;
             flags |= (31 - (uint8_t(s[0]) * 256 + flags) % 31) % 31;
             s[1] = char(flags);
             return s;
         },
         text.size()},
        {"not a zlib stream", [] { return std::string("garbage!"); }, 100},
        {"empty stream", [] { return std::string(); }, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectSameOutcome(c.stream(), c.room);
    }
}

// Every byte of the stream damaged in turn, and the stream cut after every
// byte: whatever zlib makes of it, the store's inflater makes the same.
TEST(InflaterTest, EveryDamagedByteAndEveryCutYieldsWhatZlibYields) {
    const std::string text = page();
    const std::string stream = fixtures::compressed(text);
    for (size_t at = 0; at < stream.size(); ++at) {
        SCOPED_TRACE(at);
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::string damaged = stream;
            damaged[at] = char(uint8_t(damaged[at]) ^ flip);
            expectSameOutcome(damaged, text.size());
        }
        expectSameOutcome(stream.substr(0, at), text.size());
    }
}

} // namespace
