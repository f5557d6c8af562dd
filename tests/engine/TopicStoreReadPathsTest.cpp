// The topic store's read paths agree: a store read through its mapping and
// the same store read with one read per record and name (the fallback for
// files that cannot be mapped) give the same answers to every query, on
// sound and damaged stores alike; and libdeflate with its zlib fallback
// inflates every stored file of real titles to the bytes zlib alone gives.

#include "engine/TitleFixtures.h"
#include "support/TempDevice.h"

#include "library/engine/TopicStore.h"
#include "library/engine/make/SyntheticTitle.h"
#include "library/engine/make/TitleBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using engine::FileViewMapping;
using engine::InflateWith;
using engine::TopicStore;

// The store opens by its device path, while kStoreFile names the same file relative to the test
// device's root, for writing it.
constexpr auto kStorePath = u"/T/Drug/drug.act";
constexpr auto kStoreFile = "T/Drug/drug.act";

// The files are listed unsorted; after buildStore sorts them, spec entry 5, zeta/last.txt, becomes
// record 6 and empty.txt becomes record 5.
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

// Reads four bytes high byte first, giving the same result as fixtures::getU32BE.
uint32_t loadU32BE(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t k = 0; k < 4; ++k)
        value = value << 8 | uint8_t(bytes[offset + k]);
    return value;
}

std::string describe(const std::optional<std::string>& text) {
    // Quotes at most the first 64 bytes of a text along with its full length; a text that is
    // absent prints as none.
    return text ? "\"" + text->substr(0, 64) + "\" (" + std::to_string(text->size()) + ")" : "none";
}

// Every answer the store gives, one line each, for comparing two stores.
std::vector<std::string> everyAnswer(TopicStore& store) {
    std::vector<std::string> lines;
    auto add = [&lines](std::string line) { lines.push_back(std::move(line)); };
    add("count " + std::to_string(store.topicCount()) + " title " + store.title());
    // Asks about two record numbers past the last one, or past 64 when the count is larger, so
    // out-of-range answers are compared too; a count of 0x00FFFFFF stops at 66.
    uint32_t last = std::min<uint32_t>(store.topicCount(), 64) + 2;
    for (uint32_t n = 0; n < last; ++n) {
        std::string at = "#" + std::to_string(n) + " ";
        if (auto rec = store.record(n))
            add(at + "record " + std::to_string(rec->nameOffset) + " " +
                std::to_string(rec->nameLength) + " " + std::to_string(rec->dataOffset) + " " +
                std::to_string(rec->storedSize) + " " + std::to_string(rec->size));
        else
            add(at + "record none");
        add(at + "name " + describe(store.name(n)));
        add(at + "size " + std::to_string(store.size(n)) + " flags " +
            std::to_string(store.flags(n)));
        auto inflated = store.inflate(n);
        // A text is followed by complete only when inflate marks it so, which means the two read
        // paths must also agree on that mark.
        add(at + "text " + describe(inflated ? std::optional(inflated->bytes) : std::nullopt) +
            (inflated && inflated->complete ? " complete" : ""));
    }
    // Covers names that are present, one sorting between them, one after all of them, and a bare
    // folder prefix, all looked up through find8.
    for (const char* name : {"0/a.gif", "0/index.htm", "Apple.htm", "Zebra.htm", "apple.htm",
                             "empty.txt", "zeta/last.txt", "Quince.htm", "zzz", "0"})
        add(std::string("find ") + name + " " + std::to_string(store.find8(name)));
    return lines;
}

class TopicStoreReadPathsTest : public ::testing::Test {
protected:
    testing_support::TempDevice device;
};

