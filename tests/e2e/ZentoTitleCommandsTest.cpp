// zento's title commands run as the built tool on a small title that zento
// make builds from a source folder written here: dump of every kind of title
// and user file (as JSON and as text), cat of stored pages and pictures,
// lookup in an index, check of the title and of damaged copies, and files
// that cannot be read as their kind.

#include "library/engine/BookmarkList.h"

#include "library/engine/TopicStore.h"
#include "support/TempDevice.h"
#include "support/ZentoRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using testing_support::runZento;
using testing_support::TempDevice;
using testing_support::ZentoRun;

// Pages in code page 1252 ("\xe9" is é, "\xe8" is è).
const std::string kMenierePage = "<html><head><title>M\xe9ni\xe8re's disease</title></head>"
                                 "<body><p>M\xe9ni\xe8re's disease: vertigo, tinnitus and "
                                 "hearing loss.</p></body></html>";
// The byte sizes of these pages are the "size" values the store dump must report, so editing a
// page changes the expected dump with it.
const std::string kVertigoPage =
    "<html><head><title>Vertigo</title></head><body>Vertigo in adults.</body></html>";
const std::string kChildVertigoPage =
    "<html><head><title>Vertigo (child)</title></head><body>Vertigo in children.</body></html>";
const std::string kElderlyVertigoPage = "<html><head><title>Vertigo (elderly)</title></head>"
                                        "<body>Vertigo after 65.</body></html>";
const std::string kBetahistinePage = "<html><head><title>Betahistine</title></head><body>8 to 16 "
                                     "mg three times daily.</body></html>";
// This page has no title element, so its entry in the titles dump is the empty string.
const std::string kLegalPage = "<html><body>Sample data, not for clinical use.</body></html>";
// The length is passed explicitly because the literal holds NUL bytes; building from the bare
// pointer would stop at the first NUL and drop the rest of the 22 bytes.
const std::string kEarPicture = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\0\x01", 22);

// The manifest is UTF-8; the builder writes its texts in code page 1252.
const char* const kManifest = R"({
  "product": "Otora",
  "title": "Otora Test Title",
  "date": "2026-03-15",
  "contentsName": "Otora Contents",
  "pages": [
    { "file": "0/meniere.htm", "seeAlso": ["0/betahistine.htm", "0/vertigo.htm"] },
    { "file": "0/2vertigo.htm", "flags": 256 },
    { "file": "0/ear.png", "title": "Ear" }
  ],
  "indexes": [
    { "name": "Main Index",
      "properties": { "Edition": "2", "Publisher": "Otora Médica" },
      "terms": [
        { "term": "Vertigo",
          "pages": ["0/vertigo.htm", "0/1vertigo.htm", "0/2vertigo.htm", "0/meniere.htm"] },
        { "term": "Ménière's disease", "pages": ["0/meniere.htm", "0/betahistine.htm"] },
        { "term": "Betahistine", "pages": ["0/betahistine.htm"] },
        { "term": "Ear", "pages": ["0/ear.png"] }
      ] },
    { "name": "Pictures", "folding": false,
      "terms": [ { "term": "Ear", "pages": ["0/ear.png"] } ] }
  ],
  "contents": [
    { "label": "Ear disorders", "children": [
      { "label": "Ménière's disease", "page": "0/meniere.htm" },
      { "label": "Vertigo", "page": "0/vertigo.htm" } ] },
    { "label": "Drugs", "page": "0/betahistine.htm", "children": [
      { "label": "Betahistine", "page": "0/betahistine.htm" } ] },
    { "label": "Legal notice", "page": "about/legal.htm" }
  ],
  "tabs": [ { "name": "Adult" }, { "name": "Child", "display": "Kinder ≤ 12" }, { "name": "Âgé" } ]
})";

// Stored-file numbers: the files in byte order of their names.
enum StoredNumber : int {
    // Stored numbers follow the byte order of the names, not the manifest's order: digits sort
    // before lowercase letters, so "0/1vertigo.htm" (0) and "0/2vertigo.htm" (1) come before
    // "0/betahistine.htm" (2).
    kChildVertigo,   // 0/1vertigo.htm
    kElderlyVertigo, // 0/2vertigo.htm
    kBetahistine,    // 0/betahistine.htm
    kEar,            // 0/ear.png
    kMeniere,        // 0/meniere.htm
    kVertigo,        // 0/vertigo.htm
    // "about/legal.htm" is last (6) because 'a' sorts after every name starting with '0'.
    kLegal,          // about/legal.htm
};

