// Reading the topic store: opening, lookup by name, contents, damaged files
// and writing stored files out.

#include "engine/TitleFixtures.h"
#include "support/TempDevice.h"

#include "library/engine/TopicStore.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using engine::TopicStore;
using fixtures::StoredFileSpec;

// The device path used to open the store, paired with the same file relative to the device root
// for writing.
constexpr auto kStorePath = u"/T/Drug/drug.act";
constexpr auto kStoreFile = "T/Drug/drug.act";

// The same seven files as the read-path test; sorting makes their record numbers 0 to 6 in byte
// order.
fixtures::StoreSpec sampleStore() {
    fixtures::StoreSpec shape;
    shape.files = {
        {"0/index.htm", "<html>start</html>", 0x20},
        {"0/a.gif", "GIF89a-bytes"},
        {"Apple.htm", "apple page", 0x800},
        {"Zebra.htm", "zebra page"},
        {"apple.htm", "lower apple"},
        {"zeta/last.txt", std::string(5000, 'z')},
        {"empty.txt", ""},
    };
    return shape;
}

class TopicStoreTest : public ::testing::Test {
protected:
    // Writes the bytes at the store's path, replacing any file written earlier in the test.
    void install(const std::string& bytes) { device.writeFile(kStoreFile, bytes); }

    testing_support::TempDevice device;
    // One store serves the whole test and is opened again for each case, so each open must drop
    // whatever the previous case read.
    TopicStore store;
};

