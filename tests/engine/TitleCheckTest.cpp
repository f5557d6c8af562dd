// The title checker on sound titles (the Tavrex sample and a small title
// made by the builder) and on broken copies of the small title, each made by
// changing one field of one file and named for its one defect: the check
// must print exactly that defect's diagnostic and call the title unsound.
// Damaged bytes of every kind of file, cut and scribbled over, must be
// checked to the end without a crash.

#include "TitleFixtures.h"
#include "support/TempDevice.h"

#include "library/engine/check/TitleCheck.h"
#include "library/engine/make/ManifestReader.h"
#include "library/engine/make/TitleBuilder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

using engine::TitleCheck;
using engine::TitleCheckReport;
using fixtures::getU16BE;
using fixtures::getU32BE;
using fixtures::putU16BE;
using fixtures::putU32BE;
using testing_support::TempDevice;

// Tests the title checker. SetUp builds a small four-page title from a manifest onto a temporary
// device, and each test runs checkTitle on it, on a built sample title, or on copies with bytes
// changed, comparing the report's printed lines, its soundness and its list of checked files.
// Several offset helpers below read positions from header fields of the built files instead of
// fixing them. kBrokenVariants pairs each patch with the exact line it must produce and the check
// kind that reports it; each variant is written over its file, checked, and then undone. The last
// tests call the per-file checks directly on byte spans, collecting problems through a
// ProblemSink.
constexpr const char* kFolder = "Titles/Mini";
constexpr char16_t kStorePath[] = u"/Titles/Mini/Mini.act";

// Stored-file numbers: 0 "0/alpha.htm", 1 "0/beta.htm", 2 "0/gamma.htm",
// 3 "about/about.htm".
nlohmann::json miniManifest() {
    using nlohmann::json;
    // The index terms are listed out of order, and the expected lines below show them as entries
    // Acid, Aspirin, Gamma. The contents give four nodes: 0 "Pages" with children 1 Alpha and 2
    // Beta, then 3 About. The second tab has a display name, so the tag file carries a tail.
    return json{
        {"product", "Mini"},
        {"title", "Mini check title"},
        {"date", "2026-05-06"},
        {"pages", json::array({
                      {{"file", "0/alpha.htm"}, {"title", "Alpha"}},
                      {{"file", "0/beta.htm"}, {"title", "Beta"}},
                      {{"file", "0/gamma.htm"}, {"title", "Gamma"}},
                      {{"file", "about/about.htm"}, {"title", "About"}},
                  })},
        {"indexes",
         json::array({
             {{"name", "Main Index"},
              {"terms", json::array({
                            {{"term", "Aspirin"}, {"pages", {"0/beta.htm", "0/gamma.htm"}}},
                            {{"term", "Acid"}, {"pages", {"0/alpha.htm"}}},
                            {{"term", "Gamma"}, {"pages", {"0/gamma.htm"}}},
                        })}},
             {{"name", "Classes"},
              {"terms", json::array({{{"term", "Beta"}, {"pages", {"0/beta.htm"}}}})}},
         })},
        {"contents", json::array({
                         {{"label", "Pages"},
                          {"children", json::array({
                                           {{"label", "Alpha"}, {"page", "0/alpha.htm"}},
                                           {{"label", "Beta"}, {"page", "0/beta.htm"}},
                                       })}},
                         {{"label", "About"}, {"page", "about/about.htm"}},
                     })},
        {"tabs", json::array({{{"name", "Adult"}}, {{"name", "Child"}, {"display", "Kinder"}}})},
    };
}

// Offsets in the files of the small title.
size_t storeRecord(size_t n) {
    // Store records are 20 bytes after an 80-byte header: name offset within the name area at +0,
    // name length at +4, stream offset from dataBase at +8, stored length at +12, and inflated
    // size at +16.
    return 80 + 20 * n;
}
// 4 used slots and 512 spare, as the truncation message states.
constexpr size_t kStoreSlots = 4 + 512;
// So the first-letter table starts at 80 + 20 × 516 = 10400 and holds 128 bytes of two-byte
// entries, and the name area starts at 10528, the number the dataBase message quotes.
constexpr size_t kStoreLetters = 80 + 20 * kStoreSlots;
constexpr size_t kStoreNameArea = kStoreLetters + 128;
size_t contentsNode(size_t i) {
    // Contents nodes are 16 bytes after a 104-byte header: label offset at +0, label length at +4,
    // topic at +10, child count at +12, and next sibling at +14. A node's children follow it in
    // the table.
    return 104 + 16 * i;
}
size_t indexEntry(size_t i) {
    // Index entries are 12 bytes from 176: block offset from the string area at +0, name length at
    // +4, and reference count at +6.
    return 176 + 12 * i;
}
size_t indexStringArea(const std::string& index) {
    // The string area follows all entry slots, the word at 102 plus the spare count at 38.
    return 176 + 12 * (getU16BE(index, 102) + getU16BE(index, 38));
}
size_t indexBlock(const std::string& index, size_t i) {
    return indexStringArea(index) + getU32BE(index, indexEntry(i));
}
size_t titleRecord(size_t n) {
    // Topic-title records are 12 bytes from 72: text offset at +0, length at +4, and a position
    // field at +10. The title count is the double word at 68 and the spare count the word at 38.
    return 72 + 12 * n;
}
size_t titleText(const std::string& titles, size_t n) {
    return 72 + 12 * (getU32BE(titles, 68) + getU16BE(titles, 38)) +
           getU32BE(titles, titleRecord(n));
}
size_t storedName(const std::string& store, size_t n) {
    return kStoreNameArea + getU32BE(store, storeRecord(n));
}
size_t storedStreamEnd(const std::string& store, size_t n) {
    // A stream ends at dataBase (the double word at 4) plus its offset and its stored length.
    return getU32BE(store, 4) + getU32BE(store, storeRecord(n) + 8) +
           getU32BE(store, storeRecord(n) + 12);
}

