// The in-file heap: allocation from the free chain, freeing with merging,
// growth by moving the rest of the file, and damaged chains.

#include "engine/TitleFixtures.h"
#include "support/TempDevice.h"

#include "library/engine/SpaceManagedArea.h"

#include <gtest/gtest.h>

namespace {

using engine::AreaGrowth;
using engine::SpaceManagedArea;

using Chain = std::vector<std::pair<uint32_t, uint32_t>>; // (offset, size) of free blocks

// Tests an allocator that keeps a free chain inside a region of an open file. The region's first
// four bytes hold the offset of the first free block, and each free block holds its size and then
// the next block's offset, all big-endian, counted from the region's start, with 0 ending the
// chain. fileWithArea writes such a region between marker bytes and readChain walks it back, so
// each case compares the chain and the file's bytes after one allocate or free. When nothing fits,
// the region grows either by moving the bytes after it back by whole steps or by extending the
// file's end. Damaged chains must make both calls fail without changing the file.
constexpr uint64_t kAreaStart = 16;

// A file of 16 marker bytes, then an area of areaSize bytes holding chain,
// then a tail of marker bytes.
std::string fileWithArea(uint32_t areaSize, const Chain& chain, const std::string& tail) {
    std::string area(areaSize, '\xAA');
    // An empty chain gets a head of 0, which readChain reads as no blocks.
    fixtures::putU32BE(area, 0, chain.empty() ? 0 : chain.front().first);
    for (size_t i = 0; i < chain.size(); ++i) {
        fixtures::putU32BE(area, chain[i].first, chain[i].second);
        fixtures::putU32BE(area, chain[i].first + 4, i + 1 < chain.size() ? chain[i + 1].first : 0);
    }
    return std::string(kAreaStart, 'H') + area + tail;
}

Chain readChain(const std::string& file, uint64_t start) {
    Chain chain;
    // At most 100 blocks are read, so a chain that loops still ends the walk.
    for (uint32_t next = fixtures::getU32BE(file, start); next != 0 && chain.size() < 100;) {
        chain.emplace_back(next, fixtures::getU32BE(file, start + next));
        next = fixtures::getU32BE(file, start + next + 4);
    }
    return chain;
}

class SpaceManagedAreaTest : public ::testing::Test {
protected:
    platform::File open(const std::string& bytes) {
        device.writeFile("area.bin", bytes);
        // Each case writes the file anew under the same name and opens it through the device path,
        // while contents reads it back through the host side.
        return *platform::File::open(u"\\area.bin", platform::FileAccess::ReadWrite);
    }
    std::string contents() const { return device.readFile("area.bin"); }

