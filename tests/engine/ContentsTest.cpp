// The table of contents: its header and name, labels, walks over the tree
// (also when a damaged file makes a sibling chain loop), previous and next
// page, and files that are cut short or point outside themselves.

#include "library/engine/Contents.h"

#include "engine/ContextFixtures.h"
#include "engine/TitleFixtures.h"
#include "support/TempDevice.h"

#include <gtest/gtest.h>

using engine::Contents;
using fixtures::ContentsNodeSpec;
using testing_support::TempDevice;

namespace {

// The fixture writes the file by its device path, and the engine opens the same file by its
// slash-rooted path.
constexpr char kPath[] = "T/Drug/drug.toc";
constexpr char16_t kEnginePath[] = u"/T/Drug/drug.toc";

// Two headings with pages under them, and a last top-level page:
//   0 Drugs (3)        -> 1 Aspirin, 2 Heparin (heading, 1 child: 3 Dosing), 4 Warfarin
//   5 Appendix (1)     -> 6 Units
//   7 About
std::vector<ContentsNodeSpec> sampleTree() {
    // Each spec gives label, topic, child count and next sibling. Topic 0xFFFF marks a heading
    // with no page, and a next link of 0 ends a chain. A node's children follow it directly, so
    // the first child of node 0 is node 1.
    return {
        {"Drugs", 0xFFFF, 3, 5}, {"Aspirin", 10, 0, 2},  {"Heparin", 0xFFFF, 1, 4},
        {"Dosing", 11, 0, 0},    {"Warfarin", 12, 0, 0}, {"Appendix", 0xFFFF, 1, 7},
        {"Units", 13, 0, 0},     {"About", 14, 0, 0},
    };
}

} // namespace

// A stored name equal to the product name apart from case is shown as the generic title, while
// storedName keeps the stored text. An empty product name matches nothing. The byte 0xE9 widens to
// U+00E9.
TEST(Contents, NameIsGenericWhenItIsTheProductName) {
    struct Case {
        std::string stored;
        std::u16string product;
        std::u16string shown;
        std::u16string storedWide;
    } cases[] = {
        {"TAVREX", u"Tavrex", u"Table of Contents", u"TAVREX"},
        {"Tavrex Guide", u"Tavrex", u"Tavrex Guide", u"Tavrex Guide"},
        {"Drugs \xE9", u"", u"Drugs \u00E9", u"Drugs \u00E9"},
    };
    for (const auto& c : cases) {
        TempDevice device;
        device.writeFile(kPath, fixtures::buildContents(c.stored, sampleTree()));
        Contents contents;
        ASSERT_TRUE(contents.open(kEnginePath, c.product));
        EXPECT_EQ(contents.name(), c.shown) << c.stored;
        EXPECT_EQ(contents.storedName(), c.storedWide);
        EXPECT_EQ(contents.nodeCount(), 8u);
    }
}

TEST(Contents, LabelsAndTreeWalk) {
    TempDevice device;
    device.writeFile(kPath, fixtures::buildContents("Contents", sampleTree()));
    Contents contents;
    ASSERT_TRUE(contents.open(kEnginePath));

    // A label gives the node's text, its topic and its next sibling. Index 8 is past the eight
    // nodes, so it gives nothing.
    auto label = contents.label(4);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, u"Warfarin");
    EXPECT_EQ(label->topicNumber, 12);
    EXPECT_EQ(label->nextSibling, 0);
    EXPECT_FALSE(contents.label(8));

    // Top-level nodes follow the chain from node 0 (0, 5, 7). A node's children start right after
    // it and follow their next links, so node 0 gives 1, 2, 4.
    EXPECT_EQ(contents.topLevelNodes(), (std::vector<size_t>{0, 5, 7}));
    EXPECT_EQ(contents.childrenOf(0), (std::vector<size_t>{1, 2, 4}));
    EXPECT_EQ(contents.childrenOf(2), (std::vector<size_t>{3}));
    EXPECT_TRUE(contents.childrenOf(1).empty());

    contents.close(); // reads reopen the file
    EXPECT_EQ(contents.label(6)->text, u"Units");
}