std::vector<std::string> linesOf(const TitleCheckReport& report) {
    // Collects each problem's printed line, so a report compares as a list of strings.
    std::vector<std::string> lines;
    for (const engine::TitleProblem& problem : report.problems)
        lines.push_back(problem.line());
    return lines;
}

class TitleCheckTest : public testing::Test {
protected:
    // Each page is a tiny HTML file holding its own path. The title is built anew into Titles/Mini
    // before every test, so each test starts from a sound build.
    void SetUp() override {
        for (const char* page : {"0/alpha.htm", "0/beta.htm", "0/gamma.htm", "about/about.htm"})
            m_device.writeFile(std::string("src/") + page,
                               std::string("<html><body>") + page + "</body></html>");
        m_device.writeFile("src/title.json", miniManifest().dump());
        std::string problem;
        std::optional<engine::TitleSource> source =
            engine::readTitleSource(m_device.host("src"), problem);
        ASSERT_TRUE(source) << problem;
        ASSERT_TRUE(engine::TitleBuilder::make(*source, m_device.host(kFolder), {}, problem))
            << problem;
    }

    // Names a file of the small title by its extension, as a host-side path the device reads and
    // writes.
    static std::string file(const std::string& extension) {
        return std::string(kFolder) + "/Mini." + extension;
    }

    TempDevice m_device;
};

TEST_F(TitleCheckTest, BuiltTitlesAreSound) {
    // The files the check found, the store first, then the index list, both index files, contents,
    // titles and tabs.
    TitleCheckReport mini = engine::checkTitle(kStorePath);
    EXPECT_EQ(linesOf(mini), std::vector<std::string>{});
    EXPECT_TRUE(mini.isSound());
    EXPECT_EQ(mini.checkedFiles,
              (std::vector<std::string>{"Mini.act", "Mini.idx", "Mini.i00", "Mini.i01", "Mini.toc",
                                        "Mini.ttl", "Mini.tag"}));

    std::string problem;
    // The sample's source lies in the source tree; its build must check sound with at least five
    // of its files checked.
    std::optional<engine::TitleSource> tavrex = engine::readTitleSource(
        std::filesystem::path(ZENTO_SOURCE_DIR) / "samples/Tavrex", problem);
    ASSERT_TRUE(tavrex) << problem;
    ASSERT_TRUE(engine::TitleBuilder::make(*tavrex, m_device.host("Titles/Tavrex"), {}, problem))
        << problem;
    TitleCheckReport sample = engine::checkTitle(u"/Titles/Tavrex/Tavrex.act");
    EXPECT_EQ(linesOf(sample), std::vector<std::string>{});
    EXPECT_TRUE(sample.isSound());
    EXPECT_GE(sample.checkedFiles.size(), 5u);
}

// The store is the only file that must exist: without its six companions the title is still sound
// with only the store checked, and without the store the single line says it cannot be read.
TEST_F(TitleCheckTest, CompanionsMayBeMissingButNotTheStore) {
    for (const char* extension : {"idx", "i00", "i01", "toc", "ttl", "tag"})
        std::filesystem::remove(m_device.host(file(extension)));
    TitleCheckReport storeOnly = engine::checkTitle(kStorePath);
    EXPECT_TRUE(storeOnly.isSound()) << testing::PrintToString(linesOf(storeOnly));
    EXPECT_EQ(storeOnly.checkedFiles, std::vector<std::string>{"Mini.act"});

    std::filesystem::remove(m_device.host(file("act")));
    TitleCheckReport none = engine::checkTitle(kStorePath);
    EXPECT_FALSE(none.isSound());
    EXPECT_EQ(linesOf(none), std::vector<std::string>{"Mini.act: cannot be read"});
}

// A broken copy: one field of one file changed. The patch answers the one
// diagnostic the check must print for it.
struct BrokenVariant {
    // The phrase naming the defect, shown through SCOPED_TRACE when a variant fails.
    const char* defect;
    const char* extension;
    TitleCheck check; // the check that catches it
    // Changes the bytes in place and returns the one line the check must print, often built from
    // fields it reads so the numbers match the built file.
    std::function<std::string(std::string& bytes)> patch;
};

