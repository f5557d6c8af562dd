// Topic titles: reading by stored file number in both layouts, inserting and
// removing in place (the file must read back whole afterwards, also when the
// record table has to grow), and damaged or read-only files.

#include "library/engine/TopicTitles.h"

#include "engine/ContextFixtures.h"
#include "engine/TitleFixtures.h"
#include "support/TempDevice.h"

#include <gtest/gtest.h>

using engine::TitlesAccess;
using engine::TopicTitles;
using testing_support::TempDevice;

namespace {

// The fixture writes the file under the device-relative path, and the engine opens the same file
// under the rooted path with a leading slash.
constexpr char kPath[] = "T/Drug/drug.ttl";
constexpr char16_t kEnginePath[] = u"/T/Drug/drug.ttl";

std::vector<std::u16string> allTitles(TopicTitles& titles) {
    std::vector<std::u16string> read;
    for (uint32_t n = 0; n < titles.recordCount(); ++n)
        read.push_back(titles.titleOf(n).value_or(u"<none>"));
    return read;
}

// Collects each record's position field, with 0xFFFF where record(n) gives nothing; after every
// edit the positions must run 0, 1, 2 … in record order.
std::vector<uint16_t> allPositions(TopicTitles& titles) {
    std::vector<uint16_t> read;
    for (uint32_t n = 0; n < titles.recordCount(); ++n)
        read.push_back(titles.record(n) ? titles.record(n)->position : 0xFFFF);
    return read;
}

} // namespace

// The same four stored titles are read in both the current layout and the version-1 layout.
// Spaces, tabs and the CR LF around "Aspirin" are dropped, the single byte 0xE9 widens to U+00E9,
// and an empty title reads as empty, not as absent. Index 4, one past the last record, gives no
// title and no record.
TEST(TopicTitles, TitlesAreTrimmedAndWidenedInBothLayouts) {
    std::vector<std::string> stored = {" \tAspirin\r\n", "Caf\xE9 au lait", "", "Warfarin"};
    std::vector<std::u16string> expected = {u"Aspirin", u"Caf\u00E9 au lait", u"", u"Warfarin"};
    for (const auto& file :
         {fixtures::buildTopicTitles(stored), fixtures::buildTopicTitlesVersion1(stored)}) {
        TempDevice device;
        device.writeFile(kPath, file);
        TopicTitles titles;
        ASSERT_TRUE(titles.open(kEnginePath));
        EXPECT_EQ(allTitles(titles), expected);
        EXPECT_FALSE(titles.titleOf(4));
        EXPECT_FALSE(titles.record(4));
    }
}

TEST(TopicTitles, InsertAndRemoveReadBack) {
    struct Step {
        bool insert;
        uint32_t position;
        std::string text;
        std::vector<std::u16string> after;
    } steps[] = {
        {true, 0, "Abacavir", {u"Abacavir", u"Aspirin", u"Heparin", u"Warfarin"}},
        {true, 4, "Zinc", {u"Abacavir", u"Aspirin", u"Heparin", u"Warfarin", u"Zinc"}},
        {false, 2, "", {u"Abacavir", u"Aspirin", u"Warfarin", u"Zinc"}},
        {true,
         2,
         "A title longer than the one just freed",
         {u"Abacavir", u"Aspirin", u"A title longer than the one just freed", u"Warfarin",
          u"Zinc"}},
        {false,
         0,
         "",
         {u"Aspirin", u"A title longer than the one just freed", u"Warfarin", u"Zinc"}},
    };
    // Each run starts with a different number of spare slots, so an insert either fits, uses up
    // the last spare, or must grow the record table.
    for (uint16_t spare : {uint16_t(512), uint16_t(1), uint16_t(0)}) {
        TempDevice device;
        device.writeFile(kPath,
                         fixtures::buildTopicTitles({"Aspirin", "Heparin", "Warfarin"}, spare));
        // slots is the expected total of used records plus spare slots.
        uint32_t slots = 3 + spare;
        for (const auto& step : steps) {
            // Each step opens the file afresh for writing, so every edit must be complete on disk
            // before the next step's reader sees it.
            TopicTitles titles;
            ASSERT_TRUE(titles.open(kEnginePath, TitlesAccess::ReadWrite));
            if (step.insert)
                ASSERT_TRUE(titles.insert(step.position, step.text)) << spare;
            else
                ASSERT_TRUE(titles.remove(step.position)) << spare;
            // This holds only when the records already filled every slot before the insert, and
            // then the table is expected to grow by 512. With spare 1 the count reaches 4 first
            // and slots stays 4; the next insert makes 5, so slots becomes 516. With spare 0, the
            // first insert turns 3 into 515.
            if (step.insert && slots == titles.recordCount() - 1)
                slots += 512;

            TopicTitles reread;
            ASSERT_TRUE(reread.open(kEnginePath));
            EXPECT_EQ(allTitles(reread), step.after) << spare << " " << step.text;
            std::vector<uint16_t> positions(step.after.size());
            for (size_t i = 0; i < positions.size(); ++i)
                positions[i] = uint16_t(i);
            EXPECT_EQ(allPositions(reread), positions);
            // A remove hands its slot back to the spares rather than shrinking the table, so
            // records plus spares only ever rise, by 512 at a time.
            EXPECT_EQ(reread.recordCount() + reread.spareSlots(), slots) << spare;
        }
    }
}

