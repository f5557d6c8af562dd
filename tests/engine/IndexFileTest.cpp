// Reading index files in both entry layouts: entries, properties and form
// labels, lookup through the first-letter buckets, the displayed window, the
// index list, and damaged files.

#include "engine/TitleFixtures.h"
#include "support/TempDevice.h"

#include "library/engine/Collation.h"
#include "library/engine/IndexFile.h"
#include "library/engine/IndexList.h"
#include "platform/CodePage.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::DisplayStep;
using engine::IndexFile;
using fixtures::IndexEntrySpec;

// The reader opens the file by its device path, with a leading slash, while the test device writes
// it by the relative path below, so the two constants must name the same file.
constexpr auto kIndexPath = u"/T/Drug/drug.i00";
constexpr auto kIndexFile = "T/Drug/drug.i00";

// 8-bit text in the content code page, from UTF-8 source text.
std::string cp(std::string_view utf8) {
    // Accented names are stored as single 8-bit characters of code page 1252, so the sample's É, ß
    // and Ø are converted here to the bytes the index holds and the collation compares.
    return platform::toCodePage1252(platform::fromUtf8(utf8));
}

// Entries sorted by the folding collation, each leading to its own topics.
std::vector<IndexEntrySpec> sampleEntries() {
    // The names cover a leading parenthesis, a digit, accented letters, a sharp s, blanks around a
    // name and an Ø that sorts after every other entry, so each lookup case below meets a
    // different first-character rule.
    std::vector<IndexEntrySpec> entries = {
        {"(x) bracket", {1}},     {"3TC", {2, 3}},    {"Abacavir", {4}},
        {"Aspirin tablets", {5}}, {"Beta", {6}},      {"Cotrimoxazole", {7, 8, 9}},
        {cp("Éclair"), {10}},     {"Estrogen", {11}}, {cp("Straße"), {12}},
        {"Sulfa", {13}},          {" Zeta ", {14}},   {"Zidovudine", {15}},
        {cp("Ølfarbe"), {16}},
    };
    // Every call sorts the same list with the engine's own comparison, so the positions positionOf
    // reports agree between the fixture that was written and the expectations built later.
    std::sort(entries.begin(), entries.end(),
              [](auto& a, auto& b) { return engine::compare(a.name, b.name) < 0; });
    return entries;
}

// Compares the stored 8-bit bytes exactly, so accented names must be passed through cp before the
// search, and a name not in the list gives -1.
int32_t positionOf(const std::vector<IndexEntrySpec>& entries, const std::string& name) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name == name)
            return int32_t(i);
    }
    return -1;
}

// The parameter is the index file version: 2 gives 12-byte entries and 1 gives 8-byte entries, and
// every test here runs once for each.
class IndexFileTest : public ::testing::TestWithParam<uint16_t> {
protected:
    // Returns a new spec each time, so a test can change its entries or flags before install
    // without affecting the others.
    fixtures::IndexSpec shape() {
        fixtures::IndexSpec shape;
        shape.version = GetParam();
        shape.entries = sampleEntries();
        return shape;
    }
    // Must run before index.open, since the reader sees only what is on the device.
    void install(const fixtures::IndexSpec& shape) {
        device.writeFile(kIndexFile, fixtures::buildIndex(shape));
    }

    testing_support::TempDevice device;
    IndexFile index;
};

