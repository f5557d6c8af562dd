// The notes of a title: the exact bytes of a saved notes file, reading it
// back with voice notes, the backup copy and restore from it, conversion of
// the legacy layout (new file renamed over the old, voice notes moved only
// inside the title's folder), voice-note paths from hostile page titles,
// and damaged files.

#include "library/engine/AnnotationSet.h"

#include "engine/ContextFixtures.h"
#include "support/TempDevice.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using engine::Annotation;
using engine::AnnotationSet;
using fixtures::u16le;
using fixtures::u32le;
using fixtures::wideZ;
using testing_support::TempDevice;

namespace {

// The notes file's path under the device root on the host, for reading and writing bytes.
constexpr char kNotes[] = "T/Drug/drug.ant";
// The same file as the engine names it, as a path on the device.
constexpr char16_t kNotesPath[] = u"/T/Drug/drug.ant";
// The backup copy that each save writes and that load falls back on.
constexpr char kBackup[] = "Quorvel_Backup/drug.ant";

// The current layout: the key's length in code units including its terminator, the key, then the
// same for the text. An empty text is stored as length 1 and a lone terminator.
std::string note(std::u16string_view key, std::u16string_view text) {
    return u16le(uint16_t(key.size() + 1)) + wideZ(key) + u16le(uint16_t(text.size() + 1)) +
           wideZ(text);
}

// Legacy layout: text first, then the page's stored path, a 32-bit 0 and a string, each text
// terminated.
std::string legacyNote(std::u16string_view text, std::u16string_view storedPath) {
    return wideZ(text) + wideZ(storedPath) + u32le(0) + wideZ(u"unused");
}

// Legacy header: the note count, then the byte length of the note data.
std::string legacyFile(uint32_t count, const std::string& notes) {
    return u32le(count) + u32le(uint32_t(notes.size())) + notes;
}

// Page titles of the stored pages a legacy file may name.
engine::PageTitleLookup pageTitles(std::map<std::u16string, std::u16string> titles) {
    // The map is captured by value, so the lookup outlives the argument; a page it does not hold
    // gives nullopt.
    return [titles](std::u16string_view page) -> std::optional<std::u16string> {
        auto found = titles.find(std::u16string(page));
        if (found == titles.end())
            return std::nullopt;
        return found->second;
    };
}

// Reads the keys and texts in the set's order, for comparing whole contents.
std::vector<std::pair<std::u16string, std::u16string>> notesOf(AnnotationSet& set) {
    std::vector<std::pair<std::u16string, std::u16string>> read;
    for (size_t i = 0; i < set.count(); ++i)
        read.emplace_back(set.item(i)->getKey(), set.item(i)->getText());
    return read;
}

} // namespace

TEST(AnnotationSet, SavesTheNotesFileAndItsBackup) {
    TempDevice device;
    // The title folder is created first so the save has somewhere to write.
    std::filesystem::create_directories(device.host("T/Drug"));
    AnnotationSet set(u"drug");
    // Loading a path with no file yet still gives the set its path; an unloaded set cannot save.
    set.load(kNotesPath);
    // The constructor takes the text first and the key second.
    set.add(Annotation(u"take with food", u"Aspirin"));
    set.add(Annotation(u"", u"Warfarin"));
    ASSERT_TRUE(set.save());

    // Count 2 and version 1, then the notes in the order they were added.
    std::string expected =
        u16le(2) + u16le(1) + note(u"Aspirin", u"take with food") + note(u"Warfarin", u"");
    EXPECT_EQ(device.readFile(kNotes), expected);
    EXPECT_EQ(device.readFile(kBackup), expected);

    // A .wav named after the key and placed beside the notes file is that note's voice note.
    device.writeFile("T/Drug/Aspirin.wav", "RIFF");
    AnnotationSet reread(u"drug");
    ASSERT_TRUE(reread.load(kNotesPath));
    ASSERT_EQ(reread.count(), 2u);
    // find ignores case.
    Annotation* aspirin = reread.find(u"ASPIRIN");
    ASSERT_TRUE(aspirin);
    EXPECT_EQ(aspirin->getText(), u"take with food");
    EXPECT_TRUE(aspirin->hasVoiceNote());
    EXPECT_EQ(aspirin->getVoiceNotePath(), u"/T/Drug/Aspirin.wav");
    EXPECT_FALSE(reread.find(u"warfarin")->hasVoiceNote());
    // An empty key finds nothing.
    EXPECT_FALSE(reread.find(u""));

    // removeByKey ignores case as well.
    reread.removeByKey(u"aspirin");
    EXPECT_EQ(notesOf(reread),
              (std::vector<std::pair<std::u16string, std::u16string>>{{u"Warfarin", u""}}));
}

