// A synthetic title at the format's own limits (65,535 stored files, an
// index of 65,527 entries, a contents tree of 65,535 nodes) builds and reads
// back: the last numbers, entries and nodes are reachable through the
// 16-bit fields and first-letter tables.

#include "support/TempDevice.h"

#include "library/engine/Contents.h"
#include "library/engine/IndexFile.h"
#include "library/engine/TopicStore.h"
#include "library/engine/TopicTitles.h"
#include "library/engine/make/SyntheticTitle.h"
#include "library/engine/make/TitleBuilder.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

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
