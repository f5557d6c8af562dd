// The Tavrex sample title, built from samples/Tavrex as the build does,
// holds what its readers and the reader's tests rely on: pages under 0/ and
// an about page but no home page, pictures, every page marked as sample
// data, see-also tables and page versions that resolve, and indexes and
// contents whose every reference names a stored file.

#include "support/TempDevice.h"

#include "library/engine/CaActor.h"
#include "library/engine/Contents.h"
#include "library/engine/DocumentLocation.h"
#include "library/engine/IndexFile.h"
#include "library/engine/IndexList.h"
#include "library/engine/PageTabs.h"
#include "library/engine/TopicStore.h"
#include "library/engine/TopicTitles.h"
#include "library/engine/make/ManifestReader.h"
#include "library/engine/make/TitleBuilder.h"

#include <gtest/gtest.h>

namespace {

using engine::TopicStore;

// The title is built into this folder on the test device, and titleFile names each of its files as
// Tavrex plus an extension.
constexpr char16_t kFolder[] = u"/Program Files/Quorvel/Tavrex/";

std::u16string titleFile(std::u16string_view extension) {
    return kFolder + std::u16string(u"Tavrex.") + std::u16string(extension);
}

class MakeSampleTitleTest : public testing::Test {
protected:
    // Reads the manifest from samples/Tavrex in the source tree and builds the title into the
    // device's host folder. problem carries the reason into the failure message whenever reading
    // or building fails.
    void SetUp() override {
        std::string problem;
        std::optional<engine::TitleSource> source = engine::readTitleSource(
            std::filesystem::path(ZENTO_SOURCE_DIR) / "samples/Tavrex", problem);
        ASSERT_TRUE(source) << problem;
        ASSERT_TRUE(engine::TitleBuilder::make(
            *source, m_device.host("Program Files/Quorvel/Tavrex"), {}, problem))
            << problem;
        ASSERT_TRUE(m_store.open(titleFile(u"act")));
    }

    // Topic numbers index the store, so any number below topicCount names a stored file.
    bool isStored(uint32_t number) { return number < m_store.topicCount(); }