// Both directions step through nodes in order and skip the headings 0, 2 and 5. So next from 1 is
// 3, next from 4 is 6, and node 1 has no previous page.
TEST(Contents, PreviousAndNextPageSkipBareHeadings) {
    TempDevice device;
    device.writeFile(kPath, fixtures::buildContents("Contents", sampleTree()));
    Contents contents;
    ASSERT_TRUE(contents.open(kEnginePath));
    struct Case {
        size_t from;
        std::optional<size_t> previous, next;
    } cases[] = {
        {0, std::nullopt, 1}, {1, std::nullopt, 3}, {3, 1, 4}, {4, 3, 6}, {6, 4, 7},
        {7, 6, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(contents.previousPage(c.from), c.previous) << c.from;
        EXPECT_EQ(contents.nextPage(c.from), c.next) << c.from;
    }
    // Finds the node that shows topic 12, which is Warfarin at node 4; a topic shown by no node
    // gives nothing.
    EXPECT_EQ(contents.nodeOfTopic(12), 4u);
    EXPECT_FALSE(contents.nodeOfTopic(99));
}

// A next link that does not point further forward, or that points past the last node, ends the
// walk and keeps the nodes already reached. So in 0→2→1 the walk stops at 2.
TEST(Contents, LoopingSiblingChainsEndTheWalk) {
    struct Case {
        const char* damage;
        std::vector<ContentsNodeSpec> nodes;
        std::vector<size_t> topLevel;
    } cases[] = {
        {"points at itself", {{"A", 1, 0, 1}, {"B", 2, 0, 1}}, {0, 1}},
        {"points back", {{"A", 1, 0, 1}, {"B", 2, 0, 2}, {"C", 3, 0, 1}}, {0, 1, 2}},
        {"points back to the start", {{"A", 1, 0, 2}, {"B", 2, 0, 0}, {"C", 3, 0, 1}}, {0, 2}},
        {"points past the end", {{"A", 1, 0, 1}, {"B", 2, 0, 900}}, {0, 1}},
    };
    for (const auto& c : cases) {
        TempDevice device;
        device.writeFile(kPath, fixtures::buildContents("Contents", c.nodes));
        Contents contents;
        ASSERT_TRUE(contents.open(kEnginePath));
        EXPECT_EQ(contents.topLevelNodes(), c.topLevel) << c.damage;
    }

    TempDevice device;
    device.writeFile(
        kPath, fixtures::buildContents("Contents",
                                       {{"H", 0xFFFF, 50, 0}, {"A", 1, 0, 2}, {"B", 2, 0, 1}}));
    Contents contents;
    ASSERT_TRUE(contents.open(kEnginePath));
    // The heading claims 50 children, but the list still ends where B's link turns back to 1.
    EXPECT_EQ(contents.childrenOf(0), (std::vector<size_t>{1, 2}));
}

TEST(Contents, DamagedFilesAnswerNone) {
    std::string whole = fixtures::buildContents("Contents", sampleTree());
    TempDevice device;
    Contents contents;

    EXPECT_FALSE(contents.open(u"/T/Drug/missing.toc"));
    EXPECT_EQ(contents.nodeCount(), 0u);
    EXPECT_FALSE(contents.node(0));

    // The header is 104 bytes, so 103 bytes are too short to open.
    device.writeFile(kPath, whole.substr(0, 103));
    EXPECT_FALSE(contents.open(kEnginePath));
    EXPECT_EQ(contents.nodeCount(), 0u);

    // A node count beyond the file keeps the nodes that are there.
    std::string counted = whole.substr(0, 104 + 16 * 3);
    // Sets the node count, the header's last 16-bit field at offset 102, far past the three
    // 16-byte records that remain.
    fixtures::putU16BE(counted, 102, 0xFFFF);
    device.writeFile(kPath, counted);
    ASSERT_TRUE(contents.open(kEnginePath));
    EXPECT_EQ(contents.nodeCount(), 3u);
    EXPECT_FALSE(contents.label(0)); // the labels were cut off with the rest

    // A label that runs past the end, and an empty one.
    std::string labelled = whole;
    // Node 0's label offset now points two bytes before the end, so its text would run past the
    // file.
    fixtures::putU32BE(labelled, 104, uint32_t(whole.size() - 2));
    // Sets node 1's label length to 0; node 2 is left unchanged and still reads.
    fixtures::putU16BE(labelled, 104 + 16 + 4, 0);
    device.writeFile(kPath, labelled);
    ASSERT_TRUE(contents.open(kEnginePath));
    EXPECT_FALSE(contents.label(0));
    EXPECT_FALSE(contents.label(1));
    EXPECT_TRUE(contents.label(2));
    // An offset this close to 2^32 plus the length is refused rather than read.
    EXPECT_FALSE(contents.readText(0xFFFFFFF0u, 0x20));
}
