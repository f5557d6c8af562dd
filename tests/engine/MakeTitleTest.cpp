// zento make round trip: a small source folder written by the test is built
// into a title, and every title file is read back with the engine's own
// readers (store, index list and files, contents, topic titles, page tabs),
// then edited in place by the engine's writers to show that the built heaps
// and spare slots are what they expect.

#include "support/TempDevice.h"

#include "library/engine/Contents.h"
#include "library/engine/IndexFile.h"
#include "library/engine/IndexList.h"
#include "library/engine/PageTabs.h"
#include "library/engine/TopicStore.h"
#include "library/engine/TopicTitles.h"
#include "library/engine/make/ManifestReader.h"
#include "library/engine/make/TitleBuilder.h"
#include "platform/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using engine::IndexFile;
using engine::TopicStore;
using testing_support::TempDevice;

// The explicit length of 35 is needed because the bytes include zeros, where the const char*
// constructor alone would stop.
const std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                       ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                       35);

// A source file as the test writes it to disk: its stored name under src and its exact bytes.
struct FixtureFile {
    std::string name;
    std::string bytes;
};

// The source files of the fixture title; names in code page 1252 on disk
// are plain ASCII, texts inside the pages are 1252 bytes.
const std::vector<FixtureFile> kFiles = {
    {"0/alpha.htm", "<html><head><title>Alpha page</title></head><body>A</body></html>"},
    {"0/beta.htm", "<html><head><TITLE> Beta </TITLE></head><body>B</body></html>"},
    {"0/1beta.htm", "<html><head><title>Beta (child)</title></head></html>"},
    // A title broken over lines reads as one line, its blanks taken together.
    {"0/2beta.htm", "<html><head><title>Beta\r\n\t (elderly)</title></head></html>"},
    {"0/Zeta.htm", "<html><body>M\xe9ni\xe8re</body></html>"},
    {"0/img/dot.gif", kGif},
    {"9lives.htm", ""},
    {"about/about.htm", "<html><head><title>About</title></head></html>"},
};

// The manifest of the round-trip title. Every expectation in the MakeTitleTest cases is derived
// from it: store flags 2, page flags, see-also lists, two indexes with one unfolded, a nested
// contents tree and three tabs with one display name.
nlohmann::json fixtureManifest() {
    using nlohmann::json;
    return json{
        {"product", "Minidex"},
        {"title", "Minidex test title"},
        {"date", "2026-03-04"},
        {"storeFlags", 2},
        {"contentsName", "Minidex"},
        {"pages", json::array({
                      {{"file", "0/beta.htm"}, {"seeAlso", {"0/alpha.htm", "0/Zeta.htm"}}},
                      {{"file", "0/2beta.htm"}, {"flags", 0x100}},
                      {{"file", "0/Zeta.htm"}, {"title", "Zeta über"}, {"flags", 0x20}},
                      {{"file", "0/img/dot.gif"}, {"title", "Dot"}},
                  })},
        {"indexes",
         json::array({
             {{"name", "Main Index"},
              {"properties", {{"Date", "2026-03-04"}, {"Edition", "2"}}},
              {"terms",
               json::array({
                   {{"term", "Zeta"}, {"pages", {"0/Zeta.htm"}}},
                   {{"term", "(bracket)"}, {"pages", {"0/alpha.htm"}}},
                   {{"term", "10 mg"}, {"pages", {"9lives.htm"}}},
                   {{"term", "alpha"}, {"pages", {"0/alpha.htm"}}},
                   {{"term", "Ménière"}, {"pages", {"0/Zeta.htm", "0/beta.htm", "0/alpha.htm"}}},
                   {{"term", "Beta"}, {"pages", {"0/beta.htm", "0/1beta.htm", "0/2beta.htm"}}},
                   {{"term", "Mendel"}, {"pages", {"0/beta.htm"}}},
                   {{"term", "Ægis"}, {"pages", {"about/about.htm"}}},
               })}},
             {{"name", "Classes"},
              {"folding", false},
              {"terms", json::array({
                            {{"term", "beta"}, {"pages", {"0/beta.htm"}}},
                            {{"term", "Éclair"}, {"pages", {"0/alpha.htm"}}},
                            {{"term", "zulu"}, {"pages", {"0/Zeta.htm"}}},
                            {{"term", "Alpha"}, {"pages", {"0/alpha.htm"}}},
                        })}},
         })},
        {"contents",
         json::array({
             {{"label", "Pages"},
              {"children", json::array({
                               {{"label", "Alpha"}, {"page", "0/alpha.htm"}},
                               {{"label", "Beta"},
                                {"page", "0/beta.htm"},
                                {"children", {{{"label", "Ménière"}, {"page", "0/Zeta.htm"}}}}},
                           })}},
             {{"label", "About"}, {"page", "about/about.htm"}},
         })},
        {"tabs", json::array({{{"name", "Adult"}},
                              {{"name", "Child"}, {"display", "Kinder"}},
                              {{"name", "Elderly"}}})},
    };
}