// The see-also table the builder puts before the Ménière page: a count, then
// the pages' numbers, all 16-bit big-endian.
const std::string kMeniereSeeAlso =
    std::string("\0\x02\0", 3) + char(kBetahistine) + '\0' + char(kVertigo);

// Little-endian bytes of user files, written by hand.
class LittleEndianBytes {
public:
    // Low byte first: 0x1234 is written as 0x34, then 0x12.
    LittleEndianBytes& u16(uint16_t value) {
        m_bytes += char(value & 0xFF);
        m_bytes += char(value >> 8);
        return *this;
    }
    // Built from two u16 calls, low half first, so u32(1) writes 01 00 00 00.
    LittleEndianBytes& u32(uint32_t value) {
        return u16(uint16_t(value)).u16(uint16_t(value >> 16));
    }
    // UTF-16 text and its terminator.
    LittleEndianBytes& text(std::u16string_view text) {
        // Each UTF-16 code unit is written as it is, so a character outside the basic plane would
        // go out as two units.
        for (char16_t unit : text)
            u16(unit);
        // The terminator is two zero bytes; the notes lengths below count it, which is why they
        // add 1 to the text size.
        return u16(0);
    }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Reads four bytes most significant first, so 00 00 01 02 gives 258. Bytes past the end are
// skipped, so an offset beyond the string gives 0, which the stored-size check in the dump test
// catches.
uint32_t bigEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = at; i < at + 4 && i < bytes.size(); ++i)
        value = value << 8 | uint8_t(bytes[i]);
    return value;
}

// Joins the arguments with a trailing space; only used in failure messages.
std::string argumentsShown(const std::vector<std::string>& arguments) {
    std::string shown;
    for (const std::string& argument : arguments)
        shown += argument + ' ';
    return shown;
}