const std::vector<BrokenVariant> kBrokenVariants = {
    {"truncated store", "act", TitleCheck::FixedParts,
     [](std::string& store) {
         // 5000 bytes end well before the name area at 10528, inside the record table.
         store.resize(5000);
         return "Mini.act: record table of 4 used and 512 spare slots runs past the end of the "
                "file (5000 bytes)";
     }},
    {"data base outside the file", "act", TitleCheck::FixedParts,
     [](std::string& store) {
         // 0x7fffffff is 2147483647, past both the name area's start and the file's end.
         putU32BE(store, 4, 0x7fffffff);
         return "Mini.act: dataBase 2147483647 is not between the name area at 10528 and the "
                "end of the file (" +
                std::to_string(store.size()) + " bytes)";
     }},
    {"record past the end", "act", TitleCheck::AreaBounds,
     [](std::string& store) {
         // Offset 0x10000000 is 268435456, beyond the content area, whose size is the file length
         // minus dataBase.
         putU32BE(store, storeRecord(2) + 8, 0x10000000);
         return "Mini.act: record 2: stored bytes at offset 268435456, " +
                std::to_string(getU32BE(store, storeRecord(2) + 12)) +
                " bytes long, lie outside the content area (" +
                std::to_string(store.size() - getU32BE(store, 4)) + " bytes)";
     }},
    {"name running past its area", "act", TitleCheck::AreaBounds,
     [](std::string& store) {
         // 10230 + 50 = 10280 reaches past the 10240-byte name area.
         putU32BE(store, storeRecord(1), 10230);
         putU16BE(store, storeRecord(1) + 4, 50);
         return "Mini.act: record 1: name at offset 10230, length 50, lies outside the name area "
                "(10240 bytes)";
     }},
    {"unsorted records", "act", TitleCheck::RecordOrder,
     [](std::string& store) {
         // Swapping records 1 and 2 puts "0/gamma.htm" before "0/beta.htm", reported on the later
         // record.
         std::string first = store.substr(storeRecord(1), 20);
         store.replace(storeRecord(1), 20, store.substr(storeRecord(2), 20));
         store.replace(storeRecord(2), 20, first);
         return "Mini.act: record 2: name \"0/beta.htm\" does not sort after \"0/gamma.htm\"";
     }},
    {"wrong first-letter entry", "act", TitleCheck::FirstLetters,
     [](std::string& store) {
         // Entry 36 is 'a', whose first name is record 3, "about/about.htm"; the patch points it
         // at record 2.
         putU16BE(store, kStoreLetters + 2 * 36, 2);
         return "Mini.act: first-letter entry 36 ('a'): says record 2, the first such name is "
                "record 3";
     }},
    {"first-letter entry for a letter no name has", "act", TitleCheck::FirstLetters,
     [](std::string& store) {
         // No stored name begins with 'A', so pointing entry 10 at record 0 is reported.
         putU16BE(store, kStoreLetters + 2 * 10, 0);
         return "Mini.act: first-letter entry 10 ('A'): says record 0, the first such name is "
                "none";
     }},
    {"unused first-letter entry", "act", TitleCheck::FirstLetters,
     [](std::string& store) {
         // Entry 63 stands for no letter, so any record number placed in it is reported.
         putU16BE(store, kStoreLetters + 2 * 63, 1);
         return std::string("Mini.act: first-letter entry 63 (unused): says record 1, the first "
                            "such name is none");
     }},
    {"stored file inflating short", "act", TitleCheck::StoredStreams,
     [](std::string& store) {
         // Raising the recorded size by 5 makes the stream inflate 5 bytes short of it.
         uint32_t size = getU32BE(store, storeRecord(0) + 16);
         putU32BE(store, storeRecord(0) + 16, size + 5);
         return "Mini.act: record 0: inflates to " + std::to_string(size) +
                " bytes, its size says " + std::to_string(size + 5);
     }},
    {"stored file inflating long", "act", TitleCheck::StoredStreams,
     [](std::string& store) {
         // One byte below the real size makes the stream inflate past it.
         uint32_t size = getU32BE(store, storeRecord(3) + 16);
         putU32BE(store, storeRecord(3) + 16, size - 1);
         return "Mini.act: record 3: inflates to more than its size of " +
                std::to_string(size - 1) + " bytes";
     }},
    {"stored stream with a bad checksum", "act", TitleCheck::StoredStreams,
     [](std::string& store) {
         // Changing the stream's last byte spoils the Adler-32 checksum that ends a zlib stream,
         // so it no longer decodes as one complete stream.
         store[storedStreamEnd(store, 1) - 1] ^= 0x5a;
         return std::string("Mini.act: record 1: stored bytes are not one complete zlib stream");
     }},
    {"stored bytes after the stream", "act", TitleCheck::StoredStreams,
     [](std::string& store) {
         // The stored length grows by 3, so three bytes after the stream are counted as the
         // record's.
         putU32BE(store, storeRecord(0) + 12, getU32BE(store, storeRecord(0) + 12) + 3);
         return std::string("Mini.act: record 0: 3 stored bytes follow the zlib stream");
     }},
    {"name area free block too small", "act", TitleCheck::FreeChains,
     [](std::string& store) {
         // The name area's first double word is the offset of its first free block, whose first
         // double word is its size.
         uint32_t head = getU32BE(store, kStoreNameArea);
         putU32BE(store, kStoreNameArea + head, 4);
         return "Mini.act: name area free block at " + std::to_string(head) +
                ": has size 4, below 8 bytes";
     }},
    {"name area free chain going backwards", "act", TitleCheck::FreeChains,
     [](std::string& store) {
         uint32_t head = getU32BE(store, kStoreNameArea);
         // Size 8 and a next link back to the block itself put the chain's second block before the
         // first block's end at head + 8.
         putU32BE(store, kStoreNameArea + head, 8);
         putU32BE(store, kStoreNameArea + head + 4, head);
         return "Mini.act: name area free block at " + std::to_string(head) +
                ": does not follow the previous block, which ends at " + std::to_string(head + 8);
     }},
    {"stored name inside free space", "act", TitleCheck::FreeChains,
     [](std::string& store) {
         uint32_t head = getU32BE(store, kStoreNameArea);
         // Record 3's name offset is moved onto the first free block of the name area.
         putU32BE(store, storeRecord(3), head);
         return "Mini.act: record 3: name at offset " + std::to_string(head) +
                " overlaps the free block at " + std::to_string(head) + " of the name area";
     }},
    {"stream shared by two records", "act", TitleCheck::AreaBounds,
     [](std::string& store) {
         // Giving record 2 record 0's stream offset makes two records claim the same stored bytes;
         // the line is reported on the later record.
         const uint32_t alpha = getU32BE(store, storeRecord(0) + 8);
         putU32BE(store, storeRecord(2) + 8, alpha);
         return "Mini.act: record 2: stream at offset " + std::to_string(alpha) + " (" +
                std::to_string(getU32BE(store, storeRecord(2) + 12)) +
                " bytes) overlaps the stream of record 0 at offset " + std::to_string(alpha) +
                " (" + std::to_string(getU32BE(store, storeRecord(0) + 12)) + " bytes)";
     }},
    {"stored name moved into its neighbour's", "act", TitleCheck::AreaBounds,
     [](std::string& store) {
         // XOR with 4 moves record 1's name offset four bytes so it overlaps record 2's name.
         // Lengths count the zero, so "0/beta.htm" takes 11 bytes and "0/gamma.htm" 12.
         const uint32_t beta = getU32BE(store, storeRecord(1)) ^ 4;
         putU32BE(store, storeRecord(1), beta);
         return "Mini.act: record 2: name at offset " +
                std::to_string(getU32BE(store, storeRecord(2))) +
                " (12 bytes) overlaps the name of record 1 at offset " + std::to_string(beta) +
                " (11 bytes)";
     }},
    {"stored name with a '.' folder", "act", TitleCheck::NameTexts,
     [](std::string& store) {
         // The same 11 bytes, so only the '.' folder makes the path wrong.
         store.replace(storedName(store, 0), 11, "0/./pha.htm");
         return std::string("Mini.act: record 0: name \"0/./pha.htm\" is not a path inside the "
                            "title folder");
     }},
    {"stored name with a backslash", "act", TitleCheck::NameTexts,
     [](std::string& store) {
         // Byte 5 of "about/about.htm" is its '/', and the line prints the backslash as \x5c.
         store[storedName(store, 3) + 5] = '\\';
         return std::string("Mini.act: record 3: name \"about\\x5cabout.htm\" is not a path "
                            "inside the title folder");
     }},
    {"stored name with a control byte", "act", TitleCheck::NameTexts,
     [](std::string& store) {
         // Byte 8 is the second 'o', printed as \x01.
         store[storedName(store, 3) + 8] = '\x01';
         return std::string("Mini.act: record 3: name \"about/ab\\x01ut.htm\" is not a path "
                            "inside the title folder");
     }},
    {"index list naming a missing index", "idx", TitleCheck::FileReadable,
     [](std::string& list) {
         // The first byte of the index list is the count of index files; a count of 3 needs a
         // Mini.i02 that was never built.
         list[0] = 3;
         return std::string("Mini.idx: lists 3 index files, but Mini.i02 is missing");
     }},
    {"index list counting too few index files", "idx", TitleCheck::FileReadable,
     [](std::string& list) {
         // A count of 1 leaves the built Mini.i01 unlisted.
         list[0] = 1;
         return std::string("Mini.idx: lists 1 index files, but Mini.i01 is also there");
     }},
    {"index block moved into its neighbour's", "i00", TitleCheck::AreaBounds,
     [](std::string& index) {
         // XOR with 0x10 moves entry 0's block 16 bytes, onto entry 1's block. "Acid" takes 10
         // bytes, a name padded to 6 and one 4-byte reference; "Aspirin" takes 16, an 8-byte name
         // part and two references.
         putU32BE(index, indexEntry(0), getU32BE(index, indexEntry(0)) ^ 0x10);
         return "Mini.i00: entry 0: block at offset " +
                std::to_string(getU32BE(index, indexEntry(0))) +
                " (10 bytes) overlaps the block of entry 1 at offset " +
                std::to_string(getU32BE(index, indexEntry(1))) + " (16 bytes)";
     }},
    {"index name cut short by its length", "i00", TitleCheck::AreaBounds,
     [](std::string& index) {
         // Length 6 makes the name end at its seventh byte, 'n', where the zero should be.
         putU16BE(index, indexEntry(1) + 4, 6);
         return std::string("Mini.i00: entry 1: name \"Aspiri\" lacks its zero");
     }},
    {"index name without its padding zero", "i00", TitleCheck::AreaBounds,
     [](std::string& index) {
         // "Acid" has its zero at byte 4 and a padding zero at byte 5 that makes the name part
         // even.
         index[indexBlock(index, 0) + 5] = 'x';
         return std::string(
             "Mini.i00: entry 0: name \"Acid\" lacks the zero that pads it to an even length");
     }},
    {"index entry without references", "i00", TitleCheck::TopicNumbers,
     [](std::string& index) {
         // A reference count of 0 leaves "Aspirin" leading nowhere.
         putU16BE(index, indexEntry(1) + 6, 0);
         return std::string("Mini.i00: entry 1: leads to no topic: its reference count is 0");
     }},
    {"index name holding a zero byte", "i00", TitleCheck::NameTexts,
     [](std::string& index) {
         // Entry 2 is "Gamma"; byte 2 is its first 'm', printed in escaped form.
         index[indexBlock(index, 2) + 2] = '\0';
         return std::string("Mini.i00: entry 2: name \"Ga\\x00ma\" holds a control byte");
     }},
    {"index name holding a tab", "i00", TitleCheck::NameTexts,
     [](std::string& index) {
         index[indexBlock(index, 2) + 2] = '\t';
         return std::string("Mini.i00: entry 2: name \"Ga\\x09ma\" holds a control byte");
     }},
    {"index term ending with a dot", "i00", TitleCheck::NameTexts,
     [](std::string& index) {
         // Byte 4 is the last character of "Gamma", so the name now ends in the trimmed character.
         index[indexBlock(index, 2) + 4] = '.';
         return std::string("Mini.i00: entry 2: name \"Gamm.\" begins or ends with a space, tab, "
                            "CR, LF or '.', which reading or lookups trim");
     }},
    {"index term ending with a space", "i00", TitleCheck::NameTexts,
     [](std::string& index) {
         index[indexBlock(index, 2) + 4] = ' ';
         return std::string("Mini.i00: entry 2: name \"Gamm \" begins or ends with a space, tab, "
                            "CR, LF or '.', which reading or lookups trim");
     }},
    {"truncated index", "i00", TitleCheck::FixedParts,
     [](std::string& index) {
         // 100 bytes do not even reach the first entry at 176.
         index.resize(100);
         return std::string("Mini.i00: file of 100 bytes is shorter than its header");
     }},
    {"index entry table past the end", "i00", TitleCheck::FixedParts,
     [](std::string& index) {
         // 32767 spare slots of 12 bytes carry the entry table far past the end of the file.
         putU16BE(index, 38, 0x7fff);
         return "Mini.i00: entry table of 3 entries and 32767 spare slots runs past the end of "
                "the file (" +
                std::to_string(index.size()) + " bytes)";
     }},
    {"index reference past topic count", "i00", TitleCheck::TopicNumbers,
     [](std::string& index) {
         // In Aspirin's block, the zero-padded name takes 8 bytes and each reference 4. The word 2
         // bytes into the second reference is its topic, set to 9 though only 4 stored files
         // exist.
         size_t block = indexStringArea(index) + getU32BE(index, indexEntry(1));
         // "Aspirin" and its zero: an even name part of 8 bytes, then references.
         putU16BE(index, block + 8 + 4 + 2, 9);
         return std::string("Mini.i00: entry 1: reference 1 leads to topic 9, not below the "
                            "topic count 4");
     }},
    {"unsorted index entries", "i00", TitleCheck::RecordOrder,
     [](std::string& index) {
         // Swapping the first two entries puts "Acid" after "Aspirin"; the line is reported on
         // entry 1.
         std::string first = index.substr(indexEntry(0), 12);
         index.replace(indexEntry(0), 12, index.substr(indexEntry(1), 12));
         index.replace(indexEntry(1), 12, first);
         return std::string(
             "Mini.i00: entry 1: \"Acid\" sorts before \"Aspirin\" of the entry above it");
     }},
    {"index references past the file", "i00", TitleCheck::AreaBounds,
     [](std::string& index) {
         // 16384 references claimed for Gamma cannot fit in what remains of the file.
         putU16BE(index, indexEntry(2) + 6, 0x4000);
         return std::string("Mini.i00: entry 2: 16384 references run past the end of the file");
     }},
    {"index first-letter entry off by one", "i00", TitleCheck::FirstLetters,
     [](std::string& index) {
         // The index's first-letter table lies at 104, two bytes per entry; entry 16 is 'G', whose
         // first name is entry 2, "Gamma".
         putU16BE(index, 104 + 2 * 16, 1);
         return std::string(
             "Mini.i00: first-letter entry 16 ('G'): says entry 1, the first such name is entry 2");
     }},
    {"contents link outside the node table", "toc", TitleCheck::ContentsLinks,
     [](std::string& contents) {
         // Node 1, Alpha, gets sibling 50 in a table of only 4 nodes.
         putU16BE(contents, contentsNode(1) + 14, 50);
         return std::string(
             "Mini.toc: node 1: next sibling 50 is outside the node table (4 nodes)");
     }},
    {"contents child outside the node table", "toc", TitleCheck::ContentsLinks,
     [](std::string& contents) {
         // A child count of 1 on the last node, 3, would make node 4 its first child.
         putU16BE(contents, contentsNode(3) + 12, 1);
         return std::string("Mini.toc: node 3: first child 4 is outside the node table (4 nodes)");
     }},
    {"contents loop", "toc", TitleCheck::ContentsLinks,
     [](std::string& contents) {
         // Node 2, Beta, gets node 1 as its next sibling, closing a loop among the children of
         // "Pages".
         putU16BE(contents, contentsNode(2) + 14, 1);
         return std::string("Mini.toc: node 2: next sibling 1 was already reached: the tree has a "
                            "loop");
     }},
    {"contents child count beyond the nodes that follow", "toc", TitleCheck::ContentsLinks,
     [](std::string& contents) {
         // 0x202 is 514, while only nodes 1 to 3 follow node 0.
         putU16BE(contents, contentsNode(0) + 12, 0x202);
         return std::string("Mini.toc: node 0: child count 514 is more than the 3 nodes that "
                            "follow it");
     }},
    {"contents child count above its children", "toc", TitleCheck::ContentsLinks,
     [](std::string& contents) {
         // Node 0 links two children, 1 and 2, through their sibling chain, so counts of 3 and 1
         // both disagree with it.
         putU16BE(contents, contentsNode(0) + 12, 3);
         return std::string("Mini.toc: node 0: child count 3, but 2 children are linked from "
                            "node 1");
     }},
    {"contents child count below its children", "toc", TitleCheck::ContentsLinks,
     [](std::string& contents) {
         putU16BE(contents, contentsNode(0) + 12, 1);
         return std::string("Mini.toc: node 0: child count 1, but 2 children are linked from "
                            "node 1");
     }},
    {"contents heading that lost its child count", "toc", TitleCheck::ContentsLinks,
     [](std::string& contents) {
         // A count of 0 makes "Pages" a leaf, so nothing reaches Alpha and Beta.
         putU16BE(contents, contentsNode(0) + 12, 0);
         return std::string(
             "Mini.toc: node 1: is not reached from node 0 (2 nodes are left out of the tree)");
     }},
    {"contents label cut short by its length", "toc", TitleCheck::AreaBounds,
     [](std::string& contents) {
         // Length 4 ends "Alpha" at its 'a', where the zero should be.
         putU16BE(contents, contentsNode(1) + 4, 4);
         return std::string("Mini.toc: node 1: label \"Alph\" lacks its zero");
     }},
    {"contents label inside the node table", "toc", TitleCheck::AreaBounds,
     [](std::string& contents) {
         // The node table with its header ends at 104 + 16 × 4 = 168, so offset 100 lies within
         // it.
         putU32BE(contents, contentsNode(1), 100);
         return std::string("Mini.toc: node 1: label at offset 100, length 5, lies inside the "
                            "node table (168 bytes with the header)");
     }},
    {"contents page that turned into a heading", "toc", TitleCheck::ContentsLinks,
     [](std::string& contents) {
         // Its first child would be node 2, its next sibling already: the
         // loop is the one diagnostic, not the child count it makes wrong.
         putU16BE(contents, contentsNode(1) + 12, 2);
         return std::string(
             "Mini.toc: node 1: next sibling 2 was already reached: the tree has a loop");
     }},
    {"contents label holding a control byte", "toc", TitleCheck::NameTexts,
     [](std::string& contents) {
         // Byte 1 of "Alpha" is its 'l'.
         contents[getU32BE(contents, contentsNode(1)) + 1] = '\x01';
         return std::string("Mini.toc: node 1: label \"A\\x01pha\" holds a control byte");
     }},
    {"contents sibling pointing back to a node not reached", "toc", TitleCheck::ContentsLinks,
     [](std::string& contents) {
         // Node 0 "Pages" loses its children, and About's next sibling leads
         // back to them: readers end a chain at a sibling before the node.
         putU16BE(contents, contentsNode(0) + 12, 0);
         putU16BE(contents, contentsNode(3) + 14, 1);
         return std::string(
             "Mini.toc: node 3: next sibling 1 lies before it, where readers end the chain");
     }},
    {"contents topic past topic count", "toc", TitleCheck::TopicNumbers,
     [](std::string& contents) {
         // Four stored files give topics 0 to 3 only.
         putU16BE(contents, contentsNode(3) + 10, 4);
         return std::string("Mini.toc: node 3: topic 4 is not below the topic count 4");
     }},
    {"contents label past the end", "toc", TitleCheck::AreaBounds,
     [](std::string& contents) {
         // An offset two bytes before the end leaves no room for the five bytes of "Pages".
         putU32BE(contents, contentsNode(0), uint32_t(contents.size()) - 2);
         return "Mini.toc: node 0: label at offset " + std::to_string(contents.size() - 2) +
                ", length 5, runs past the end of the file";
     }},
    {"topic titles count mismatch", "ttl", TitleCheck::TopicNumbers,
     [](std::string& titles) {
         // With 3 titles and 513 spare slots the record table still takes 516 slots, so the string
         // area stays in place and only the count is wrong.
         putU32BE(titles, 68, 3);
         putU16BE(titles, 38, 513);
         return std::string("Mini.ttl: holds 3 titles for 4 stored files");
     }},
    {"topic title past the end", "ttl", TitleCheck::AreaBounds,
     [](std::string& titles) {
         // 0x00ffffff is 16777215; the string area's size is the file minus the 72-byte header and
         // 516 twelve-byte slots.
         putU32BE(titles, 72 + 12 * 2, 0x00ffffff);
         return "Mini.ttl: record 2: title at offset 16777215, length " +
                std::to_string(getU16BE(titles, 72 + 12 * 2 + 4)) +
                ", lies outside the string area (" +
                std::to_string(titles.size() - 72 - 12 * (4 + 512)) + " bytes)";
     }},
    {"topic title moved into another's", "ttl", TitleCheck::AreaBounds,
     [](std::string& titles) {
         const uint32_t beta = getU32BE(titles, titleRecord(1));
         // Record 2's title now starts four bytes into record 1's title, "Beta".
         putU32BE(titles, titleRecord(2), beta + 4);
         return "Mini.ttl: record 2: title at offset " + std::to_string(beta + 4) +
                " (8 bytes) overlaps the title of record 1 at offset " + std::to_string(beta) +
                " (8 bytes)";
     }},
    {"topic title cut short by its length", "ttl", TitleCheck::AreaBounds,
     [](std::string& titles) {
         // Length 3 ends "Beta" at its 'a', where the zero should be.
         putU16BE(titles, titleRecord(1) + 4, 3);
         return std::string("Mini.ttl: record 1: title \"Bet\" lacks its zero");
     }},
    {"topic title holding a control byte", "ttl", TitleCheck::NameTexts,
     [](std::string& titles) {
         // Byte 1 of "Beta" is its 'e'.
         titles[titleText(titles, 1) + 1] = '\x1b';
         return std::string("Mini.ttl: record 1: title \"B\\x1bta\" holds a control byte");
     }},
    {"topic title position field", "ttl", TitleCheck::FixedParts,
     [](std::string& titles) {
         // Record 1's field at +10 gets 7.
         putU16BE(titles, 72 + 12 * 1 + 10, 7);
         return std::string("Mini.ttl: record 1: position field says 7");
     }},
    {"tab name past the end", "tag", TitleCheck::AreaBounds,
     [](std::string& tags) {
         // The word at 76 is tab 1's name length; 0x7000 is 28672, far beyond the file's end.
         putU16BE(tags, 70 + 4 * 1 + 2, 0x7000);
         return "Mini.tag: tab 1: name at offset " + std::to_string(getU16BE(tags, 74)) +
                ", length 28672, runs past the end of the file";
     }},
    {"tab order repeating a tab", "tag", TitleCheck::TabTail,
     [](std::string& tags) {
         // The tail starts after tab 1's name and its zero. Its order words are little-endian, so
         // byte 2 is the low byte of position 1, and setting it to 0 turns the order {0,1} into
         // {0,0}.
         size_t tailStart = getU16BE(tags, 74) + getU16BE(tags, 76) + 1;
         tags[tailStart + 2] = 0;
         return std::string("Mini.tag: display order: position 1 names tab 0, so the order is not "
                            "an arrangement of the 2 tabs");
     }},
};