TEST(AnnotationSet, LostNotesFileIsRestoredFromTheBackup) {
    TempDevice device;
    std::string saved = u16le(1) + u16le(1) + note(u"Heparin", u"check aPTT");
    device.writeFile(kBackup, saved);
    device.writeFile("T/Drug/drug.act", "");

    AnnotationSet set(u"drug");
    // The notes file is missing, so load reads the backup and writes it back as the notes file.
    ASSERT_TRUE(set.load(kNotesPath));
    EXPECT_EQ(notesOf(set), (std::vector<std::pair<std::u16string, std::u16string>>{
                                {u"Heparin", u"check aPTT"}}));
    EXPECT_EQ(device.readFile(kNotes), saved);

    // An existing notes file is never replaced by the backup.
    std::string current = u16le(0) + u16le(1);
    // Count 0, version 1: a valid file with no notes.
    device.writeFile(kNotes, current);
    ASSERT_TRUE(set.load(kNotesPath));
    EXPECT_EQ(set.count(), 0u);
    EXPECT_EQ(device.readFile(kNotes), current);

    // With neither a notes file nor a backup, load fails and the set stays empty.
    AnnotationSet nothing(u"other");
    EXPECT_FALSE(nothing.load(u"/T/Drug/other.ant"));
    EXPECT_EQ(nothing.count(), 0u);
}

TEST(AnnotationSet, LegacyFileIsConvertedAndRenamedOverTheOld) {
    TempDevice device;
    // Stored paths lack the leading slash that the lookup's keys have, so conversion adds it.
    // "gone" names a page with no title and is dropped; "outside" names another title's page and
    // is kept.
    std::string legacy = legacyFile(4, legacyNote(u"take with food", u"T/Drug/0/asp.htm") +
                                           legacyNote(u"gone", u"T/Drug/0/removed.htm") +
                                           legacyNote(u"outside", u"T/Other/0/x.htm") +
                                           legacyNote(u"slashed title", u"T/Drug/0/half.htm"));
    device.writeFile(kNotes, legacy);
    // A .wav beside a page, with the page's stem, is that page's legacy voice note.
    device.writeFile("T/Drug/0/asp.wav", "RIFF asp");
    device.writeFile("T/Other/0/x.wav", "RIFF other");
    // The hard link keeps the old inode. If the old file had been rewritten in place, before.ant
    // would change.
    std::filesystem::create_hard_link(device.host(kNotes), device.host("T/Drug/before.ant"));

    AnnotationSet set(u"drug", pageTitles({{u"/T/Drug/0/asp.htm", u"Aspirin"},
                                           {u"/T/Other/0/x.htm", u"Xylitol"},
                                           {u"/T/Drug/0/half.htm", u"1/2 dose"}}));
    ASSERT_TRUE(set.load(kNotesPath));

    // Notes keep their order; each key becomes its page's title.
    EXPECT_EQ(notesOf(set), (std::vector<std::pair<std::u16string, std::u16string>>{
                                {u"Aspirin", u"take with food"},
                                {u"Xylitol", u"outside"},
                                {u"1/2 dose", u"slashed title"}}));
    // Converted notes are saved at once in the current layout.
    EXPECT_EQ(device.readFile(kNotes), u16le(3) + u16le(1) + note(u"Aspirin", u"take with food") +
                                           note(u"Xylitol", u"outside") +
                                           note(u"1/2 dose", u"slashed title"));
    // The old file was replaced by a rename, never emptied or deleted first.
    EXPECT_EQ(device.readFile("T/Drug/before.ant"), legacy);
    // Voice notes move inside the title's folder only.
    EXPECT_EQ(device.readFile("T/Drug/Aspirin.wav"), "RIFF asp");
    EXPECT_FALSE(std::filesystem::exists(device.host("T/Drug/0/asp.wav")));
    EXPECT_TRUE(std::filesystem::exists(device.host("T/Other/0/x.wav")));
    EXPECT_FALSE(std::filesystem::exists(device.host("T/Drug/Xylitol.wav")));
    EXPECT_TRUE(set.find(u"aspirin")->hasVoiceNote());
}