TEST(TopicTitles, WritersRefuseFilesTheyCannotEditSafely) {
    struct Case {
        const char* why;
        std::string file;
        TitlesAccess access;
    } cases[] = {
        {"opened for reading", fixtures::buildTopicTitles({"A", "B"}), TitlesAccess::Read},
        {"older layout", fixtures::buildTopicTitlesVersion1({"A", "B"}), TitlesAccess::ReadWrite},
    };
    // A read-only opening and a version-1 file must both refuse insert and remove and leave every
    // byte of the file as it was.
    for (const auto& c : cases) {
        TempDevice device;
        device.writeFile(kPath, c.file);
        TopicTitles titles;
        ASSERT_TRUE(titles.open(kEnginePath, c.access));
        EXPECT_FALSE(titles.insert(0, "New")) << c.why;
        EXPECT_FALSE(titles.remove(0)) << c.why;
        EXPECT_EQ(device.readFile(kPath), c.file) << c.why;
    }

    TempDevice device;
    device.writeFile(kPath, fixtures::buildTopicTitles({"A", "B"}));
    TopicTitles titles;
    ASSERT_TRUE(titles.open(kEnginePath, TitlesAccess::ReadWrite));
    // With two records, position 2 would append. Position 3 lies past that, and remove(2) names no
    // record, so both are refused.
    EXPECT_FALSE(titles.insert(3, "Past the end"));
    EXPECT_FALSE(titles.remove(2));
}

TEST(TopicTitles, DamagedFilesAnswerNone) {
    std::string whole = fixtures::buildTopicTitles({"Aspirin", "Heparin"}, 4);
    TempDevice device;
    TopicTitles titles;

    // A missing file and a file cut to 71 bytes both fail to open, and titleOf then gives nothing
    // instead of stale data.
    EXPECT_FALSE(titles.open(u"/T/Drug/missing.ttl"));
    device.writeFile(kPath, whole.substr(0, 71));
    EXPECT_FALSE(titles.open(kEnginePath));
    EXPECT_FALSE(titles.titleOf(0));

    // Counts whose record table does not fit in the file.
    for (auto [offset, count] : {std::pair{68, 0xFFFFFFF0u}, {68, 400u}, {38, 0xFFFFu}}) {
        std::string counted = whole;
        if (offset == 68)
            fixtures::putU32BE(counted, offset, count);
        else
            fixtures::putU16BE(counted, offset, uint16_t(count));
        device.writeFile(kPath, counted);
        EXPECT_FALSE(titles.open(kEnginePath)) << offset << " " << count;
        // A failed open leaves zero records, so nothing from a previous successful open lingers.
        EXPECT_EQ(titles.recordCount(), 0u);
        EXPECT_FALSE(titles.titleOf(0));
    }

    // A huge value at offset 72 still lets the file open. Only record 0 answers nothing, while
    // record 1 still reads "Heparin", so damage is judged record by record.
    std::string pointing = whole;
    fixtures::putU32BE(pointing, 72, 0x7FFFFFF0u);
    device.writeFile(kPath, pointing);
    ASSERT_TRUE(titles.open(kEnginePath));
    EXPECT_FALSE(titles.titleOf(0));
    EXPECT_EQ(titles.titleOf(1), u"Heparin");
}