// Each variant is written over its file, the whole title is checked, and the original bytes are
// restored before the next variant, so defects never add up. The check kind is compared only when
// exactly one problem came back, so problems[0] is never read from an empty report.
TEST_F(TitleCheckTest, EachBrokenVariantGivesItsOneDiagnostic) {
    for (const BrokenVariant& variant : kBrokenVariants) {
        SCOPED_TRACE(variant.defect);
        const std::string path = file(variant.extension);
        const std::string original = m_device.readFile(path);
        std::string broken = original;
        const std::string expected = variant.patch(broken);
        m_device.writeFile(path, broken);

        TitleCheckReport report = engine::checkTitle(kStorePath);
        EXPECT_FALSE(report.isSound());
        EXPECT_EQ(linesOf(report), std::vector<std::string>{expected});
        if (report.problems.size() == 1) {
            EXPECT_EQ(report.problems[0].check, variant.check);
        }

        m_device.writeFile(path, original);
    }
}

// Index files of other versions than 2 keep their names at file offsets,
// packed after the 8-byte entries with no heap around them: a block is its
// name part and references, and must stand after the entry table.
TEST(OlderIndexCheckTest, BlocksStayAfterTheEntryTableAndApart) {
    // A version 1 index has 8-byte entries whose blocks sit at plain file offsets after the entry
    // table.
    fixtures::IndexSpec shape;
    shape.version = 1;
    shape.entries = {{"Acid", {0}}, {"Beta", {1, 2}}, {"Gamma", {3}}};
    const std::string sound = fixtures::buildIndex(shape);
    // The entry table ends at 176 + 3 x 8 = 200; the blocks are 10, 14 and
    // 10 bytes long.
    const size_t firstEntry = 176;
    struct Case {
        const char* defect;
        std::function<void(std::string&)> patch;
        std::vector<std::string> lines;
    };
    // Blocks lie at 200, 210 and 224 and end at 234. Entry 1 sits at 184, so its offset field gets
    // 180, inside the entry table. Entry 0's reference count at firstEntry + 6 becomes 2, growing
    // its block from 10 to 14 bytes, past 210. Entry 1's name length at 176 + 8 + 4 becomes 12, so
    // "Beta" with its zero padded to 14, plus two references, makes 22 bytes, reaching past 224.
    const std::vector<Case> cases = {
        {"sound", [](std::string&) {}, {}},
        {"name inside the entry table",
         [&](std::string& index) { putU32BE(index, 184, 180); },
         {"Old.i00: entry 1: name at offset 180, length 4, lies outside the string area (file "
          "offsets 200 to 234)"}},
        {"references growing over the next block",
         [&](std::string& index) { putU16BE(index, firstEntry + 6, 2); },
         {"Old.i00: entry 1: block at offset 210 (14 bytes) overlaps the block of entry 0 at "
          "offset 200 (14 bytes)"}},
        {"name length growing over the next block",
         [&](std::string& index) { putU16BE(index, firstEntry + 8 + 4, 12); },
         {"Old.i00: entry 2: block at offset 224 (10 bytes) overlaps the block of entry 1 at "
          "offset 210 (22 bytes)"}},
    };
    // Each row checks a fresh copy of the sound file through its own sink and compares the printed
    // lines.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.defect);
        std::string index = sound;
        row.patch(index);
        std::vector<engine::TitleProblem> problems;
        engine::ProblemSink sink("Old.i00", problems);
        // 4 is the topic count that references are checked against.
        engine::checkIndexFile(std::as_bytes(std::span(index.data(), index.size())), 4, sink);
        std::vector<std::string> lines;
        for (const engine::TitleProblem& problem : problems)
            lines.push_back(problem.line());
        EXPECT_EQ(lines, row.lines);
    }
}