TEST_F(TopicStoreTest, OpensOnlyFilesOfAtLeastFiveBytes) {
    struct Case {
        const char* what;
        std::optional<std::string> bytes;
        bool opens;
    } cases[] = {
        {"missing file", std::nullopt, false},
        {"empty file", std::string(), false},
        {"four bytes", std::string("K2K2"), false},
        {"five bytes", std::string("K2K2\0", 5), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the file first lets the missing-file case see no file, even after an earlier
        // case wrote one.
        std::filesystem::remove(device.host(kStoreFile));
        if (c.bytes)
            install(*c.bytes);
        EXPECT_EQ(store.open(kStorePath), c.opens);
        // A file that opens but is too short for a header holds no topics: record 0 has no text
        // and no name is found.
        if (c.opens) {
            EXPECT_EQ(store.topicCount(), 0u);
            EXPECT_FALSE(store.text(0));
            EXPECT_EQ(store.find(u"0/index.htm"), -1);
        }
    }
}

TEST_F(TopicStoreTest, ReadsHeaderAndFindsEveryStoredName) {
    install(fixtures::buildStore(sampleStore()));
    ASSERT_TRUE(store.open(kStorePath));
    // The title and date are the StoreSpec defaults; the store folder is the store path's folder
    // with a trailing slash and no leading one.
    EXPECT_EQ(store.title(), "Fixture Title");
    EXPECT_EQ(store.dataDate(), 20240131u);
    EXPECT_EQ(store.topicCount(), 7u);
    EXPECT_EQ(store.storeFolder(), u"T/Drug/");

    // Sorted in byte order: 0/a.gif, 0/index.htm, Apple.htm, Zebra.htm,
    // apple.htm, empty.txt, zeta/last.txt.
    struct Case {
        std::u16string name;
        int32_t number;
    } cases[] = {
        {u"0/a.gif", 0},    {u"0/index.htm", 1}, {u"Apple.htm", 2},     {u"Zebra.htm", 3},
        {u"apple.htm", 4},  {u"empty.txt", 5},   {u"zeta/last.txt", 6}, // last bucket: searched up
                                                                        // to the last record
        {u"APPLE.htm", -1},                                             // names compare exactly
        {u"Apple.ht", -1},  {u"Apple.htmx", -1}, {u"Quince.htm", -1},   // empty bucket
        {u"/0/a.gif", -1},                                              // no bucket for '/'
        {u"", -1},
    };
    for (const auto& c : cases) {
        // Narrows each char16_t to char for the trace, which is enough for these ASCII names.
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(store.find(c.name), c.number);
    }
}

TEST_F(TopicStoreTest, ReadsContentsSizesAndFlags) {
    install(fixtures::buildStore(sampleStore()));
    ASSERT_TRUE(store.open(kStorePath));
    struct Case {
        uint32_t number;
        std::string text;
        uint16_t flags;
    } cases[] = {
        {0, "GIF89a-bytes", 0},         {1, "<html>start</html>", 0x20},
        {2, "apple page", 0x800},       {5, "", 0},
        {6, std::string(5000, 'z'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        auto text = store.text(c.number);
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, c.text);
        // The text keeps a terminating zero just past its last byte.
        EXPECT_EQ(text->c_str()[text->size()], '\0');
        // size comes from the record's size field, which buildStore sets to the length of the
        // uncompressed contents.
        EXPECT_EQ(store.size(c.number), c.text.size());
        EXPECT_EQ(store.flags(c.number), c.flags);
    }
    EXPECT_EQ(store.name(2), "Apple.htm");
    // storedPath joins the store folder and the stored name.
    EXPECT_EQ(store.storedPath(1), u"T/Drug/0/index.htm");
    // Record 7 is one past the last of the seven records, so it has no text or path, and 0 for
    // size and flags.
    EXPECT_FALSE(store.text(7));
    EXPECT_EQ(store.size(7), 0u);
    EXPECT_EQ(store.flags(7), 0);
    EXPECT_FALSE(store.storedPath(7));
}

TEST_F(TopicStoreTest, ReopensAfterClose) {
    install(fixtures::buildStore(sampleStore()));
    ASSERT_TRUE(store.open(kStorePath));
    // The store stays usable after close: the next query reads the same path again.
    store.close();
    EXPECT_EQ(store.find(u"Zebra.htm"), 3);
    EXPECT_EQ(store.text(3), "zebra page");
}

// Damaged stores answer none, 0, -1 or the part that inflated, never more.
TEST_F(TopicStoreTest, DamagedFieldsNeverReadPastTheirBounds) {
    const std::string page = "<html>" + std::string(300, 'p') + "</html>";
    const std::string stream = fixtures::compressed(page);
    // The page is 313 bytes. A size field of 10 limits the text to 10 bytes, while a larger or 4
    // GB size field still gives only the page. Bytes that are not zlib give an empty text, and
    // offsets or stored sizes past the file end give none.
    struct Case {
        const char* what;
        // Field order: name, contents, flags, stream, sizeField.
        StoredFileSpec file;
        std::function<void(std::string&)> damage;
        std::optional<std::string> text;
    } cases[] = {
        {"size field smaller than the stream", {"a.htm", page, 0, {}, 10}, {}, page.substr(0, 10)},
        {"size field larger than the stream", {"a.htm", page, 0, {}, 100000}, {}, page},
        {"stream cut short",
         {"a.htm", page, 0, stream.substr(0, stream.size() / 2)},
         {},
         std::nullopt},
        {"not a zlib stream", {"a.htm", page, 0, std::string("garbage!")}, {}, std::string()},
        {"size claims 4 GB", {"a.htm", page, 0, {}, 0xFFFFFFFF}, {}, page},
        {"stored size past the file end",
         {"a.htm", page},
         [](std::string& b) { fixtures::putU32BE(b, 80 + 12, 0x7FFFFFF0); },
         std::nullopt},
        {"data offset past the file end",
         {"a.htm", page},
         [](std::string& b) { fixtures::putU32BE(b, 80 + 8, 0xFFFFFFF0); },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds a fresh single-file store for each case, so record 0 is the damaged file and its
        // record starts at byte 80.
        fixtures::StoreSpec shape;
        shape.files = {c.file};
        std::string bytes = fixtures::buildStore(shape);
        if (c.damage)
            c.damage(bytes);
        install(bytes);
        ASSERT_TRUE(store.open(kStorePath));
        auto text = store.text(0);
        // How much of a cut stream inflates depends on where the cut falls, so this case only
        // checks for a shorter prefix of the page.
        if (std::string(c.what) == "stream cut short") {
            // What inflated before the cut, a prefix of the page.
            ASSERT_TRUE(text);
            EXPECT_LT(text->size(), page.size());
            EXPECT_EQ(*text, page.substr(0, text->size()));
        } else {
            EXPECT_EQ(text, c.text);
        }
    }
}

TEST_F(TopicStoreTest, DamagedTablesAnswerNone) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"topic count far beyond the records",
         [](std::string& b) {
             fixtures::putU32BE(b, 76, 0x00FFFFFF);
             fixtures::putU16BE(b, 60, 0);
         }},
        {"name running past the name area",
         [](std::string& b) { fixtures::putU16BE(b, 80 + 4, 0xFFFF); }},
        {"name offset past the file",
         [](std::string& b) { fixtures::putU32BE(b, 80, 0xFFFFFF00); }},
        {"letter table pointing past the records",
         [](std::string& b) {
             // The letter table follows 1 record plus 512 spare slots; bucket 10's entry is set to
             // point at record 28672.
             size_t letters = 80 + 20 * (1 + 512);
             fixtures::putU16BE(b, letters + 2 * 10, 0x7000);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::StoreSpec shape;
        shape.files = {{"Alpha.htm", "alpha"}};
        std::string bytes = fixtures::buildStore(shape);
        c.damage(bytes);
        install(bytes);
        ASSERT_TRUE(store.open(kStorePath));
        // With the tables damaged, a name that is stored and one that is not must both answer -1.
        EXPECT_EQ(store.find(u"Alpha.htm"), -1);
        EXPECT_EQ(store.find(u"Zulu.htm"), -1);
        EXPECT_FALSE(store.writeOut(5));
        // 1000 lies past both the one record and the 512 spare slots, and 0x00FFFFFE lies just
        // under the claimed count of 0x00FFFFFF.
        for (uint32_t n : {1000u, 0x00FFFFFEu}) {
            EXPECT_FALSE(store.text(n));
            EXPECT_FALSE(store.name(n));
        }
    }
}

TEST_F(TopicStoreTest, WritesStoredFilesOutInsideTheTitleFolder) {
    fixtures::StoreSpec shape = sampleStore();
    // This file sits three folders deep under 0/, none of which exist on the device yet.
    shape.files.push_back({"0/pics/deep/x.gif", "deep"});
    install(fixtures::buildStore(shape));
    ASSERT_TRUE(store.open(kStorePath));

    // findAndWriteOut returns the device path of the file it wrote.
    auto written = store.findAndWriteOut(u"0/a.gif");
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, u"T/Drug/0/a.gif");
    EXPECT_EQ(device.readFile("T/Drug/0/a.gif"), "GIF89a-bytes");

    // A missing parent folder is made; a missing grandparent is not.
    EXPECT_TRUE(store.writeOut(1, u"new/index.htm"));
    EXPECT_EQ(device.readFile("T/Drug/new/index.htm"), "<html>start</html>");
    // 0/ exists after the first write but 0/pics does not, so this write fails and creates
    // nothing.
    EXPECT_FALSE(store.findAndWriteOut(u"0/pics/deep/x.gif"));
    EXPECT_FALSE(std::filesystem::exists(device.host("T/Drug/0/pics")));
}

TEST_F(TopicStoreTest, HostileNamesNeverLeaveTheTitleFolder) {
    // Covers parent steps, absolute paths, doubled and backslash separators, dot segments and a
    // drive prefix, each stored as a name.
    const std::string hostile[] = {"../x.htm",     "0/../../x.htm", "/etc/x.htm", "0//x.htm",
                                   "0\\..\\x.htm", "./x.htm",       "0/x.htm/..", "C:x.htm"};
    fixtures::StoreSpec shape;
    for (const auto& name : hostile)
        shape.files.push_back({name, "escaped"});
    install(fixtures::buildStore(shape));
    ASSERT_TRUE(store.open(kStorePath));
    for (uint32_t n = 0; n < store.topicCount(); ++n) {
        SCOPED_TRACE(*store.name(n));
        // Writing out is refused for every record's own name.
        EXPECT_FALSE(store.writeOut(n));
    }
    // Record 0 also holds "escaped", so a write that slipped through under any of these target
    // names would be caught by the scan below.
    for (const auto& name : {u"../y.htm", u"/etc/y.htm", u"a/../../y.htm", u"..", u""})
        EXPECT_FALSE(store.writeOut(0, std::u16string_view(name)));
    // Scans every file on the whole device; none may hold exactly the bytes "escaped" that only
    // the hostile records contain.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(device.root())) {
        if (entry.is_regular_file()) {
            EXPECT_NE(device.readFile(std::filesystem::relative(entry.path(), device.root())),
                      "escaped")
                << entry.path();
        }
    }
}

} // namespace
