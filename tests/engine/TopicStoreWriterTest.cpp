// Editing a topic store in place: adding and removing stored files, growth of
// the record table and the name area, reuse of freed space, and the stores
// the writers refuse.

#include "engine/TitleFixtures.h"
#include "support/TempDevice.h"

#include "library/engine/TopicStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace {

using engine::StoreAccess;
using engine::TopicStore;

constexpr auto kStorePath = u"/Alerts/Saved/saved.act";
constexpr auto kStoreFile = "Alerts/Saved/saved.act";

// A store as the saved-alerts writer first makes it: no records, 512 spare
// slots and a 10240-byte name area that is one free block.
fixtures::StoreSpec emptyStore() {
    fixtures::StoreSpec shape;
    shape.nameRoom = 10236;
    return shape;
}

std::string noise(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

class TopicStoreWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        device.writeFile(kStoreFile, fixtures::buildStore(emptyStore()));
        ASSERT_TRUE(writer.open(kStorePath, StoreAccess::ReadWrite));
    }

    int32_t add(const std::string& name, const std::string& contents, uint16_t flags = 0) {
        std::string stream = fixtures::compressed(contents);
        return writer.add(name, flags, uint32_t(contents.size()), std::as_bytes(std::span(stream)));
    }

    // Reopens the file with fresh readers, mapped and not, and checks that
    // it holds exactly files.
    void expectStoreHolds(const std::map<std::string, std::string>& files) {
        for (auto mapping :
             {engine::FileViewMapping::WhenPossible, engine::FileViewMapping::Never}) {
            TopicStore reader(mapping);
            ASSERT_TRUE(reader.open(kStorePath));
            ASSERT_EQ(reader.topicCount(), files.size());
            int32_t n = 0;
            for (const auto& [name, contents] : files) {
                SCOPED_TRACE(name.substr(0, 40));
                EXPECT_EQ(reader.name(n), name);
                EXPECT_EQ(reader.find8(name), n);
                EXPECT_EQ(reader.text(n), contents);
                ++n;
            }
        }
    }

    uint64_t fileSize() const { return std::filesystem::file_size(device.host(kStoreFile)); }

    testing_support::TempDevice device;
    TopicStore writer;
};

TEST_F(TopicStoreWriterTest, AddsPastTheSpareSlotsAndKeepsEveryFileReadable) {
    std::vector<std::string> names;
    const std::string firsts = "0123456789ABCXYZabcxyz";
    for (int i = 0; i < 600; ++i)
        names.push_back(std::string(1, firsts[i % firsts.size()]) + "/page" + std::to_string(i) +
                        ".htm");
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    std::map<std::string, std::string> files;
    for (const auto& name : names) {
        std::string contents = "<p>" + name + "</p>";
        ASSERT_GE(add(name, contents), 0) << name;
        files[name] = contents;
    }
    expectStoreHolds(files);
    TopicStore reader;
    ASSERT_TRUE(reader.open(kStorePath));
    EXPECT_EQ(reader.header().spareSlots, 512 + 512 - 600);
    EXPECT_EQ(reader.find(u"Q/page1.htm"), -1);
}

// The writer reads what it wrote at once, through its own mapping renewed
// after each edit, while the file grows (more record slots, a larger name
// area, contents at the end) and shrinks in use.
TEST_F(TopicStoreWriterTest, WritesAreReadBackThroughTheRenewedMapping) {
    std::map<std::string, std::string> files;
    for (int i = 0; i < 700; ++i) {
        std::string name = std::string(1, "0aZ"[i % 3]) + "/page" + std::to_string(i * 7919 % 700);
        std::string contents = noise(size_t(50 + i * 3), unsigned(i));
        int32_t n = add(name, contents);
        ASSERT_GE(n, 0) << name;
        files[name] = contents;
        EXPECT_EQ(writer.find8(name), n);
        EXPECT_EQ(writer.text(uint32_t(n)), contents);
        ASSERT_TRUE(writer.isMapped());
        if (i % 50 == 49) {
            for (const auto& [earlier, bytes] : files)
                ASSERT_EQ(writer.text(uint32_t(writer.find8(earlier))), bytes) << earlier;
        }
    }
    for (int i = 0; i < 700; i += 2) {
        std::string name = files.begin()->first;
        ASSERT_NE(writer.remove(name), 0xFFFF);
        files.erase(name);
        EXPECT_EQ(writer.find8(name), -1);
    }
    for (const auto& [name, bytes] : files)
        ASSERT_EQ(writer.text(uint32_t(writer.find8(name))), bytes) << name;
    expectStoreHolds(files);
}