// A device holding the source folder and the title zento make built from it
// in T/Otora.
class ZentoTitleCommands : public testing::Test {
protected:
    // A fatal assertion here stops the test body from running, so every test can rely on a title
    // that zento make has built.
    void SetUp() override {
        m_device.writeFile("Source/title.json", kManifest);
        // Pointers avoid copying the page constants. The order here does not set the stored
        // numbers, which follow the byte order of the names.
        const std::pair<const char*, const std::string*> files[] = {
            {"0/meniere.htm", &kMenierePage},
            {"0/vertigo.htm", &kVertigoPage},
            {"0/1vertigo.htm", &kChildVertigoPage},
            {"0/2vertigo.htm", &kElderlyVertigoPage},
            {"0/betahistine.htm", &kBetahistinePage},
            {"about/legal.htm", &kLegalPage},
            {"0/ear.png", &kEarPicture},
        };
        for (const auto& [name, bytes] : files)
            m_device.writeFile(std::string("Source/") + name, *bytes);
        // The output folder must be T/Otora, because titleFile and every test read the title from
        // there.
        ZentoRun made =
            runZento(m_device, {"make", m_device.host("Source"), "-o", m_device.host("T/Otora")});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    // Returns the host path of a file in the built title, as the zento command line needs it.
    std::string titleFile(const std::string& name) const {
        return m_device.host("T/Otora/" + name).string();
    }

    // The JSON dump of a file; null when zento failed.
    json dumpJson(const std::string& file) {
        // Failure is recorded but not fatal, so the other cases in a loop still run.
        ZentoRun run = runZento(m_device, {"dump", "--json", file});
        EXPECT_EQ(run.exitCode, 0) << file << ": " << run.err;
        // With exceptions off, unparsable output becomes a discarded value and a failed run
        // becomes null; either way the comparison fails with a message instead of throwing.
        return run.exitCode == 0 ? json::parse(run.out, nullptr, false) : json();
    }

    // A new fixture, and so a new device, is built for each test.
    TempDevice m_device;
};

// The compressed size cannot be known in advance, so it is read from the store itself. For
// kMeniere (4), the offset is 80 + 20 × 4 + 12 = 172.
json topic(int number, const std::string& name, int flags, size_t size, const std::string& store) {
    // The stored (compressed) size as the record table holds it: 20-byte
    // records from offset 80, the stored size at 12.
    uint32_t stored = bigEndian32(store, 80 + 20 * size_t(number) + 12);
    return {
        {"number", number}, {"name", name}, {"flags", flags}, {"size", size}, {"stored", stored}};
}

TEST_F(ZentoTitleCommands, MadeTitleDumpsAsJson) {
    // The store's raw bytes, used only to read each topic's stored size.
    const std::string store = m_device.readFile("T/Otora/Otora.act");
    // The manifest date "2026-03-15" is expected as the number 20260315. The Ménière topic gets
    // flags 0x800 and a size 6 bytes larger than its page, because its see-also table (a count and
    // two numbers of 2 bytes each) is stored before it.
    const json storeDump = {
        {"title", "Otora Test Title"},
        {"date", 20260315},
        {"version", 2},
        {"topics",
         {topic(kChildVertigo, "0/1vertigo.htm", 0, kChildVertigoPage.size(), store),
          topic(kElderlyVertigo, "0/2vertigo.htm", 256, kElderlyVertigoPage.size(), store),
          topic(kBetahistine, "0/betahistine.htm", 0, kBetahistinePage.size(), store),
          topic(kEar, "0/ear.png", 0, kEarPicture.size(), store),
          topic(kMeniere, "0/meniere.htm", 0x800, kMeniereSeeAlso.size() + kMenierePage.size(),
                store),
          topic(kVertigo, "0/vertigo.htm", 0, kVertigoPage.size(), store),
          topic(kLegal, "about/legal.htm", 0, kLegalPage.size(), store)}}};
    // Both sides of the later comparison read "stored" from the same file, so this check is what
    // shows the record table really holds a size at that offset.
    for (const json& each : storeDump["topics"])
        EXPECT_GT(each["stored"].get<uint32_t>(), 0u) << each;

    // Builds one expected index entry: a term and its topic numbers.
    auto entry = [](const std::string& name, std::vector<int> topics) {
        return json{{"name", name}, {"topics", topics}};
    };
    // Entries are sorted by term, while each entry's topics keep the manifest's page order:
    // Vertigo lists 5, 0, 1, 4. Flags is 1 here and 0 for Pictures, which sets "folding": false.
    const json mainIndex = {
        {"name", "Main Index"},
        {"flags", 1},
        {"version", 2},
        {"entries",
         {entry("Betahistine", {kBetahistine}), entry("Ear", {kEar}),
          entry("Ménière's disease", {kMeniere, kBetahistine}),
          entry("Vertigo", {kVertigo, kChildVertigo, kElderlyVertigo, kMeniere})}},
        {"properties", {{"Edition", "2"}, {"Publisher", "Otora Médica"}}}};
    // An index with no properties in the manifest dumps an empty object, not null.
    const json picturesIndex = {{"name", "Pictures"},
                                {"flags", 0},
                                {"version", 2},
                                {"entries", {entry("Ear", {kEar})}},
                                {"properties", json::object()}};

    // Nodes are listed in preorder. "children" counts the direct children and "next" is the index
    // of the next sibling, 0 for none: "Ear disorders" (0) has 2 children and its next is 3
    // ("Drugs"), whose next is 5.
    auto node = [](const std::string& label, json topicNumber, int children, int next) {
        return json{
            {"label", label}, {"topic", topicNumber}, {"children", children}, {"next", next}};
    };
    // "Ear disorders" has no page, so its topic is null.
    const json contents = {
        {"name", "Otora Contents"},
        {"nodes",
         {node("Ear disorders", nullptr, 2, 3), node("Ménière's disease", kMeniere, 0, 2),
          node("Vertigo", kVertigo, 0, 0), node("Drugs", kBetahistine, 1, 5),
          node("Betahistine", kBetahistine, 0, 0), node("Legal notice", kLegal, 0, 0)}}};

    // Titles come in stored-number order. The picture takes "Ear" from the manifest, and the legal
    // page, which has no title element, gives "". The 1252 text of the pages comes back as UTF-8.
    const json topicTitles = {{"titles",
                               {"Vertigo (child)", "Vertigo (elderly)", "Betahistine", "Ear",
                                "Ménière's disease", "Vertigo", ""}}};

    // A tab without "display" shows its name; "order" keeps the manifest's order.
    const json pageTabs = {{"tabs",
                            {{{"name", "Adult"}, {"display", "Adult"}},
                             {{"name", "Child"}, {"display", "Kinder ≤ 12"}},
                             {{"name", "Âgé"}, {"display", "Âgé"}}}},
                           {"order", {0, 1, 2}}};

    // Each title file the make step wrote, paired with its whole expected JSON dump.
    const std::pair<const char*, const json*> cases[] = {
        {"Otora.act", &storeDump}, {"Otora.i00", &mainIndex},   {"Otora.i01", &picturesIndex},
        {"Otora.toc", &contents},  {"Otora.ttl", &topicTitles}, {"Otora.tag", &pageTabs},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(dumpJson(titleFile(name)), *expected) << name;
}

TEST_F(ZentoTitleCommands, UserFilesDumpAsJson) {
    // Bookmarks as the reader saves them: a page of a title and a plain file.
    engine::BookmarkList bookmarks;
    // A TitleLocation dumps as kind 1 with its title, and a FileLocation as kind 0 with a null
    // title.
    bookmarks.add({u"Ménière's disease",
                   std::make_unique<engine::TitleLocation>(u"/T/Otora/0/meniere.htm", u"Otora")});
    bookmarks.add(
        {u"Notes ≥ 2026", std::make_unique<engine::FileLocation>(u"/My Documents/n.txt")});
    // Saved through the engine, so the dump is checked against the bytes the reader itself writes.
    ASSERT_TRUE(bookmarks.save(u"/T/Otora/Otora.bmk"));
    // A list with no bookmarks must still save, and it dumps as an empty "items" array.
    ASSERT_TRUE(engine::BookmarkList().save(u"/T/Otora/Empty.bmk"));

    // History by hand: the same page visited under two names, as stored.
    LittleEndianBytes historyItems;
    // Each item is its name, a 32-bit 1, the path, another 1, and the title; dumped, it shows kind
    // 1.
    for (std::u16string_view name : {u"Vertigo", u"Vertigo again"})
        historyItems.text(name).u32(1).text(u"/T/Otora/0/vertigo.htm").u32(1).text(u"Otora");
    LittleEndianBytes history;
    // The header is the item count, then the byte length of the items that follow.
    history.u32(2).u32(uint32_t(historyItems.bytes().size()));
    m_device.writeFile("T/Otora/Otora.hty", history.bytes() + historyItems.bytes());

    LittleEndianBytes notes;
    // Note count 2, then layout version 1, which the dump reports as "version".
    notes.u16(2).u16(1);
    for (std::u16string_view part :
         {u"Ménière's disease", u"Ask about tinnitus.", u"Vertigo", u"Dose ≤ 16 mg"})
        notes.u16(uint16_t(part.size() + 1)).text(part);
    m_device.writeFile("T/Otora/Otora.ant", notes.bytes());

    // Legacy notes: each note's text, its page's stored path, 4 unused bytes
    // and an unused string.
    LittleEndianBytes legacyNote;
    // A legacy note's page path becomes its key in the dump, and it dumps as version 0.
    legacyNote.text(u"Old note").text(u"/T/Otora/0/meniere.htm").u32(0).text(u"");
    LittleEndianBytes legacyNotes;
    // Count 1, then the byte length of the note data.
    legacyNotes.u32(1).u32(uint32_t(legacyNote.bytes().size()));
    m_device.writeFile("T/Otora/Legacy.ant", legacyNotes.bytes() + legacyNote.bytes());

    // Builds one expected bookmark or history item; title is null for a plain file.
    auto item = [](const std::string& name, int kind, const std::string& path, json title) {
        return json{{"name", name}, {"kind", kind}, {"path", path}, {"title", title}};
    };
    const json bookmarkDump = {{"items",
                                {item("Ménière's disease", 1, "/T/Otora/0/meniere.htm", "Otora"),
                                 item("Notes ≥ 2026", 0, "/My Documents/n.txt", nullptr)}}};
    const json historyDump = {{"items",
                               {item("Vertigo", 1, "/T/Otora/0/vertigo.htm", "Otora"),
                                item("Vertigo again", 1, "/T/Otora/0/vertigo.htm", "Otora")}}};
    const json notesDump = {{"version", 1},
                            {"notes",
                             {{{"key", "Ménière's disease"}, {"text", "Ask about tinnitus."}},
                              {{"key", "Vertigo"}, {"text", "Dose ≤ 16 mg"}}}}};
    const json legacyNotesDump = {
        {"version", 0}, {"notes", {{{"key", "/T/Otora/0/meniere.htm"}, {"text", "Old note"}}}}};
    const json noItems = {{"items", json::array()}};

    const std::pair<const char*, const json*> cases[] = {
        {"Otora.bmk", &bookmarkDump}, {"Otora.hty", &historyDump},      {"Empty.bmk", &noItems},
        {"Otora.ant", &notesDump},    {"Legacy.ant", &legacyNotesDump},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(dumpJson(titleFile(name)), *expected) << name;
}

// Without --json the dump is text: none of it starts as a JSON object, and each listed piece must
// appear somewhere in it.
TEST_F(ZentoTitleCommands, TextDumpIsReadable) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"Otora.act", {"title: Otora Test Title\n", "name: 0/meniere.htm\n", "date: 20260315\n"}},
        {"Otora.i00",
         {"name: Main Index\n", "name: Ménière's disease\n", "Publisher: Otora Médica\n"}},
        {"Otora.toc", {"name: Otora Contents\n", "label: Ear disorders\n", "topic: none\n"}},
        {"Otora.ttl", {"titles: ", "\"Ménière's disease\"", "\"Vertigo (elderly)\""}},
        {"Otora.tag", {"name: Âgé\n", "display: Kinder ≤ 12\n"}},
    };
    for (const auto& [name, lines] : cases) {
        ZentoRun run = runZento(m_device, {"dump", titleFile(name)});
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
        // Guards against the text form falling back to JSON.
        EXPECT_FALSE(run.out.starts_with("{")) << name;
        // Substring checks, so the order of lines and any further fields are free.
        for (const std::string& line : lines)
            EXPECT_NE(run.out.find(line), std::string::npos)
                << name << " lacks " << line << run.out;
    }
}