// Stored-file numbers of the fixture: its names in byte order.
const std::vector<std::string> kNumbered = {"0/1beta.htm", "0/2beta.htm",    "0/Zeta.htm",
                                            "0/alpha.htm", "0/beta.htm",     "0/img/dot.gif",
                                            "9lives.htm",  "about/about.htm"};

// A file's stored number is its position in kNumbered. For example, 0/alpha.htm gives 3, because
// '0' < '9' < 'a' and 'Z' (0x5A) < 'a' (0x61) place 0/Zeta.htm before it. A name not in the list
// gives 8, which no stored file has.
uint16_t numberOf(const std::string& name) {
    return uint16_t(std::find(kNumbered.begin(), kNumbered.end(), name) - kNumbered.begin());
}

class MakeTitleTest : public testing::Test {
protected:
    // Every test in the fixture starts from a freshly built title. The ASSERT stops the test if
    // the build fails and shows the builder's problem.
    void SetUp() override {
        for (const FixtureFile& file : kFiles)
            m_device.writeFile("src/" + file.name, file.bytes);
        m_device.writeFile("src/title.json", fixtureManifest().dump());
        ASSERT_TRUE(build()) << m_problem;
    }

    // The short-circuit returns false as soon as readTitleSource fails, leaving its problem in
    // m_problem for the caller to print.
    bool build() {
        std::optional<engine::TitleSource> source =
            engine::readTitleSource(m_device.host("src"), m_problem);
        return source && engine::TitleBuilder::make(*source, m_device.host(kFolder), {}, m_problem);
    }

    // The device path of a title file. It names the same folder as the host-relative kFolder,
    // under which build() writes.
    static std::u16string path(std::u16string_view extension) {
        return u"/Program Files/Quorvel/Minidex/Minidex." + std::u16string(extension);
    }

    static constexpr const char* kFolder = "Program Files/Quorvel/Minidex";
    TempDevice m_device;
    std::string m_problem;
};

// Builds the stored form of a page with a see-also list: a 16-bit big-endian count, then each
// number as 16 bits big-endian, then the page bytes. For example, numbers {3, 2} give 00 02 00 03
// 00 02 before the HTML. The numbers stay in the manifest's order, not sorted.
std::string withSeeAlso(std::vector<uint16_t> numbers, const std::string& html) {
    std::string bytes;
    bytes += char(numbers.size() >> 8);
    bytes += char(numbers.size());
    for (uint16_t number : numbers) {
        bytes += char(number >> 8);
        bytes += char(number);
    }
    return bytes + html;
}