// Every kind of file, cut at many lengths and with bytes of its fixed parts
// overwritten, is checked to the end. A cut store is always unsound: its
// last stored stream ends the file.
TEST_F(TitleCheckTest, DamagedBytesNeverStopTheCheck) {
    using Check = std::function<void(std::span<const std::byte>, engine::ProblemSink&)>;
    // Each per-file check runs straight on bytes, without the title around it, using the small
    // title's topic count of 4.
    const std::map<std::string, Check> checks = {
        {"act", [](auto bytes, auto& sink) { engine::checkStoreFile(bytes, sink); }},
        {"i00", [](auto bytes, auto& sink) { engine::checkIndexFile(bytes, 4, sink); }},
        {"toc", [](auto bytes, auto& sink) { engine::checkContentsFile(bytes, 4, sink); }},
        {"ttl", [](auto bytes, auto& sink) { engine::checkTopicTitlesFile(bytes, 4, sink); }},
        {"tag", [](auto bytes, auto& sink) { engine::checkPageTabsFile(bytes, sink); }},
    };
    for (const auto& [extension, check] : checks) {
        SCOPED_TRACE(extension);
        const std::string original = m_device.readFile(file(extension));
        auto run = [&](const std::string& bytes) {
            std::vector<engine::TitleProblem> problems;
            engine::ProblemSink sink("damaged", problems);
            check(std::as_bytes(std::span(bytes.data(), bytes.size())), sink);
            return problems;
        };
        // The sound file must pass, so every later problem comes from the damage.
        ASSERT_TRUE(run(original).empty());
        // About 211 cut lengths per file, from 0 up to short of the whole file.
        const size_t step = std::max<size_t>(1, original.size() / 211);
        for (size_t length = 0; length < original.size(); length += step) {
            auto problems = run(original.substr(0, length));
            // For the other files the cuts only have to be checked to the end.
            if (extension == "act") {
                EXPECT_FALSE(problems.empty()) << "cut at " << length;
            }
        }
        // Each of the first 300 bytes (or every byte of a shorter file) is set in turn to 0x00,
        // 0x7f and 0xff. The problems are not inspected; the check only has to return.
        for (size_t at = 0; at < std::min<size_t>(original.size(), 300); ++at) {
            for (char scribble : {'\x00', '\x7f', '\xff'}) {
                std::string damaged = original;
                damaged[at] = scribble;
                run(damaged);
            }
        }
    }
}

} // namespace