TEST_P(IndexFileTest, ReadsEntriesWithEvenPaddedNames) {
    auto s = shape();
    // Names of 4 and 5 characters both take 6 bytes before their references.
    s.entries = {{"Abcd", {1, 2}}, {"Abcde", {3}}, {"  Padded\t", {65535}}, {"Q", {}}};
    install(s);
    ASSERT_TRUE(index.open(kIndexPath));
    EXPECT_EQ(index.entryCount(), 4);
    EXPECT_EQ(index.version(), GetParam());
    // This test sets no index name, so the name read back is the spec's default one.
    EXPECT_EQ(index.name(), u"Main Index");
    struct Case {
        int32_t i;
        std::u16string name;
        std::vector<uint16_t> topics;
    } cases[] = {{0, u"Abcd", {1, 2}}, {1, u"Abcde", {3}}, {2, u"Padded", {65535}}, {3, u"Q", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.i);
        auto entry = index.entry(c.i);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, c.name);
        EXPECT_EQ(entry->topics, c.topics);
    }
    // entryName gives the stored 8-bit name with its surrounding blanks and tab trimmed, unlike
    // entry(), which gives UTF-16.
    EXPECT_EQ(index.entryName(2), "Padded");
    // A negative position, the first position past the four entries and one far beyond them all
    // answer nothing, from both accessors.
    for (int32_t outside : {-1, 4, 40000}) {
        EXPECT_FALSE(index.entry(outside));
        EXPECT_FALSE(index.entryName(outside));
    }
}

TEST_P(IndexFileTest, LooksTextUpThroughItsBucket) {
    install(shape());
    ASSERT_TRUE(index.open(kIndexPath));
    auto entries = sampleEntries();
    // Expected positions are looked up by name, so the cases hold whatever order the collation
    // puts the entries in.
    auto at = [&](const std::string& name) { return positionOf(entries, name); };
    struct Case {
        const char* what;
        std::u16string typed;
        int32_t position;
        bool found;
    } cases[] = {
        {"exact", u"Abacavir", at("Abacavir"), true},
        {"case and accents fold", u"ECLAIR", at(cp("Éclair")), true},
        {"spaces and a hyphen are skipped to the bucket", u"  -Zeta", at(" Zeta "), true},
        {"trailing dots and blanks are trimmed", u"beta. \t", at("Beta"), true},
        {"e acute uses the bucket of E", u"\u00e9", at(cp("Éclair")), false},
        {"sharp s uses the bucket of S", u"stra\u00dfe", at(cp("Straße")), true},
        {"ss sorts with sharp s", u"strasse", at(cp("Straße")), true},
        {"an opening parenthesis searches the whole index", u"(x", at("(x) bracket"), false},
        {"a digit", u"3tc", at("3TC"), true},
        {"between entries answers the one after", u"Cox", at(cp("Éclair")), false},
        {"beyond every entry answers the last", u"\u00d8\u00d8", int32_t(entries.size()) - 1,
         false},
        {"empty text", u"", -1, false},
        {"only blanks and dots", u" .\t.", -1, false},
    };
    // position is the entry at or after the typed text in collation order. found is true only when
    // that entry matches the text after folding and trimming; a shorter prefix such as "é" lands
    // on Éclair with found false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = index.lookup(c.typed, true);
        EXPECT_EQ(result.position, c.position);
        EXPECT_EQ(result.found, c.found);
    }
}

// The third argument is the lookup mode. With mode 8, "aspirin" is found at "Aspirin tablets" but
// "aspiri" is not. With mode 0, "aspirin" is not found, since no entry is that whole name.
TEST_P(IndexFileTest, PrefixPassFindsWholeWordsOnly) {
    install(shape());
    ASSERT_TRUE(index.open(kIndexPath));
    auto entries = sampleEntries();
    struct Case {
        std::u16string typed;
        bool useFolding;
        int mode;
        bool found;
    } cases[] = {
        {u"aspirin", true, 0, false}, {u"aspirin", true, 8, true},   {u"aspiri", true, 8, false},
        {u"aspirin", false, 8, true}, {u"abacavir", false, 0, true}, {u"zidovudin", false, 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.typed) + " mode " + std::to_string(c.mode));
        auto result = index.lookup(c.typed, c.useFolding, c.mode);
        EXPECT_EQ(result.found, c.found);
        // None of these typed texts is empty, so each lookup lands on some entry even when nothing
        // is found.
        EXPECT_GE(result.position, 0);
    }
    EXPECT_EQ(index.lookup(u"aspirin", true, 8).position, positionOf(entries, "Aspirin tablets"));
}