    testing_support::TempDevice device;
};

// A block is used when it fits the piece exactly or leaves at least 8 bytes behind, and the piece
// is cut from the block's end so the block keeps its place in the chain. In the larger-block case,
// 3 bytes are padded to 8 and taken from 8 + 32 − 8 = 32, leaving (8, 24). In the passed-over
// case, 8 bytes from the 12-byte block would leave 4, so the 24-byte block at 40 gives 56.
TEST_F(SpaceManagedAreaTest, AllocatesFromTheChain) {
    const std::string tail = "TAILBYTES";
    struct Case {
        const char* what;
        Chain before;
        std::string data;
        std::optional<uint32_t> piece;
        Chain after;
    } cases[] = {
        {"exact fit is unlinked", {{8, 16}, {40, 24}}, std::string(16, 'd'), 8, {{40, 24}}},
        {"exact fit in the middle",
         {{8, 16}, {40, 24}, {80, 8}},
         std::string(24, 'd'),
         40,
         {{8, 16}, {80, 8}}},
        {"larger block is cut from its end", {{8, 32}}, "abc", 32, {{8, 24}}},
        {"a block 1-7 bytes too big is passed over",
         {{8, 12}, {40, 24}},
         std::string(8, 'd'),
         56,
         {{8, 12}, {40, 16}}},
        {"short data takes 8 bytes", {{8, 8}}, "x", 8, Chain{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = open(fileWithArea(128, c.before, tail));
        // A 128-byte region from offset 16 that grows in steps of 64 by moving whatever follows
        // it.
        SpaceManagedArea area(file, kAreaStart, kAreaStart + 128, AreaGrowth::MoveFollowingBytes,
                              64);
        EXPECT_EQ(area.allocate(std::as_bytes(std::span(c.data))), c.piece);
        std::string bytes = contents();
        EXPECT_EQ(readChain(bytes, kAreaStart), c.after);
        // A piece under 8 bytes is padded with zero bytes to 8, and the stored piece is compared
        // against that padded form.
        std::string padded =
            c.data + std::string(std::max<size_t>(8, c.data.size()) - c.data.size(), '\0');
        EXPECT_EQ(bytes.substr(kAreaStart + *c.piece, padded.size()), padded);
        // The bytes after the region stay untouched, and nothing grows when a block fits.
        EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
        EXPECT_EQ(area.grownBy(), 0u);
    }
}

// Only an 8-byte block is free, so each piece goes at the old end, 128. For 40 bytes, one step
// gives 128 to 192 and leaves (168, 24). For 150 bytes, three steps end the region at 320 and
// leave 320 − 278 = 42. For 60 bytes, one step would leave 4, which is below 8, so two steps leave
// (188, 68).
TEST_F(SpaceManagedAreaTest, GrowsByWholeStepsMovingTheRestOfTheFile) {
    // A tail longer than one copy chunk, so the move copies several chunks.
    std::string tail(10000, '\0');
    // Letters cycling through the alphabet make a tail copied to the wrong place, or with chunks
    // out of order, differ from the expected bytes.
    for (size_t i = 0; i < tail.size(); ++i)
        tail[i] = char('a' + i % 26);
    struct Case {
        const char* what;
        size_t dataSize;
        uint64_t growth;
        Chain after;
    } cases[] = {
        {"one step, rest becomes free", 40, 64, {{8, 8}, {168, 24}}},
        {"a piece longer than a step takes several", 150, 192, {{8, 8}, {278, 42}}},
        {"a remainder under 8 bytes takes one step more", 60, 128, {{8, 8}, {188, 68}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = open(fileWithArea(128, {{8, 8}}, tail));
        SpaceManagedArea area(file, kAreaStart, kAreaStart + 128, AreaGrowth::MoveFollowingBytes,
                              64);
        std::string data(c.dataSize, 'D');
        EXPECT_EQ(area.allocate(std::as_bytes(std::span(data))), 128u);
        EXPECT_EQ(area.grownBy(), c.growth);
        EXPECT_EQ(area.end(), kAreaStart + 128 + c.growth);
        std::string bytes = contents();
        EXPECT_EQ(bytes.size(), kAreaStart + 128 + c.growth + tail.size());
        EXPECT_EQ(bytes.substr(kAreaStart + 128, c.dataSize), data);
        // After growth, the whole tail must start right after the enlarged region.
        EXPECT_EQ(bytes.substr(kAreaStart + 128 + c.growth), tail);
        EXPECT_EQ(readChain(bytes, kAreaStart), c.after);
    }
}

TEST_F(SpaceManagedAreaTest, AreaAtTheFileEndGrowsByThePiece) {
    auto file = open(fileWithArea(64, {{8, 16}}, ""));
    // Here the region runs to the end of the file, so the end argument is 0 and no step is given.
    SpaceManagedArea area(file, kAreaStart, 0, AreaGrowth::AtFileEnd);
    std::string data(20, 'D');
    EXPECT_EQ(area.allocate(std::as_bytes(std::span(data))), 64u);
    // The file grows by exactly the 20 bytes of the piece, with nothing left over to free, so the
    // chain keeps only its 16-byte block, which was too small.
    EXPECT_EQ(contents().size(), kAreaStart + 64 + 20);
    EXPECT_EQ(readChain(contents(), kAreaStart), (Chain{{8, 16}}));
}

// free rounds a piece up to 8 bytes and joins it with a free block that ends where it starts or
// starts where it ends. It refuses a piece lying inside or overlapping a free block, one reaching
// past the region (120 + 16 = 136, beyond 128), and one covering the chain head at offset 0.
TEST_F(SpaceManagedAreaTest, FreeMergesWithNeighbours) {
    struct Case {
        const char* what;
        Chain before;
        uint32_t offset, length;
        bool freed;
        Chain after;
    } cases[] = {
        {"into an empty chain", {}, 40, 8, true, {{40, 8}}},
        {"short piece counts as 8", {}, 40, 3, true, {{40, 8}}},
        {"merges with the block before", {{8, 32}}, 40, 16, true, {{8, 48}}},
        {"merges with the block after", {{56, 16}}, 40, 16, true, {{40, 32}}},
        {"merges both sides", {{8, 32}, {56, 16}, {96, 8}}, 40, 16, true, {{8, 64}, {96, 8}}},
        {"stays apart from distant blocks",
         {{8, 8}, {96, 8}},
         40,
         16,
         true,
         {{8, 8}, {40, 16}, {96, 8}}},
        {"already free", {{8, 64}}, 40, 8, false, {{8, 64}}},
        {"overlaps the next block", {{48, 16}}, 40, 16, false, {{48, 16}}},
        {"outside the area", {}, 120, 16, false, {}},
        {"over the chain head", {}, 0, 8, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = open(fileWithArea(128, c.before, ""));
        SpaceManagedArea area(file, kAreaStart, kAreaStart + 128, AreaGrowth::MoveFollowingBytes,
                              64);
        EXPECT_EQ(area.free(c.offset, c.length), c.freed);
        EXPECT_EQ(readChain(contents(), kAreaStart), c.after);
    }
}

// The chain {(8,16),(48,16)} gets one field broken in each case: a block linking to itself, a link
// back to an earlier block, a size too large or below 8, or a head beyond the region. No block of
// the sound chain holds 100 bytes, so the allocation cannot stop early at a fit. Both calls fail
// and the file stays exactly as written, so no growth happened either.
TEST_F(SpaceManagedAreaTest, DamagedChainsFailWithoutHangingOrWritingOutside) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"loop back to itself",
         [](std::string& b) { fixtures::putU32BE(b, kAreaStart + 8 + 4, 8); }},
        {"next before the block",
         [](std::string& b) { fixtures::putU32BE(b, kAreaStart + 48 + 4, 8); }},
        {"block size past the area",
         [](std::string& b) { fixtures::putU32BE(b, kAreaStart + 8, 0x7FFFFFFF); }},
        {"block size below 8", [](std::string& b) { fixtures::putU32BE(b, kAreaStart + 8, 3); }},
        {"head past the area", [](std::string& b) { fixtures::putU32BE(b, kAreaStart, 4000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = fileWithArea(128, {{8, 16}, {48, 16}}, "TAIL");
        c.damage(bytes);
        auto file = open(bytes);
        SpaceManagedArea area(file, kAreaStart, kAreaStart + 128, AreaGrowth::MoveFollowingBytes,
                              64);
        std::string big(100, 'D');
        EXPECT_FALSE(area.allocate(std::as_bytes(std::span(big))));
        EXPECT_FALSE(area.free(100, 8));
        EXPECT_EQ(contents(), bytes);
    }
}

} // namespace
