// A synthetic title at the format's own limits (65,535 stored files, an
// index of 65,527 entries, a contents tree of 65,535 nodes) builds and reads
// back: the last numbers, entries and nodes are reachable through the
// 16-bit fields and first-letter tables. Realistic synthetic pages look like
// real ones.

#include "engine/TitleFixtures.h"
#include "support/TempDevice.h"

#include "library/engine/Contents.h"
#include "library/engine/IndexFile.h"
#include "library/engine/TopicStore.h"
#include "library/engine/TopicTitles.h"
#include "library/engine/make/SyntheticTitle.h"
#include "library/engine/make/TitleBuilder.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::SyntheticTitle;

TEST(MakeSyntheticTest, TitleAtTheSixteenBitLimitReadsBack) {
    testing_support::TempDevice device;
    engine::TitleSource source =
        SyntheticTitle::source(SyntheticTitle::kMaxPages, engine::SyntheticPages::Small);
    std::string problem;
    ASSERT_TRUE(engine::TitleBuilder::make(source, device.host("T/Synthetic"), {}, problem))
        << problem;

    const size_t fileCount = SyntheticTitle::kMaxPages + SyntheticTitle::kPictureCount;
    ASSERT_EQ(fileCount, 0xFFFFu);
    engine::TopicStore store;
    ASSERT_TRUE(store.open(u"/T/Synthetic/Synthetic.act"));
    ASSERT_EQ(store.topicCount(), fileCount);
    struct StoredCase {
        std::u16string name;
        int32_t number;
    };
    for (const StoredCase& row : std::initializer_list<StoredCase>{
             {u"0/p00001.htm", 0},
             {u"0/p65527.htm", 0xFFFE - 8},
             {u"0/pic0.gif", 0xFFFF - 8},
             {u"0/pic7.gif", 0xFFFE},
         }) {
        EXPECT_EQ(store.find(row.name), row.number);
        EXPECT_TRUE(store.text(uint32_t(row.number)));
    }

    engine::TopicTitles titles;
    ASSERT_TRUE(titles.open(u"/T/Synthetic/Synthetic.ttl"));
    EXPECT_EQ(titles.recordCount(), fileCount);
    EXPECT_EQ(titles.titleOf(0xFFFE - 8), u"Griytrsul 65527");

    engine::IndexFile index;
    ASSERT_TRUE(index.open(u"/T/Synthetic/Synthetic.i00"));
    ASSERT_EQ(index.entryCount(), int32_t(SyntheticTitle::kMaxPages));
    for (const char16_t* term :
         {u"Ababab 1", u"Griytrsul 65527", u"Zolabab 26", u"Oxauraoxa 9999"}) {
        engine::LookupResult found = index.lookup(term, true);
        ASSERT_TRUE(found.found) << platform::toUtf8(term);
        EXPECT_EQ(index.entry(found.position)->name, term);
    }
    EXPECT_EQ(index.entry(index.entryCount() - 1)->topics.size(), 1u);

    engine::Contents contents;
    ASSERT_TRUE(contents.open(u"/T/Synthetic/Synthetic.toc"));
    EXPECT_EQ(contents.nodeCount(), 0xFFFFu);
    EXPECT_TRUE(contents.label(0xFFFE));
}

} // namespace

namespace {

// Realistic pages: sizes like those of real monographs (2 to 40 KB, median
// about 8 KB), text that compresses like HTML prose (neither trivially nor
// hardly), links that lead to pages of the title, the same bytes every time,
// and nothing held in the source: each page is made when asked for.
TEST(MakeSyntheticTest, RealisticPagesHaveTheSizesOfRealMonographs) {
    constexpr size_t kPages = 2000;
    engine::TitleSource source = SyntheticTitle::source(kPages);
    std::vector<size_t> sizes;
    size_t text = 0;
    size_t stream = 0;
    for (size_t page = 0; page < kPages; ++page) {
        const engine::SourceFile& file = source.files[page];
        ASSERT_FALSE(file.bytes);
        ASSERT_TRUE(file.generate);
        std::vector<uint8_t> bytes = file.generate();
        sizes.push_back(bytes.size());
        std::string html(bytes.begin(), bytes.end());
        ASSERT_TRUE(html.starts_with("<html><head><title>" + file.title + "</title>"));
        ASSERT_TRUE(html.ends_with("</body></html>"));
        for (size_t at = html.find("href=\"p"); at != std::string::npos;
             at = html.find("href=\"p", at + 1))
            ASSERT_LE(std::stoul(html.substr(at + 7, 5)), kPages) << file.name;
        if (page % 50 == 0) {
            EXPECT_EQ(file.generate(), bytes);
            text += bytes.size();
            stream += fixtures::compressed(html).size();
        }
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_GE(sizes.front(), SyntheticTitle::kSmallestPage);
    EXPECT_LE(sizes.back(), SyntheticTitle::kLargestPage);
    EXPECT_GE(sizes[kPages / 2], 7 * 1024u);
    EXPECT_LE(sizes[kPages / 2], 9 * 1024u);
    double ratio = double(text) / double(stream);
    EXPECT_GT(ratio, 2.0);
    EXPECT_LT(ratio, 5.0);
}

} // namespace