// Every test file must be found under its sorted number and read back byte for byte. Only
// 0/beta.htm has a see-also list, so only its stored text and size include that prefix.
TEST_F(MakeTitleTest, StoreHoldsEveryFileUnderItsSortedNumber) {
    TopicStore store;
    ASSERT_TRUE(store.open(path(u"act")));
    EXPECT_EQ(store.title(), "Minidex test title");
    EXPECT_EQ(store.dataDate(), 20260304u);
    EXPECT_EQ(store.header().version, 2);
    EXPECT_EQ(store.header().flags, 2);
    EXPECT_EQ(store.header().spareSlots, 512);
    ASSERT_EQ(store.topicCount(), kNumbered.size());

    for (const FixtureFile& file : kFiles) {
        SCOPED_TRACE(file.name);
        // Widening char by char to char16_t is exact here only because every fixture name is
        // ASCII.
        int32_t number = store.find(std::u16string(file.name.begin(), file.name.end()));
        ASSERT_EQ(number, numberOf(file.name));
        EXPECT_EQ(store.name(uint32_t(number)), file.name);
        std::string expected =
            file.name == "0/beta.htm"
                ? withSeeAlso({numberOf("0/alpha.htm"), numberOf("0/Zeta.htm")}, file.bytes)
                : file.bytes;
        EXPECT_EQ(store.text(uint32_t(number)), expected);
        EXPECT_EQ(store.size(uint32_t(number)), expected.size());
    }
    struct FlagCase {
        const char* name;
        uint16_t flags;
    };
    // 0/beta.htm gets no flags in the manifest, yet it is expected to carry 0x800. It is the only
    // page with a see-also list. 0/alpha.htm has no entry at all and keeps 0.
    for (const FlagCase& row : std::initializer_list<FlagCase>{{"0/beta.htm", 0x800},
                                                               {"0/2beta.htm", 0x100},
                                                               {"0/Zeta.htm", 0x20},
                                                               {"0/alpha.htm", 0}})
        EXPECT_EQ(store.flags(numberOf(row.name)), row.flags) << row.name;
}

// Index files are numbered in manifest order, i00 for Main Index and i01 for Classes. The unfolded
// Classes index has flags 0, while Main Index, which sets no folding, has 0x1.
TEST_F(MakeTitleTest, IndexesKeepCollationOrderTopicsAndProperties) {
    engine::IndexList list;
    ASSERT_TRUE(list.loadList(path(u"idx")));
    ASSERT_EQ(list.size(), 2u);

    struct IndexCase {
        const char16_t* extension;
        std::u16string name;
        uint16_t flags;
        std::vector<engine::IndexEntry> entries;
    };
    // The expected orders are collation orders, not byte orders. In Main Index, Ægis sorts with
    // "ae" before alpha and Ménière after Mendel. In Classes, Éclair comes before zulu, although
    // its first byte in code page 1252 is above 'z'.
    const std::vector<IndexCase> cases = {
        {u"i00",
         u"Main Index",
         0x1,
         {{u"(bracket)", {numberOf("0/alpha.htm")}},
          {u"10 mg", {numberOf("9lives.htm")}},
          {u"Ægis", {numberOf("about/about.htm")}},
          {u"alpha", {numberOf("0/alpha.htm")}},
          {u"Beta", {numberOf("0/beta.htm"), numberOf("0/1beta.htm"), numberOf("0/2beta.htm")}},
          {u"Mendel", {numberOf("0/beta.htm")}},
          {u"Ménière", {numberOf("0/Zeta.htm"), numberOf("0/beta.htm"), numberOf("0/alpha.htm")}},
          {u"Zeta", {numberOf("0/Zeta.htm")}}}},
        {u"i01",
         u"Classes",
         0x0,
         {{u"Alpha", {numberOf("0/alpha.htm")}},
          {u"beta", {numberOf("0/beta.htm")}},
          {u"Éclair", {numberOf("0/alpha.htm")}},
          {u"zulu", {numberOf("0/Zeta.htm")}}}},
    };
    for (const IndexCase& expected : cases) {
        SCOPED_TRACE(platform::toUtf8(expected.name));
        IndexFile index;
        ASSERT_TRUE(index.open(path(expected.extension)));
        EXPECT_EQ(index.name(), expected.name);
        EXPECT_EQ(index.flags(), expected.flags);
        EXPECT_EQ(index.version(), 2);
        EXPECT_EQ(index.spareSlots(), 512);
        EXPECT_EQ(index.title(), "Minidex test title");
        ASSERT_EQ(index.entryCount(), int32_t(expected.entries.size()));
        for (size_t i = 0; i < expected.entries.size(); ++i) {
            std::optional<engine::IndexEntry> entry = index.entry(int32_t(i));
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->name, expected.entries[i].name);
            EXPECT_EQ(entry->topics, expected.entries[i].topics);
            // Every entry is found again through the first-letter table.
            engine::LookupResult found =
                index.lookup(expected.entries[i].name, index.usesFolding());
            EXPECT_TRUE(found.found) << platform::toUtf8(expected.entries[i].name);
            EXPECT_EQ(found.position, int32_t(i));
        }
    }
    IndexFile main;
    ASSERT_TRUE(main.open(path(u"i00")));
    EXPECT_EQ(main.property("Edition"), "2");
    EXPECT_EQ(main.date().year, 2026);
    EXPECT_EQ(main.date().month, 3);
    EXPECT_EQ(main.date().day, 4);
    // Folding makes a lowercase term with an accent, and "aegis" for Ægis, find the entries at
    // positions 6 and 2 of Main Index.
    EXPECT_EQ(main.lookup(u"menière", true).position, 6);
    EXPECT_EQ(main.lookup(u"aegis", true).position, 2);
}