TEST_F(ZentoTitleCommands, CatWritesTheStoredBytes) {
    // The Ménière page is stored with its see-also table in front, so cat writes both.
    const std::pair<const char*, std::string> stored[] = {
        {"0/vertigo.htm", kVertigoPage},
        {"0/ear.png", kEarPicture},
        {"0/meniere.htm", kMeniereSeeAlso + kMenierePage},
        {"about/legal.htm", kLegalPage},
    };
    for (const auto& [name, bytes] : stored) {
        ZentoRun run = runZento(m_device, {"cat", titleFile("Otora.act"), name});
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
        EXPECT_EQ(run.out, bytes) << name;
        // A successful cat writes nothing to the error stream.
        EXPECT_EQ(run.err, "") << name;
    }
    // Near misses of stored names (no file, no extension, an extra suffix, no folder) all fail, so
    // a name must match in full. Each fails with exit code 1, no output, and its name in the
    // message.
    for (const char* name : {"0/missing.htm", "0/vertigo", "0/vertigo.htm.bak", "vertigo.htm"}) {
        ZentoRun run = runZento(m_device, {"cat", titleFile("Otora.act"), name});
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_EQ(run.out, "") << name;
        EXPECT_NE(run.err.find(name), std::string::npos) << name << ": " << run.err;
    }
}