// after is nullopt when the file must be left unchanged.
TEST(AnnotationSet, LegacyFileConversionEdges) {
    struct Case {
        const char* what;
        std::string file;
        bool withLookup;
        bool loads;
        std::optional<std::string> after; // the notes file afterwards; none: unchanged
    } cases[] = {
        {"pages all gone", legacyFile(1, legacyNote(u"a", u"T/Drug/0/none.htm")), true, true,
         u16le(0) + u16le(1)},
        {"no title to convert with", legacyFile(1, legacyNote(u"a", u"T/Drug/0/asp.htm")), false,
         false, std::nullopt},
        {"count beyond the notes", legacyFile(0xFFFF, legacyNote(u"a", u"T/Drug/0/asp.htm")), true,
         true, u16le(1) + u16le(1) + note(u"Aspirin", u"a")},
        {"cut inside a note",
         legacyFile(2,
                    legacyNote(u"a", u"T/Drug/0/asp.htm") + wideZ(u"b") + std::string("T\0/", 3)),
         true, true, u16le(1) + u16le(1) + note(u"Aspirin", u"a")},
        {"data size beyond the file",
         u32le(1) + u32le(0x7FFFFFFF) + legacyNote(u"a", u"T/Drug/0/asp.htm"), true, true,
         u16le(1) + u16le(1) + note(u"Aspirin", u"a")},
    };
    // Each case gets its own device, so the files of one case cannot affect the next.
    for (const auto& c : cases) {
        TempDevice device;
        device.writeFile(kNotes, c.file);
        // Without a lookup the legacy file cannot be converted: load fails and the file is
        // untouched.
        AnnotationSet set(u"drug", c.withLookup ? pageTitles({{u"/T/Drug/0/asp.htm", u"Aspirin"}})
                                                : engine::PageTitleLookup{});
        EXPECT_EQ(set.load(kNotesPath), c.loads) << c.what;
        // Without an expected result, the file must still hold exactly what was written.
        EXPECT_EQ(device.readFile(kNotes), c.after.value_or(c.file)) << c.what;
    }
}