    testing_support::TempDevice m_device;
    TopicStore m_store;
};

TEST_F(MakeSampleTitleTest, PagesPicturesAndMarking) {
    size_t pages = 0;
    size_t pictures = 0;
    // Pages are recognised by their .htm name and pictures by a PNG or GIF signature at the start
    // of their bytes.
    for (uint32_t n = 0; n < m_store.topicCount(); ++n) {
        std::string name = *m_store.name(n);
        std::string text = *m_store.text(n);
        if (name.ends_with(".htm")) {
            ++pages;
            EXPECT_TRUE(name.starts_with("0/") || name == "about/about.htm") << name;
            EXPECT_NE(text.find("not for clinical use"), std::string::npos) << name;
        } else if (text.starts_with("\x89PNG") || text.starts_with("GIF8")) {
            ++pictures;
        }
    }
    EXPECT_GE(pages, 30u);
    EXPECT_GE(pictures, 2u);
    EXPECT_GE(m_store.find(u"about/about.htm"), 0);
    EXPECT_EQ(m_store.find(u"home/home.htm"), -1);
    EXPECT_EQ(m_store.title(), "Tavrex Sample Reference");
}

TEST_F(MakeSampleTitleTest, SeeAlsoTablesAndPageVersionsResolve) {
    size_t tables = 0;
    for (uint32_t n = 0; n < m_store.topicCount(); ++n) {
        // A file with flag 0x800 is a see-also table: a big-endian 16-bit count, that many
        // big-endian topic numbers, then the page. With a count of 3, the numbers fill bytes 2 to
        // 7 and the page starts at byte 8.
        if (!(m_store.flags(n) & 0x800))
            continue;
        ++tables;
        std::string text = *m_store.text(n);
        ASSERT_GE(text.size(), 2u);
        size_t count = uint8_t(text[0]) << 8 | uint8_t(text[1]);
        ASSERT_GE(text.size(), 2 + 2 * count);
        for (size_t i = 0; i < count; ++i)
            EXPECT_TRUE(isStored(uint8_t(text[2 + 2 * i]) << 8 | uint8_t(text[3 + 2 * i])));
        EXPECT_TRUE(text.substr(2 + 2 * count).starts_with("<html>"));
    }
    EXPECT_GE(tables, 1u);

    engine::PageTabs tabs;
    ASSERT_TRUE(tabs.load(titleFile(u"tag")));
    // The tag file has three tabs, and the paracetamol page is stored under the unprefixed name
    // and under the 1 and 2 prefixes.
    ASSERT_EQ(tabs.tabCount(), 3u);
    for (const char16_t* version :
         {u"0/paracetamol.htm", u"0/1paracetamol.htm", u"0/2paracetamol.htm"})
        EXPECT_GE(m_store.find(version), 0);
    EXPECT_EQ(m_store.flags(uint32_t(m_store.find(u"0/2amoxicillin.htm"))), 0x100);
}

TEST_F(MakeSampleTitleTest, IndexesAndContentsReferenceStoredFiles) {
    engine::IndexFile main;
    ASSERT_TRUE(main.open(titleFile(u"i00")));
    // Folding lets the plain lowercase text find the accented entry.
    engine::LookupResult meniere = main.lookup(u"meniere's disease", true);
    ASSERT_TRUE(meniere.found);
    EXPECT_EQ(main.entry(meniere.position)->name, u"Ménière's disease");

    for (const char16_t* extension : {u"i00", u"i01"}) {
        engine::IndexFile index;
        ASSERT_TRUE(index.open(titleFile(extension)));
        // widest keeps the largest number of topics any entry refers to.
        size_t widest = 0;
        for (int32_t i = 0; i < index.entryCount(); ++i) {
            std::optional<engine::IndexEntry> entry = index.entry(i);
            ASSERT_TRUE(entry);
            widest = std::max(widest, entry->topics.size());
            for (uint16_t topic : entry->topics)
                EXPECT_TRUE(isStored(topic));
        }
        EXPECT_GE(widest, 3u) << "a term leads to several pages";
    }

    engine::Contents contents;
    ASSERT_TRUE(contents.open(titleFile(u"toc"), u"Tavrex"));
    EXPECT_EQ(contents.name(), u"Table of Contents");
    size_t headings = 0;
    for (size_t i = 0; i < contents.nodeCount(); ++i) {
        std::optional<engine::ContentsNode> node = contents.node(i);
        ASSERT_TRUE(node);
        // A node with a topic must name a stored file, while heading nodes are only counted.
        headings += node->isHeading();
        EXPECT_TRUE(!node->hasTopic() || isStored(node->topicNumber));
    }
    EXPECT_GE(headings, 3u);

    engine::TopicTitles titles;
    ASSERT_TRUE(titles.open(titleFile(u"ttl")));
    // The page title uses a typographic apostrophe, where the index entry above uses a plain one.
    EXPECT_EQ(titles.titleOf(uint32_t(m_store.find(u"0/meniere.htm"))), u"Ménière’s disease");
}

// The title object opens the built sample as a whole and writes a picture
// that a page refers to out of the store, beside the title's files.
TEST_F(MakeSampleTitleTest, TitleObjectOpensTheSampleAndWritesOutPictures) {
    // The store opened in SetUp is closed before the title object opens the same files itself.
    m_store.close();
    engine::CaActor title(titleFile(u"act"));
    EXPECT_EQ(title.getTitleString(), u"Tavrex Sample Reference");
    EXPECT_EQ(title.getDataDate(), 20261201u);
    ASSERT_TRUE(title.getContents());
    ASSERT_TRUE(title.getIndexes());
    EXPECT_EQ(title.getIndexes()->size(), 2u);
    EXPECT_EQ(title.indexProperty(u"Edition"), u"1");
    // The link base is the title folder's 0 subfolder, where the pages are stored.
    EXPECT_EQ(title.getLinkBase(), u"/Program Files/Quorvel/Tavrex/0");

    std::unique_ptr<engine::TitleLocation> page = title.openDocument(u"hypertension.htm", false);
    ASSERT_TRUE(page);
    // Opened with true, the picture comes back as a path ending in the 0 subfolder, and its PNG
    // bytes are then read back from the device.
    std::unique_ptr<engine::TitleLocation> picture = title.openDocument(u"heart.png", true);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->path().ends_with(u"Program Files/Quorvel/Tavrex/0/heart.png"));
    EXPECT_TRUE(
        m_device.readFile("Program Files/Quorvel/Tavrex/0/heart.png").starts_with("\x89PNG"));
}

} // namespace