TEST_F(MakeTitleTest, ContentsTreeIsLaidOutInPreOrder) {
    engine::Contents contents;
    // The contents file is opened with the manifest's contentsName. The name it reports differs
    // from that name.
    ASSERT_TRUE(contents.open(path(u"toc"), u"Minidex"));
    EXPECT_EQ(contents.name(), u"Table of Contents");
    struct NodeCase {
        std::u16string label;
        uint16_t topic;
        uint16_t childCount;
        uint16_t nextSibling;
    };
    // Nodes are listed in pre-order. nextSibling is a node position, with 0 for none: Pages jumps
    // to About at 4, Alpha to Beta at 2. A node without a page has topic 0xFFFF.
    const std::vector<NodeCase> expected = {
        {u"Pages", 0xFFFF, 2, 4},
        {u"Alpha", numberOf("0/alpha.htm"), 0, 2},
        {u"Beta", numberOf("0/beta.htm"), 1, 0},
        {u"Ménière", numberOf("0/Zeta.htm"), 0, 0},
        {u"About", numberOf("about/about.htm"), 0, 0},
    };
    ASSERT_EQ(contents.nodeCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        std::optional<engine::ContentsNode> node = contents.node(i);
        std::optional<engine::ContentsLabel> label = contents.label(i);
        ASSERT_TRUE(node && label);
        EXPECT_EQ(label->text, expected[i].label);
        EXPECT_EQ(node->topicNumber, expected[i].topic);
        EXPECT_EQ(node->childCount, expected[i].childCount);
        EXPECT_EQ(node->nextSibling, expected[i].nextSibling);
    }
}

TEST_F(MakeTitleTest, TopicTitlesComeFromManifestOrPageTitle) {
    engine::TopicTitles titles;
    ASSERT_TRUE(titles.open(path(u"ttl")));
    EXPECT_EQ(titles.version(), 2);
    EXPECT_EQ(titles.spareSlots(), 512);
    ASSERT_EQ(titles.recordCount(), kNumbered.size());
    // A title comes from the manifest when given (Zeta über, Dot), otherwise from the page's title
    // element. That title is trimmed (" Beta " reads Beta) and its line breaks and tabs are joined
    // into one blank. 9lives.htm has neither and is not checked.
    const std::vector<std::pair<std::string, std::u16string>> expected = {
        {"0/alpha.htm", u"Alpha page"},   {"0/beta.htm", u"Beta"},
        {"0/Zeta.htm", u"Zeta über"},     {"0/img/dot.gif", u"Dot"},
        {"0/1beta.htm", u"Beta (child)"}, {"0/2beta.htm", u"Beta (elderly)"},
        {"about/about.htm", u"About"},
    };
    for (const auto& [name, title] : expected)
        EXPECT_EQ(titles.titleOf(numberOf(name)), title) << name;
    // Records are laid out in stored-number order, so record n holds position n.
    for (uint32_t n = 0; n < kNumbered.size(); ++n)
        EXPECT_EQ(titles.record(n)->position, n);
}