TEST_P(IndexFileTest, ClampsPositionAndMovesTheDisplayedWindow) {
    auto s = shape();
    // Keeps the first ten sorted entries, so valid positions run from 0 to 9.
    s.entries.resize(10);
    install(s);
    ASSERT_TRUE(index.open(kIndexPath));
    struct Position {
        int32_t asked, kept;
    } positions[] = {{-3, 0}, {0, 0}, {9, 9}, {10, 9}, {1000, 9}};
    for (const auto& p : positions) {
        index.setPosition(p.asked);
        EXPECT_EQ(index.position(), p.kept) << p.asked;
    }

    // Captures the position together with the names of the loaded window, so each step checks
    // both.
    auto names = [&] {
        std::vector<std::u16string> shown;
        for (const auto& entry : index.displayed())
            shown.push_back(entry.name);
        return std::pair(index.position(), shown);
    };
    auto name = [&](int i) { return index.entry(i)->name; };
    index.setPosition(2);
    // Forward loads the given number of entries starting at the current position and leaves the
    // position there. OneBefore moves the window back one, and OneAfter moves it forward one.
    index.loadDisplayed(3, DisplayStep::Forward);
    EXPECT_EQ(names(), std::pair(2, std::vector{name(2), name(3), name(4)}));
    index.loadDisplayed(3, DisplayStep::OneBefore);
    EXPECT_EQ(names(), std::pair(1, std::vector{name(1), name(2), name(3)}));
    index.loadDisplayed(3, DisplayStep::OneAfter);
    EXPECT_EQ(names(), std::pair(2, std::vector{name(2), name(3), name(4)}));
    index.setPosition(8);
    index.loadDisplayed(4, DisplayStep::Forward); // stops at the last entry
    EXPECT_EQ(names(), std::pair(8, std::vector{name(8), name(9)}));
    // EndingHere makes the window end at the current entry and moves the position to its start:
    // from 8 with 4 entries the start is 8 - 4 + 1 = 5.
    index.loadDisplayed(4, DisplayStep::EndingHere);
    EXPECT_EQ(names(), std::pair(5, std::vector{name(5), name(6), name(7), name(8)}));
    index.setPosition(1);
    // From 1 the start would be 1 - 4 + 1 = -2, so it is clamped to the first entry.
    index.loadDisplayed(4, DisplayStep::EndingHere);
    EXPECT_EQ(index.position(), 0);
}

// Records are split at their first '=', so "Edition=3=b" keeps "3=b" as its value. The Date record
// becomes the date rather than a listed pair. In a form index (flags 0x101), records starting with
// "CB" fill the form labels in a fixed slot order, other records are dropped, and no pairs are
// listed.
TEST_P(IndexFileTest, ReadsPropertiesAndFormLabels) {
    struct Case {
        const char* what;
        uint16_t flags;
        std::vector<std::string> properties;
        std::vector<std::pair<std::string, std::string>> pairs;
        engine::IndexDate date;
        std::vector<std::optional<std::u16string>> labels;
    } cases[] = {
        {"ordinary index",
         1,
         {"Date=2024-01-31", "Publisher=Quorvel", "Empty=", "Edition=3=b"},
         {{"Publisher", "Quorvel"}, {"Empty", ""}, {"Edition", "3=b"}},
         {2024, 1, 31},
         {}},
        {"a record without '=' ends the list", 1, {"A=1", "broken", "B=2"}, {{"A", "1"}}, {}, {}},
        {"a record over 999 characters ends the list",
         1,
         {"A=1", "Long=" + std::string(995, 'x'), "B=2"},
         {{"A", "1"}},
         {},
         {}},
        {"form index",
         0x101,
         {"CBall=All", "CBany=Any", "CBresult=Found", "Other=x", "CBsearch=Go", "CBselected=Chosen",
          "CBallfullform=All of", "CBanyfullform=Any of"},
         {},
         {},
         {u"All", u"Any", u"Found", u"Go", u"Chosen", u"All of", u"Any of"}},
        {"form record over 99 characters",
         0x101,
         {"CBall=" + std::string(93, 'x'), "CBany=" + std::string(94, 'y')},
         {},
         {},
         {std::u16string(93, u'x'), std::nullopt}},
    };
    // One IndexFile object is reopened for every case, so open must drop whatever the previous
    // file left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = shape();
        s.flags = c.flags;
        s.properties = c.properties;
        install(s);
        ASSERT_TRUE(index.open(kIndexPath));
        EXPECT_EQ(index.properties(), c.pairs);
        EXPECT_EQ(index.date().year, c.date.year);
        EXPECT_EQ(index.date().month, c.date.month);
        EXPECT_EQ(index.date().day, c.date.day);
        for (int k = 0; k < engine::kFormLabelCount; ++k) {
            // Slots past the case's list expect no label. In the last case "CBall=" plus 93
            // characters makes 99 and is kept, while "CBany=" plus 94 makes 100 and is dropped.
            auto expected = k < int(c.labels.size()) ? c.labels[k] : std::nullopt;
            EXPECT_EQ(index.formLabel(k), expected) << k;
        }
        // The entries are still read where the properties end.
        EXPECT_EQ(index.entry(0)->name, u"(x) bracket");
    }
}

