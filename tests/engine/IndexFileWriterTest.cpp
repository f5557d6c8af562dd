// Editing an index file in place: adding references and entries (past the
// spare slots), removing them, renumbering, and the files the writers refuse.
// After every edit a fresh reader must find each entry through its bucket.

#include "engine/TitleFixtures.h"
#include "support/TempDevice.h"

#include "library/engine/Collation.h"
#include "library/engine/IndexFile.h"
#include "platform/CodePage.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using engine::IndexAccess;
using engine::IndexFile;
using engine::ReferenceRemoval;

constexpr auto kIndexPath = u"/Alerts/Saved/saved.i00";
constexpr auto kIndexFile = "Alerts/Saved/saved.i00";

std::string cp(std::string_view utf8) {
    return platform::toCodePage1252(platform::fromUtf8(utf8));
}

class IndexFileWriterTest : public ::testing::Test {
protected:
    void install(fixtures::IndexSpec shape) {
        shape.spareSlots = 0; // the first new entry opens 512 slots
        bytes = fixtures::buildIndex(shape);
        device.writeFile(kIndexFile, bytes);
    }
    void SetUp() override {
        fixtures::IndexSpec shape;
        shape.entries = {{"Beta", {6}}, {"Delta", {1, 2, 3}}, {"Gamma", {4}}};
        install(shape);
        ASSERT_TRUE(writer.open(kIndexPath, IndexAccess::ReadWrite));
    }

    // Reopens the file and checks that it holds exactly these entries in
    // collation order, that the letter table is the one the names give, and
    // that every entry is found by lookup.
    void expectIndexHolds(const std::map<std::string, std::vector<uint16_t>>& expected) {
        IndexFile reader;
        ASSERT_TRUE(reader.open(kIndexPath));
        ASSERT_EQ(reader.entryCount(), int32_t(expected.size()));
        std::string file = device.readFile(kIndexFile);
        std::vector<uint16_t> letters(engine::kIndexBucketCount, engine::kEmptyBucket);
        for (int32_t i = 0; i < reader.entryCount(); ++i) {
            auto name = *reader.entryName(i);
            SCOPED_TRACE(name);
            if (i > 0) {
                EXPECT_LT(engine::compare(*reader.entryName(i - 1), name), 0);
            }
            ASSERT_TRUE(expected.count(name));
            EXPECT_EQ(reader.entry(i)->topics, expected.at(name));
            auto found = reader.lookup(platform::fromCodePage1252(name), true);
            EXPECT_EQ(found.position, i);
            EXPECT_TRUE(found.found);
            if (auto bucket = engine::indexBucketOfText(name);
                bucket && letters[*bucket] == engine::kEmptyBucket)
                letters[*bucket] = uint16_t(i);
        }
        for (int k = 0; k < engine::kIndexBucketCount; ++k)
            EXPECT_EQ(fixtures::getU16BE(file, 104 + 2 * k), letters[k]) << "bucket " << k;
    }

    testing_support::TempDevice device;
    std::string bytes;
    IndexFile writer;
    std::map<std::string, std::vector<uint16_t>> entries = {
        {"Beta", {6}}, {"Delta", {1, 2, 3}}, {"Gamma", {4}}};
};

TEST_F(IndexFileWriterTest, FilesNewEntriesUnderTheBucketsReadersSearch) {
    // First characters that need care: accents, skipped blanks and hyphens,
    // punctuation without a bucket, digits, and letters that sort after Z.
    std::vector<std::string> names = {cp("Éclair"),  "-- Zeta", "-Omega",   "(x) note", "3TC",
                                      cp("Ølfarbe"), "Zyx",     cp("ßeta"), "alpha"};
    for (int i = 0; i < 600; ++i)
        names.push_back(std::string(1, "ABCMNXYZ"[i % 8]) + "term" + std::to_string(i));
    uint16_t topic = 100;
    for (const auto& name : names) {
        ASSERT_GE(writer.addReference(name, topic), 0) << name;
        entries[name] = {topic++};
    }
    expectIndexHolds(entries);
    IndexFile reader;
    ASSERT_TRUE(reader.open(kIndexPath));
    EXPECT_EQ(reader.spareSlots(), 512 + 512 - 609);
}