TEST_F(MakeTitleTest, PageTabsCarryNamesAndDisplayNames) {
    engine::PageTabs tabs;
    ASSERT_TRUE(tabs.load(path(u"tag")));
    ASSERT_EQ(tabs.tabCount(), 3u);
    // Only Child is given a display name; the other tabs show their own name.
    const std::vector<std::pair<std::u16string, std::u16string>> expected = {
        {u"Adult", u"Adult"}, {u"Child", u"Kinder"}, {u"Elderly", u"Elderly"}};
    for (size_t tab = 0; tab < expected.size(); ++tab) {
        EXPECT_EQ(tabs.name(tab), expected[tab].first);
        EXPECT_EQ(tabs.displayName(tab), expected[tab].second);
    }
    EXPECT_EQ(tabs.order(), (std::vector<uint16_t>{0, 1, 2}));
}

// The in-place writers of the saved-alerts title edit built files: the
// spare slots, the name area's free block and the string areas must be
// where and what they expect.
TEST_F(MakeTitleTest, BuiltFilesCanBeEditedInPlace) {
    // The store is opened for writing so that add can place a new page in the built file.
    TopicStore store;
    ASSERT_TRUE(store.open(path(u"act"), engine::StoreAccess::ReadWrite));
    std::string page = "<html>new</html>";
    // compressBound gives the largest size compress can produce; the buffer is then cut to the
    // real length.
    uLongf length = compressBound(uLong(page.size()));
    std::vector<std::byte> compressed(length);
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(compressed.data()), &length,
                       reinterpret_cast<const Bytef*>(page.data()), uLong(page.size())),
              Z_OK);
    compressed.resize(length);
    uint32_t dataBase = store.dataBase();
    // 0/gamma.htm sorts after 0/beta.htm ('g' > 'b') and before 0/img/dot.gif ('g' < 'i'), so it
    // takes number 5, one past beta.
    ASSERT_EQ(store.add("0/gamma.htm", 0, uint32_t(page.size()), compressed),
              numberOf("0/beta.htm") + 1);
    // An unchanged dataBase shows that the new name went into the free block of the built name
    // area, without moving the content area.
    EXPECT_EQ(store.dataBase(), dataBase) << "the name fits the built free block";
    for (const FixtureFile& file : kFiles)
        EXPECT_GE(store.find(std::u16string(file.name.begin(), file.name.end())), 0) << file.name;
    EXPECT_EQ(store.text(uint32_t(store.find(u"0/gamma.htm"))), page);

    IndexFile index;
    ASSERT_TRUE(index.open(path(u"i00"), engine::IndexAccess::ReadWrite));
    // Gamma is a new term and Beta already exists. Reopening read-only shows that the new entry is
    // found, that Beta now has four topics, and that the Edition property survived the edits.
    ASSERT_GE(index.addReference("Gamma", 3), 0);
    ASSERT_GE(index.addReference("Beta", 7), 0);
    IndexFile edited;
    ASSERT_TRUE(edited.open(path(u"i00")));
    EXPECT_EQ(edited.property("Edition"), "2");
    engine::LookupResult gamma = edited.lookup(u"Gamma", true);
    ASSERT_TRUE(gamma.found);
    EXPECT_EQ(edited.entry(gamma.position)->topics, (std::vector<uint16_t>{3}));
    EXPECT_EQ(edited.entry(edited.lookup(u"Beta", true).position)->topics.size(), 4u);

    engine::TopicTitles titles;
    ASSERT_TRUE(titles.open(path(u"ttl"), engine::TitlesAccess::ReadWrite));
    // Inserting a record at 0 shifts every later title up by one, so alpha's title is now found
    // one number higher.
    ASSERT_TRUE(titles.insert(0, "First"));
    EXPECT_EQ(titles.titleOf(0), u"First");
    EXPECT_EQ(titles.titleOf(numberOf("0/alpha.htm") + 1), u"Alpha page");
}