// The answer is the first entry that does not sort before the text, clamped to the last: "Fever"
// falls between Ear (1) and Ménière (2), giving 2, and "Zoster" gives 3, not 4. Matching ignores
// case and accents and trims spaces and punctuation, so " ear. " finds 1 and " . " leaves nothing,
// giving -1.
TEST_F(ZentoTitleCommands, LookupFindsTheNearestEntry) {
    // Main Index entries: 0 Betahistine, 1 Ear, 2 Ménière's disease, 3 Vertigo.
    const std::pair<const char*, const char*> cases[] = {
        {"Vertigo", "3 found\n"},           {"vertigo", "3 found\n"},
        {"Ménière's disease", "2 found\n"}, {"Meniere's disease", "2 found\n"},
        {"MENIERE'S DISEASE", "2 found\n"}, {" ear. ", "1 found\n"},
        {"Vert", "3 not-found\n"},          {"Mén", "2 not-found\n"},
        {"Fever", "2 not-found\n"},         {"Aardvark", "0 not-found\n"},
        {"Zoster", "3 not-found\n"},        {" . ", "-1 not-found\n"},
    };
    for (const auto& [text, answer] : cases) {
        ZentoRun run = runZento(m_device, {"lookup", titleFile("Otora.i00"), text});
        // A term that is not found is still a successful run; only the output tells the two apart.
        EXPECT_EQ(run.exitCode, 0) << text << ": " << run.err;
        EXPECT_EQ(run.out, answer) << text;
    }
}