// Entries begin at byte 176. Before them, the entry count is a big-endian 16-bit value at byte
// 102, followed by the letter table of 36 big-endian 16-bit values at bytes 104 to 175. Within the
// first entry, the 32-bit name offset, the name length and the reference count sit at +0, +4 and
// +6.
TEST_P(IndexFileTest, DamagedFilesAnswerNone) {
    // The entry size decides where a cut lands half-way through the first entry.
    size_t entrySize = GetParam() == 2 ? 12 : 8;
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        // An entry table that does not fit in the file is no index at all.
        bool refusedAtOpen = false;
    } cases[] = {
        {"entry count beyond the file", [](std::string& b) { fixtures::putU16BE(b, 102, 0xFFFF); },
         true},
        {"name offset past the file",
         [](std::string& b) { fixtures::putU32BE(b, 176, 0x7FFFFFFF); }},
        {"name running past the file",
         [](std::string& b) { fixtures::putU16BE(b, 176 + 4, 0xFFFF); }},
        {"reference count too big for the file",
         [](std::string& b) { fixtures::putU16BE(b, 176 + 6, 0xFFFF); }},
        {"letter table pointing past the entries",
         [](std::string& b) {
             // Each of the 36 buckets is pointed at an entry in the 0x7000 range, far beyond the
             // thirteen entries built.
             for (int k = 0; k < 36; ++k)
                 fixtures::putU16BE(b, 104 + 2 * k, 0x7000 + k);
         }},
        {"file cut inside the entry table",
         [entrySize](std::string& b) { b.resize(176 + entrySize / 2); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = shape();
        // Without spare slots the built file holds only the sample's entries.
        s.spareSlots = 0;
        std::string bytes = fixtures::buildIndex(s);
        c.damage(bytes);
        device.writeFile(kIndexFile, bytes);
        ASSERT_EQ(index.open(kIndexPath), !c.refusedAtOpen);
        if (c.refusedAtOpen)
            continue;
        // These calls are only required not to crash; a damaged entry may answer nothing.
        for (int32_t i : {0, 1, 100, 65534})
            EXPECT_NO_FATAL_FAILURE(index.entry(i));
        auto result = index.lookup(u"Zidovudine", true, 8);
        // A lookup must stay inside the entries; max keeps the bound at 1 when the damage leaves
        // no entries.
        EXPECT_LT(result.position, std::max(index.entryCount(), 1));
        // 60000 is clamped to the last entry, and the window may come back shorter than asked, but
        // never longer.
        index.setPosition(60000);
        index.loadDisplayed(20, DisplayStep::Forward);
        EXPECT_LE(index.displayed().size(), 20u);
    }
    // 175 zero bytes end one byte before the first entry could begin, so the file is refused.
    device.writeFile(kIndexFile, std::string(175, '\0'));
    EXPECT_FALSE(index.open(kIndexPath));
}

// Runs the suite for versions 2 and 1, naming each run by its entry size for the test output.
INSTANTIATE_TEST_SUITE_P(BothEntryLayouts, IndexFileTest, ::testing::Values(2, 1),
                         [](const auto& info) {
                             return info.param == 2 ? "TwelveByteEntries" : "EightByteEntries";
                         });

// The list file holds a 32-bit count of the numbered index files beside it.
class IndexListTest : public ::testing::Test {
protected:
    // The count is written least significant byte first.
    void writeList(uint32_t count) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = char(count >> (8 * i));
        device.writeFile("T/Drug/drug.idx", bytes);
    }
    // Each index gets a Key property equal to its own name, so a property lookup shows which index
    // answered. Entry i refers to topic i.
    void writeIndex(const std::string& extension, const std::string& name, size_t entries) {
        fixtures::IndexSpec shape;
        shape.name = name;
        shape.properties = {"Key=" + name};
        for (size_t i = 0; i < entries; ++i)
            shape.entries.push_back({"Entry" + std::to_string(i), {uint16_t(i)}});
        device.writeFile("T/Drug/drug." + extension, fixtures::buildIndex(shape));
    }

    testing_support::TempDevice device;
    engine::IndexList list;
};