TEST_F(IndexFileWriterTest, AddsReferencesInTitleOrderAndGrowsTheBlock) {
    std::map<uint16_t, std::string> titles = {
        {6, "zinc"}, {7, "Apple"}, {8, "Mango"}, {9, "mango"}};
    auto titleOf = [&](uint16_t n) -> std::optional<std::string> {
        if (titles.count(n))
            return titles[n];
        return std::nullopt;
    };
    struct Step {
        uint16_t number;
        bool withTitles;
        std::vector<uint16_t> topics;
    } steps[] = {
        {7, true, {7, 6}},            // the block has no room: it grows and moves
        {8, true, {7, 8, 6}},         // now in place
        {9, true, {7, 8, 9, 6}},      // after the equal title
        {8, true, {7, 8, 9, 6}},      // listed once
        {30, true, {7, 8, 9, 6, 30}}, // no title: at the end
        {5, false, {7, 8, 9, 6, 30, 5}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.number);
        EXPECT_EQ(writer.addReference("beta", step.number,
                                      step.withTitles ? engine::TopicTitleOf(titleOf) : nullptr),
                  0);
        entries["Beta"] = step.topics;
        expectIndexHolds(entries);
    }
}

TEST_F(IndexFileWriterTest, RemovesReferencesAndEntries) {
    // Blocks with room for four more references, the size a new entry takes.
    fixtures::IndexSpec shape;
    shape.entries = {{"Beta", {6}}, {"Delta", {1, 2, 3}}, {"Gamma", {4}}};
    shape.blockRoom = 16;
    install(shape);
    ASSERT_TRUE(writer.open(kIndexPath, IndexAccess::ReadWrite));
    struct Step {
        std::string name;
        uint16_t number;
        ReferenceRemoval outcome;
        std::map<std::string, std::vector<uint16_t>> after;
    } steps[] = {
        {"Delta",
         2,
         ReferenceRemoval::ReferenceRemoved,
         {{"Beta", {6}}, {"Delta", {1, 3}}, {"Gamma", {4}}}},
        {"Delta",
         2,
         ReferenceRemoval::NotPresent,
         {{"Beta", {6}}, {"Delta", {1, 3}}, {"Gamma", {4}}}},
        // A number the entry does not hold never removes its last reference.
        {"Gamma",
         9,
         ReferenceRemoval::NotPresent,
         {{"Beta", {6}}, {"Delta", {1, 3}}, {"Gamma", {4}}}},
        {"Nothing",
         1,
         ReferenceRemoval::NotPresent,
         {{"Beta", {6}}, {"Delta", {1, 3}}, {"Gamma", {4}}}},
        {"Beta", 6, ReferenceRemoval::EntryRemoved, {{"Delta", {1, 3}}, {"Gamma", {4}}}},
        {"Gamma", 4, ReferenceRemoval::EntryRemoved, {{"Delta", {1, 3}}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name + " " + std::to_string(step.number));
        EXPECT_EQ(writer.removeReference(step.name, step.number), step.outcome);
        expectIndexHolds(step.after);
    }
    // A removed entry's block is reused by the next new one.
    uint64_t size = std::filesystem::file_size(device.host(kIndexFile));
    ASSERT_GE(writer.addReference("Beta", 6), 0);
    EXPECT_EQ(std::filesystem::file_size(device.host(kIndexFile)), size);
}

TEST_F(IndexFileWriterTest, ShiftsReferencesAroundAnInsertedOrRemovedFile) {
    ASSERT_TRUE(writer.shiftReferences(2, true));
    expectIndexHolds({{"Beta", {7}}, {"Delta", {1, 3, 4}}, {"Gamma", {5}}});
    ASSERT_TRUE(writer.shiftReferences(3, false));
    expectIndexHolds({{"Beta", {6}}, {"Delta", {1, 3, 3}}, {"Gamma", {4}}});
}

TEST_F(IndexFileWriterTest, RefusesWhatItCannotEditSafely) {
    struct Case {
        const char* what;
        uint16_t version;
        IndexAccess access;
        std::string name;
    } cases[] = {
        {"opened for reading", 2, IndexAccess::Read, "New"},
        {"eight-byte entries", 1, IndexAccess::ReadWrite, "New"},
        {"an empty name", 2, IndexAccess::ReadWrite, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::IndexSpec shape;
        shape.version = c.version;
        shape.entries = {{"Beta", {6}}, {"Delta", {1, 2}}};
        install(shape);
        IndexFile index;
        ASSERT_TRUE(index.open(kIndexPath, c.access));
        EXPECT_EQ(index.addReference(c.name, 3), -1);
        EXPECT_EQ(index.addReference("Beta", 3), c.name.empty() ? 0 : -1);
        if (!c.name.empty()) {
            EXPECT_EQ(index.removeReference("Delta", 1), ReferenceRemoval::NotPresent);
            EXPECT_FALSE(index.shiftReferences(0, true));
            EXPECT_EQ(device.readFile(kIndexFile), bytes);
        }
    }
}

} // namespace