TEST_F(ZentoTitleCommands, CheckPassesTheMadeTitleAndFailsDamagedCopies) {
    // Each copy of the title has one file cut to a length, or bytes flipped
    // from 20 before its end (in the store: inside the last stored file's
    // zlib stream).
    struct Damage {
        // Name of the title file to damage.
        const char* file;
        size_t cutTo; // SIZE_MAX: keep the length
        // Bytes XORed starting 20 bytes before the end.
        size_t flippedBytes;
        // The exit code check must give.
        int exitCode;
    };
    // The untouched title must pass, and four flipped bytes in the store or any cut companion file
    // must fail.
    const Damage cases[] = {
        {"Otora.act", SIZE_MAX, 0, 0}, {"Otora.act", SIZE_MAX, 4, 1}, {"Otora.i01", 180, 0, 1},
        {"Otora.toc", 120, 0, 1},      {"Otora.ttl", 70, 0, 1},       {"Otora.tag", 75, 0, 1},
    };
    // Numbers the copies so each case damages its own folder and leaves the built title intact.
    int copy = 0;
    for (const Damage& damage : cases) {
        const std::string folder = "T/Copy" + std::to_string(++copy);
        std::filesystem::copy(m_device.host("T/Otora"), m_device.host(folder));
        std::string bytes = m_device.readFile(folder + "/" + damage.file);
        if (damage.cutTo != SIZE_MAX)
            bytes.resize(damage.cutTo);
        // With 4 flipped bytes, offsets size-20 to size-17 change; cut cases flip none.
        for (size_t i = 0; i < damage.flippedBytes; ++i)
            bytes[bytes.size() - 20 + i] ^= 0x5A;
        m_device.writeFile(folder + "/" + damage.file, bytes);

        // Check is always run on the store, even when the damaged file is another one, so it must
        // look at the store's companion files.
        const std::string store = m_device.host(folder + "/Otora.act");
        ZentoRun run = runZento(m_device, {"check", store});
        const std::string shown = std::string(damage.file) + " cut to " +
                                  std::to_string(damage.cutTo) + ", flipped " +
                                  std::to_string(damage.flippedBytes);
        EXPECT_EQ(run.exitCode, damage.exitCode) << shown << '\n' << run.out << run.err;
        // The line for the store must read "<store>: sound, " or "<store>: unsound, ".
        const std::string verdict = damage.exitCode == 0 ? ": sound, " : ": unsound, ";
        EXPECT_NE(run.out.find(store + verdict), std::string::npos) << shown << '\n' << run.out;
        // On failure the output must begin with the damaged file's name and ": ".
        EXPECT_TRUE(damage.exitCode == 0 || run.out.starts_with(std::string(damage.file) + ": "))
            << shown << '\n'
            << run.out;
    }
    // A store that does not exist fails the check too.
    EXPECT_EQ(runZento(m_device, {"check", m_device.host("T/Otora/Missing.act")}).exitCode, 1);
}

TEST_F(ZentoTitleCommands, CatRefusesAStoredFileThatIsDamaged) {
    // Bytes flipped 20 before the end of the store lie inside the last
    // stored file's zlib stream.
    std::string bytes = m_device.readFile("T/Otora/Otora.act");
    for (size_t i = 0; i < 4; ++i)
        bytes[bytes.size() - 20 + i] ^= 0x5A;
    m_device.writeFile("T/Damaged/Otora.act", bytes);
    // The store still opens, because the damage lies in compressed data rather than in the record
    // table; this is how the test gets the last stored name.
    engine::TopicStore store;
    ASSERT_TRUE(store.open(u"/T/Damaged/Otora.act"));
    // topicCount() - 1 is the last stored file, the one whose stream holds the flipped bytes.
    auto lastName = store.name(store.topicCount() - 1);
    ASSERT_TRUE(lastName);

    ZentoRun run = runZento(m_device, {"cat", m_device.host("T/Damaged/Otora.act"), *lastName});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // The message must say the file is damaged, not merely that it could not be read.
    EXPECT_NE(run.err.find("damaged"), std::string::npos) << run.err;
}