TEST_F(TopicStoreReadPathsTest, MappedAndUnmappedReadsAgreeOnSoundAndDamagedStores) {
    const std::string sound = fixtures::buildStore(sampleStore());
    const size_t dataBase = loadU32BE(sound, 4);
    // Counts 7 records plus the default 512 spare slots, then the 128-byte letter table.
    const size_t nameBase = 80 + 20 * (7 + 512) + 128;
    const size_t firstRecord = 80;
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"sound", {}},
        {"cut to 5 bytes", [](std::string& b) { b.resize(5); }},
        {"cut inside the header", [](std::string& b) { b.resize(60); }},
        {"cut inside the record table", [](std::string& b) { b.resize(80 + 20 * 3 + 7); }},
        {"cut inside the name area", [&](std::string& b) { b.resize(nameBase + 30); }},
        {"cut inside the last stream", [](std::string& b) { b.resize(b.size() - 10); }},
        {"cut at the content area", [&](std::string& b) { b.resize(dataBase); }},
        {"record offsets past the end",
         [&](std::string& b) {
             // Moves the data offset of records 0, 2, 4 and 6, which sits 8 bytes into each
             // record, near the top of the 32-bit range.
             for (size_t n = 0; n < 7; n += 2)
                 fixtures::putU32BE(b, firstRecord + 20 * n + 8, 0xFFFFFFF0);
         }},
        {"stored size past the end",
         [&](std::string& b) { fixtures::putU32BE(b, firstRecord + 12, 0x7FFFFFF0); }},
        {"name offset past the file",
         [&](std::string& b) { fixtures::putU32BE(b, firstRecord + 20 * 3, 0xFFFFFF00); }},
        {"name running past the name area",
         [&](std::string& b) { fixtures::putU16BE(b, firstRecord + 20 * 4 + 4, 0xFFFF); }},
        {"dataBase past the file", [](std::string& b) { fixtures::putU32BE(b, 4, 0x7FFFFFFF); }},
        {"topic count far beyond the records",
         [](std::string& b) {
             // Makes the topic count at byte 76 claim 16777215 records, and sets the spare-slot
             // count at byte 60 to 0.
             fixtures::putU32BE(b, 76, 0x00FFFFFF);
             fixtures::putU16BE(b, 60, 0);
         }},
        {"letter table pointing past the records",
         [&](std::string& b) { fixtures::putU16BE(b, nameBase - 128 + 2 * 10, 0x7000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = sound;
        if (c.damage)
            c.damage(bytes);
        // Each case rewrites the same file and builds two new stores, so nothing carries over
        // between cases.
        device.writeFile(kStoreFile, bytes);
        TopicStore mapped(FileViewMapping::WhenPossible);
        TopicStore unmapped(FileViewMapping::Never);
        // Both stores must open every case, even the 5-byte cut, since any file of at least five
        // bytes opens.
        ASSERT_TRUE(mapped.open(kStorePath));
        ASSERT_TRUE(unmapped.open(kStorePath));
        // Comparing the full answer lists means a failure shows which query and record number
        // differ.
        EXPECT_EQ(everyAnswer(mapped), everyAnswer(unmapped));
        // The first lookup maps the file (a store without records has none).
        EXPECT_EQ(mapped.isMapped(), mapped.topicCount() > 0);
        EXPECT_FALSE(unmapped.isMapped());
        if (!c.damage) {
            // Checks that the matching answers on the sound store are also the right ones, not
            // merely equal to each other.
            EXPECT_EQ(mapped.text(6), std::string(5000, 'z'));
        }
    }
}

TEST_F(TopicStoreReadPathsTest, AReplacedTitleIsSeenOnceTheStoreIsClosed) {
    fixtures::StoreSpec shape = sampleStore();
    device.writeFile(kStoreFile, fixtures::buildStore(shape));
    TopicStore store;
    ASSERT_TRUE(store.open(kStorePath));
    ASSERT_EQ(store.text(6), std::string(5000, 'z'));

    // A new file renamed over the old one, as installs replace titles; its
    // last page is larger than the whole old file.
    shape.files[5].contents = std::string(20000, 'y') + std::string(30000, 'x');
    device.writeFile("T/Drug/new.act", fixtures::buildStore(shape));
    // Writes the new title beside the old one, then renames it over kStoreFile so the file is
    // replaced in one step.
    std::filesystem::rename(device.host("T/Drug/new.act"), device.host(kStoreFile));

    // The open store keeps reading the old file, whole...
    EXPECT_EQ(store.text(6), std::string(5000, 'z'));
    // ...until it is closed: the next read opens and maps the new one.
    store.close();
    // close drops the mapping; the next read opens the path again.
    EXPECT_FALSE(store.isMapped());
    EXPECT_EQ(store.text(6), shape.files[5].contents);
    EXPECT_TRUE(store.isMapped());
}

// Every stored file inflates to the same bytes, complete, with libdeflate
// (falling back to zlib) as with zlib alone.
void expectInflatersAgree(const std::u16string& path) {
    // Both stores map when possible, so the only difference between them is the inflater.
    TopicStore fast(FileViewMapping::WhenPossible, InflateWith::Libdeflate);
    TopicStore reference(FileViewMapping::WhenPossible, InflateWith::Zlib);
    ASSERT_TRUE(fast.open(path));
    ASSERT_TRUE(reference.open(path));
    ASSERT_GT(fast.topicCount(), 0u);
    for (uint32_t n = 0; n < fast.topicCount(); ++n) {
        // Puts the stored file's name on any failure below.
        SCOPED_TRACE(*fast.name(n));
        auto byLibdeflate = fast.inflate(n);
        auto byZlib = reference.inflate(n);
        ASSERT_TRUE(byLibdeflate);
        ASSERT_TRUE(byZlib);
        // zlib must finish every stream, so a matching complete flag shows that libdeflate also
        // read each stream to its end.
        EXPECT_TRUE(byZlib->complete);
        EXPECT_EQ(byLibdeflate->complete, byZlib->complete);
        EXPECT_EQ(byLibdeflate->bytes, byZlib->bytes);
    }
}

TEST_F(TopicStoreReadPathsTest, LibdeflateGivesZlibsBytesOnEveryFileOfTheSampleTitle) {
    // The sample title is read from the build output next to ZENTO_BIN_DIR and copied whole onto
    // the test device.
    std::ifstream made(std::filesystem::path(ZENTO_BIN_DIR) / "../samples/Tavrex/Tavrex.act",
                       std::ios::binary);
    ASSERT_TRUE(made) << "the build makes the sample title";
    device.writeFile("T/Tavrex/Tavrex.act", std::string(std::istreambuf_iterator<char>(made),
                                                        std::istreambuf_iterator<char>()));
    expectInflatersAgree(u"/T/Tavrex/Tavrex.act");
}

TEST_F(TopicStoreReadPathsTest, LibdeflateGivesZlibsBytesOnEveryFileOfASyntheticTitle) {
    std::string problem;
    // TitleBuilder writes the title into T/Synthetic on the host and fills problem when it fails,
    // which the assertion then prints.
    ASSERT_TRUE(engine::TitleBuilder::make(engine::SyntheticTitle::source(400),
                                           device.host("T/Synthetic"), {}, problem))
        << problem;
    expectInflatersAgree(u"/T/Synthetic/Synthetic.act");
}

} // namespace