TEST_F(MakeTitleTest, RebuildReplacesTheTitleAndLeavesNothingBeside) {
    // A new page file in the folder is picked up on the rebuild without any manifest change,
    // giving one more stored file.
    m_device.writeFile("src/0/delta.htm", "<html>delta</html>");
    ASSERT_TRUE(build()) << m_problem;
    TopicStore store;
    ASSERT_TRUE(store.open(path(u"act")));
    EXPECT_EQ(store.topicCount(), kNumbered.size() + 1);
    std::vector<std::string> beside;
    // After the rebuild the parent folder must hold only Minidex, so the replacement leaves no
    // other folder beside the title.
    for (const auto& entry :
         std::filesystem::directory_iterator(m_device.host("Program Files/Quorvel")))
        beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"Minidex"});
}

} // namespace

namespace {

// Reads four bytes as a big-endian value. at() throws if the offset runs past the end of the file.
uint32_t bigEndian32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | uint8_t(bytes.at(offset + i));
    return value;
}

// A title without files has the store layout of a newly created store: the
// first-letter table at 10320, a 10240-byte name area at 10448 that is one
// free block, and an empty content area at 20688.
TEST(MakeEmptyTitleTest, StoreHasTheNewStoreLayout) {
    // A source with only a name, a title string and a data date builds a title with no files,
    // indexes, contents or tabs.
    TempDevice device;
    engine::TitleSource source;
    source.baseName = "Empty";
    source.titleString = "Empty";
    source.dataDate = 20260101;
    std::string problem;
    ASSERT_TRUE(engine::TitleBuilder::make(source, device.host("T/Empty"), {}, problem)) << problem;

    std::string store = device.readFile("T/Empty/Empty.act");
    // 20692 is the content area's start, 20688, plus its four-byte word. 20688 is itself 10448
    // plus the 10240-byte name area.
    ASSERT_EQ(store.size(), 20692u);
    EXPECT_EQ(store.substr(0, 4), "K2K2");
    EXPECT_EQ(store.substr(68, 4), "K2UF");
    struct WordCase {
        size_t offset;
        uint32_t value;
    };
    // The free block starts at offset 4 of the name area, and its size of 10236 is the rest of the
    // 10240 bytes. In the word at 40 the high half is the version and the low half the flags.
    for (const WordCase& row : std::initializer_list<WordCase>{
             {4, 20688},          // dataBase
             {40, 0x00020000},    // version 2, flags 0
             {60, 512u << 16},    // spare slots
             {72, 20260101},      // data date
             {76, 0},             // topic count
             {10320, 0xFFFFFFFF}, // first-letter table
             {10444, 0xFFFFFFFF}, // its last two entries
             {10448, 4},          // name area: first free block
             {10452, 10236},      // its size
             {10456, 0},          // its successor
             {20688, 0},          // content area: no free block
         })
        EXPECT_EQ(bigEndian32(store, row.offset), row.value) << row.offset;

    std::string titles = device.readFile("T/Empty/Empty.ttl");
    // The topic-titles file is a 72-byte header, 512 spare 12-byte records and a final 4-byte
    // word. The word at 36 holds version 2 in its high half and 512 (0x0200) in its low half.
    ASSERT_EQ(titles.size(), 72u + 12 * 512 + 4);
    EXPECT_EQ(bigEndian32(titles, 36), 0x00020200u); // version 2, spare slots 512
    EXPECT_EQ(bigEndian32(titles, 68), 0u);
    // With no indexes, contents or tabs in the source, the builder writes no index list, contents
    // file or page-tab file.
    for (const char* absent : {"T/Empty/Empty.idx", "T/Empty/Empty.toc", "T/Empty/Empty.tag"})
        EXPECT_FALSE(std::filesystem::exists(device.host(absent))) << absent;
}

} // namespace