TEST_F(ZentoTitleCommands, FilesThatAreNotTheirKindFailWithAMessage) {
    // A fixed seed keeps the random bytes the same on every run.
    std::string random(4096, '\0');
    std::mt19937 generator(20260315);
    for (char& byte : random)
        byte = char(generator());
    const std::string store = m_device.readFile("T/Otora/Otora.act");
    // Each file is cut, random, empty or inconsistent. Unfinished.bmk claims 1000 items in 1 MiB
    // with nothing after its header, and Unfinished.ant claims 3 notes and a 40-unit key that is
    // absent.
    const std::pair<const char*, std::string> files[] = {
        {"Bad/Short.act", store.substr(0, 100)},
        {"Bad/Cut.act", store.substr(0, store.size() / 2)},
        {"Bad/Random.i00", random},
        {"Bad/Short.i00", m_device.readFile("T/Otora/Otora.i00").substr(0, 180)},
        {"Bad/Empty.toc", ""},
        {"Bad/Empty.i00", ""},
        {"Bad/Short.ttl", m_device.readFile("T/Otora/Otora.ttl").substr(0, 70)},
        {"Bad/Random.tag", random.substr(0, 80)},
        {"Bad/Unfinished.bmk", LittleEndianBytes().u32(1000).u32(1 << 20).bytes()},
        {"Bad/Unfinished.ant", LittleEndianBytes().u16(3).u16(1).u16(40).bytes()},
        {"Bad/Page.txt", kVertigoPage},
    };
    for (const auto& [name, bytes] : files)
        m_device.writeFile(name, bytes);

    // Each run and the file its message must name.
    std::vector<std::pair<std::vector<std::string>, std::string>> refused;
    // Every bad file is dumped as JSON and must be refused, naming the file.
    for (const auto& [name, bytes] : files)
        refused.push_back({{"dump", "--json", m_device.host(name)}, m_device.host(name)});
    const std::string missing = m_device.host("Bad/Missing.ttl");
    refused.push_back({{"dump", missing}, missing});
    // Cat must refuse stores that are cut, and an index passed as a store.
    for (const char* store : {"Bad/Short.act", "Bad/Cut.act", "Bad/Random.i00"})
        refused.push_back({{"cat", m_device.host(store), "0/vertigo.htm"}, m_device.host(store)});
    // Lookup must refuse empty, missing, random and cut indexes.
    for (const char* index :
         {"Bad/Empty.i00", "Bad/Missing.i00", "Bad/Random.i00", "Bad/Short.i00"})
        refused.push_back({{"lookup", m_device.host(index), "Vertigo"}, m_device.host(index)});

    // Each refused run must exit 1 with nothing on standard output and the file's path in the
    // message.
    for (const auto& [arguments, file] : refused) {
        ZentoRun run = runZento(m_device, arguments);
        EXPECT_EQ(run.exitCode, 1) << argumentsShown(arguments) << run.out;
        EXPECT_EQ(run.out, "") << argumentsShown(arguments);
        EXPECT_NE(run.err.find(file), std::string::npos) << argumentsShown(arguments) << run.err;
    }
}

// A title outside any device is read where it lies, and nothing is left
// beside its files (no device folder is made there).
TEST_F(ZentoTitleCommands, TitleOutsideAnyDeviceIsReadWithoutWritingBesideIt) {
    namespace fs = std::filesystem;
    // The folder lies beside the device root, not inside it, so the title is outside any device.
    fs::path outside = m_device.root().string() + "-outside";
    fs::create_directories(outside);
    // Only four of the title's files are copied; the commands run must not need the others.
    for (const char* name : {"Otora.act", "Otora.i00", "Otora.toc", "Otora.ttl"})
        fs::copy_file(titleFile(name), outside / name);
    const std::vector<std::string> runs[] = {
        {"dump", (outside / "Otora.toc").string()},
        {"cat", (outside / "Otora.act").string(), "0/vertigo.htm"},
        {"lookup", (outside / "Otora.i00").string(), "Vertigo"},
        {"check", (outside / "Otora.act").string()},
    };
    // Every command must succeed on the title where it lies.
    for (const auto& arguments : runs) {
        ZentoRun run = runZento(m_device, arguments);
        EXPECT_EQ(run.exitCode, 0) << argumentsShown(arguments) << run.err;
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(outside))
        left.push_back(entry.path().filename().string());
    // Sorted because directory iteration order is unspecified.
    std::sort(left.begin(), left.end());
    // Exactly the copied files must remain, with nothing written beside them.
    EXPECT_EQ(left, (std::vector<std::string>{"Otora.act", "Otora.i00", "Otora.toc", "Otora.ttl"}));
    // The folder lies outside the device, so it is removed here.
    fs::remove_all(outside);
}

} // namespace