TEST_F(TopicStoreWriterTest, NameAreaGrowsAsFarAsALongNameNeeds) {
    // Longer than the name area's whole growth step of 10240 bytes.
    const std::string longName = "L" + std::string(30000, 'n');
    const std::string shortName = "S.htm";
    ASSERT_GE(add(shortName, "short"), 0);
    ASSERT_EQ(add(longName, "long"), 0);
    ASSERT_EQ(add("M.htm", "middle"), 1);
    expectStoreHolds({{longName, "long"}, {"M.htm", "middle"}, {shortName, "short"}});
}

TEST_F(TopicStoreWriterTest, RemovesFilesAndKeepsTheLetterTable) {
    std::map<std::string, std::string> files = {
        {"Alpha.htm", "a"}, {"Beta.htm", "b"}, {"Bravo.htm", "bb"},
        {"Quiz.htm", "q"},  {"Zulu.htm", "z"}, {"zz.htm", "zz"},
    };
    for (const auto& [name, contents] : files)
        ASSERT_GE(add(name, contents), 0);
    struct Step {
        std::string name;
        uint16_t number;
    } steps[] = {
        {"Quiz.htm", 3},                     // the only name of its bucket
        {"Beta.htm", 1},                     // the first of a bucket that keeps a name
        {"Beta.htm", 0xFFFF}, {"zz.htm", 3}, // the last record
        {"Alpha.htm", 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(writer.remove(step.name), step.number);
        files.erase(step.name);
        expectStoreHolds(files);
    }
}

TEST_F(TopicStoreWriterTest, FreedSpaceIsMergedAndReused) {
    // Incompressible contents, so each stream is a little over 200 bytes.
    for (int i = 0; i < 3; ++i)
        ASSERT_GE(add("F" + std::to_string(i), noise(200, i)), 0);
    uint64_t before = fileSize();
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(writer.remove("F" + std::to_string(i)), 0xFFFF);
    // Only the three freed pieces merged into one can hold this stream.
    const std::string big = noise(560, 9);
    ASSERT_GE(add("Big", big), 0);
    EXPECT_EQ(fileSize(), before);
    expectStoreHolds({{"Big", big}});
}

TEST_F(TopicStoreWriterTest, RefusesWhatItCannotEditSafely) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        StoreAccess access;
        std::string name;
    } cases[] = {
        {"opened for reading", {}, StoreAccess::Read, "New.htm"},
        {"a layout other than version 2", [](std::string& b) { fixtures::putU16BE(b, 40, 1); },
         StoreAccess::ReadWrite, "New.htm"},
        {"dataBase inside the record table", [](std::string& b) { fixtures::putU32BE(b, 4, 100); },
         StoreAccess::ReadWrite, "New.htm"},
        {"dataBase past the file", [](std::string& b) { fixtures::putU32BE(b, 4, 0x7FFFFFFF); },
         StoreAccess::ReadWrite, "New.htm"},
        {"a name without a bucket", {}, StoreAccess::ReadWrite, "/etc/New.htm"},
        {"a name starting with a dot", {}, StoreAccess::ReadWrite, "../New.htm"},
        {"a name already stored", {}, StoreAccess::ReadWrite, "Old.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::StoreSpec shape = emptyStore();
        shape.files = {{"Old.htm", "old"}};
        std::string bytes = fixtures::buildStore(shape);
        if (c.damage)
            c.damage(bytes);
        device.writeFile(kStoreFile, bytes);
        TopicStore store;
        ASSERT_TRUE(store.open(kStorePath, c.access));
        std::string stream = fixtures::compressed("new");
        EXPECT_EQ(store.add(c.name, 0, 3, std::as_bytes(std::span(stream))), -1);
        if (c.name == "New.htm") {
            EXPECT_EQ(store.remove("Old.htm"), 0xFFFF);
        }
        EXPECT_EQ(device.readFile(kStoreFile), bytes);
    }
}

} // namespace