// indexFilePath replaces the extension with 'i' and the number, using at least two digits.
TEST_F(IndexListTest, OpensNumberedFilesAndDropsEmptyOnes) {
    EXPECT_EQ(engine::indexFilePath(u"/T/Drug/drug.idx", 0), u"/T/Drug/drug.i00");
    EXPECT_EQ(engine::indexFilePath(u"/T/Drug/drug.idx", 10), u"/T/Drug/drug.i10");
    EXPECT_EQ(engine::indexFilePath(u"/T/Drug/drug.idx", 123), u"/T/Drug/drug.i123");
    // The count is 12, but only .i00 to .i10 are written, and .i04 is written with no entries.
    writeList(12);
    for (int n = 0; n <= 10; ++n) {
        char extension[8];
        snprintf(extension, sizeof extension, "i%02d", n);
        writeIndex(extension, "Index " + std::to_string(n), n == 4 ? 0 : 2);
    }
    ASSERT_TRUE(list.loadList(u"/T/Drug/drug.idx"));
    ASSERT_EQ(list.size(), 10u); // .i04 is empty and .i11 is missing
    EXPECT_EQ(list.at(0)->name(), u"Index 0");
    // With .i04 dropped, every later index moves up one place, so place 4 holds Index 5.
    EXPECT_EQ(list.at(4)->name(), u"Index 5");
    EXPECT_EQ(list.at(9)->name(), u"Index 10");
    // Every index has a Key, yet the answer is Index 0's value, and the key is matched
    // case-sensitively.
    EXPECT_EQ(list.property(u"Key"), u"Index 0");
    EXPECT_FALSE(list.property(u"key"));
    EXPECT_EQ(list.at(10), nullptr);
}

// The count behaves as signed, so 0x80000000 is refused like 0. A huge positive count still loads
// the single index that exists.
TEST_F(IndexListTest, RejectsListsWithoutUsableIndexes) {
    writeIndex("i00", "Only", 1);
    struct Case {
        const char* what;
        std::optional<uint32_t> count;
        bool loads;
    } cases[] = {
        {"missing list", std::nullopt, false},
        {"count 0", 0u, false},
        {"negative count", 0x80000000u, false},
        {"count far beyond the files", 0x7FFFFFFFu, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // std::filesystem::remove gives false rather than throwing when the file is absent, so
        // each case starts with no list, which the first case relies on.
        std::filesystem::remove(device.host("T/Drug/drug.idx"));
        if (c.count)
            writeList(*c.count);
        EXPECT_EQ(list.loadList(u"/T/Drug/drug.idx"), c.loads);
        // The list object is reused, so a failed load must also leave it empty.
        EXPECT_EQ(list.size(), c.loads ? 1u : 0u);
    }
}

} // namespace