// A voice-note path is only given for a key that is a plain file name: dots, separators of either
// kind, a drive colon, an empty key and control characters all give none.
TEST(AnnotationSet, VoiceNotePathStaysInTheTitleFolder) {
    TempDevice device;
    std::filesystem::create_directories(device.host("T/Drug"));
    AnnotationSet set(u"drug");
    set.load(kNotesPath);
    struct Case {
        std::u16string key;
        std::optional<std::u16string> path;
    } cases[] = {
        {u"Aspirin", u"/T/Drug/Aspirin.wav"},
        {u"..", std::nullopt},
        {u"../../Windows/evil", std::nullopt},
        {u"a/b", std::nullopt},
        {u"a\\..\\..\\b", std::nullopt},
        {u"C:evil", std::nullopt},
        {u"", std::nullopt},
        {u"tab\there", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set.voiceNotePath(c.key), c.path) << platform::toUtf8(c.key);

    // A note whose key is not a file name loads without a voice note.
    device.writeFile(kNotes, u16le(1) + u16le(1) + note(u"../drug", u"x"));
    // This .wav is where the key "../drug" would lead if it were used as a path; it must not
    // become the voice note.
    device.writeFile("T/drug.wav", "RIFF");
    ASSERT_TRUE(set.load(kNotesPath));
    ASSERT_EQ(set.count(), 1u);
    EXPECT_FALSE(set.item(0)->hasVoiceNote());

    // A set never loaded has no folder: it gives no voice-note path and cannot save.
    AnnotationSet unloaded(u"drug");
    EXPECT_FALSE(unloaded.voiceNotePath(u"Aspirin"));
    EXPECT_FALSE(unloaded.save());
}

// A damaged file keeps the notes read before the damage, returns false, and leaves a ".damaged"
// copy. A zero key length reads as an empty key, and an empty file reads as no notes; neither
// counts as damage.
TEST(AnnotationSet, DamagedNotesFilesKeepWhatPrecedesTheDamageAndAreKept) {
    std::string two = note(u"A", u"a") + note(u"B", u"b");
    struct Case {
        const char* damage;
        std::string file;
        size_t loaded;
        bool kept; // a copy of the file as it was is kept beside it
    } cases[] = {
        {"count beyond the notes", u16le(0xFFFF) + u16le(1) + two, 2, true},
        {"key length beyond the file", u16le(2) + u16le(1) + note(u"A", u"a") + u16le(0xFFFF) + "B",
         1, true},
        {"text length beyond the file", u16le(1) + u16le(1) + u16le(2) + wideZ(u"A") + u16le(900),
         0, true},
        {"bytes after the notes", u16le(1) + u16le(1) + two, 1, true},
        {"zero key length", u16le(1) + u16le(1) + u16le(0) + u16le(2) + wideZ(u"a"), 1, false},
        {"one byte", "\x01", 0, true},
        {"empty", "", 0, false},
    };
    for (const auto& c : cases) {
        TempDevice device;
        device.writeFile(kNotes, c.file);
        AnnotationSet set(u"drug");
        // load returns true exactly when no damaged copy was kept.
        EXPECT_EQ(set.load(kNotesPath), !c.kept) << c.damage;
        EXPECT_EQ(set.count(), c.loaded) << c.damage;
        bool kept = std::filesystem::exists(device.host(std::string(kNotes) + ".damaged"));
        EXPECT_EQ(kept, c.kept) << c.damage;
        if (kept) {
            EXPECT_EQ(device.readFile(std::string(kNotes) + ".damaged"), c.file) << c.damage;
        }
        // The save that follows keeps what was read; the copy stays as it was.
        EXPECT_TRUE(set.save()) << c.damage;
        if (kept) {
            EXPECT_EQ(device.readFile(std::string(kNotes) + ".damaged"), c.file) << c.damage;
        }
    }
}

// Saves killed before their rename leave ".drug.ant.XXXXXX" beside the notes
// file and its backup; loading the notes removes them.
TEST(AnnotationSet, InterruptedSavesAreClearedWhenTheNotesLoad) {
    // Temporary files are named "." plus the file name plus six characters, in both the title
    // folder and the backup folder.
    TempDevice device;
    device.writeFile(kNotes, u16le(1) + u16le(1) + note(u"A", u"a"));
    device.writeFile("T/Drug/.drug.ant.x1Y2z3", "half");
    device.writeFile("Quorvel_Backup/.drug.ant.Q9w8E7", "half");
    AnnotationSet set(u"drug");
    // The leftovers are cleared by load alone, before any save.
    ASSERT_TRUE(set.load(kNotesPath));
    EXPECT_FALSE(std::filesystem::exists(device.host("T/Drug/.drug.ant.x1Y2z3")));
    EXPECT_FALSE(std::filesystem::exists(device.host("Quorvel_Backup/.drug.ant.Q9w8E7")));
}
