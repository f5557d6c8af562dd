// The title context and its user files: locations and their serialized form,
// bookmarks, the capped history, the topic cache's eviction (which deletes
// only files inside the title's folder), the files written back on
// destruction, damaged files, and the remembered registry flag.

#include "library/engine/TitleContext.h"

#include "engine/ContextFixtures.h"
#include "library/engine/UserItemsFile.h"
#include "support/TempDevice.h"

#include "platform/Registry.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <filesystem>

using engine::BookmarkList;
using engine::CacheItem;
using engine::FileLocation;
using engine::HistoryList;
using engine::LocationItem;
using engine::TitleContext;
using engine::TitleLocation;
using engine::TopicCache;
using fixtures::u32le;
using fixtures::wideZ;
using testing_support::TempDevice;

namespace {

std::string bytesOf(const FileLocation& location) {
    engine::Bytes out;
    location.serialize(out);
    return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

std::u16string pageName(int n) {
    return u"Page " + std::u16string(1, char16_t(u'A' + n));
}

// Collects the names in list order; it dereferences each name(i), so it relies on every index
// below count() having a name.
std::vector<std::u16string> namesOf(const engine::LocationList& list) {
    std::vector<std::u16string> names;
    for (size_t i = 0; i < list.count(); ++i)
        names.push_back(*list.name(i));
    return names;
}

// Registers the product Tavrex as installed in T/Drug, with that folder present.
void installTavrex(const TempDevice& device, std::u16string_view installPath = u"\\T\\Drug\\") {
    std::filesystem::create_directories(device.host("T/Drug"));
    platform::RegistryKey::create(u"Software\\K2\\Tavrex")->setString(u"InstallPath", installPath);
}

// A .bmk/.hty file from raw item bytes.
std::string listFile(uint32_t count, const std::string& items) {
    return u32le(count) + u32le(uint32_t(items.size())) + items;
}

std::string titleItem(std::u16string_view name, std::u16string_view path) {
    return wideZ(name) + u32le(1) + wideZ(path) + u32le(1) + wideZ(u"drug");
}

} // namespace

TEST(DocumentLocation, SerializedFormRoundTrips) {
    TitleLocation page(u"/T/Drug/0/a.htm", u"drug");
    // 46 bytes: the path's 15 characters plus terminator make 16 UTF-16 units (32 bytes), the kind
    // adds 4, and "drug" with its terminator adds 5 units (10 bytes).
    EXPECT_EQ(page.serializedSize(), 46u);
    EXPECT_EQ(bytesOf(page), wideZ(u"/T/Drug/0/a.htm") + u32le(1) + wideZ(u"drug"));

    // A location without a path still writes its terminator, so that the
    // kind is never read as the path.
    FileLocation nowhere;
    // 6 bytes: a 2-byte terminator for the empty path plus the 4-byte kind 0.
    EXPECT_EQ(nowhere.serializedSize(), 6u);
    EXPECT_EQ(bytesOf(nowhere), wideZ(u"") + u32le(0));

    // Each location is appended twice so the test shows that one read consumes exactly its own
    // bytes; otherwise the second copy would be misread, and atEnd would be false if bytes were
    // left over.
    for (const FileLocation* location : std::vector<const FileLocation*>{&page, &nowhere}) {
        engine::Bytes out;
        engine::appendLocation(out, *location);
        engine::appendLocation(out, *location);
        engine::ByteReader reader(out);
        for (int copy = 0; copy < 2; ++copy) {
            auto read = engine::readLocation(reader);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->path(), location->path());
            EXPECT_EQ(read->locationClass(), location->locationClass());
            EXPECT_TRUE(read->isSamePlace(*location));
        }
        EXPECT_TRUE(reader.atEnd());
    }
}

// The cases show that title names compare without regard to case, paths compare with case, a
// leading slash on a plain file path makes no difference, and a TitleLocation never matches a
// FileLocation with the same path.
TEST(DocumentLocation, SamePlace) {
    struct Case {
        std::unique_ptr<FileLocation> a, b;
        bool same;
    } cases[] = {
        {std::make_unique<TitleLocation>(u"/T/a.htm", u"Drug"),
         std::make_unique<TitleLocation>(u"/T/a.htm", u"drug"), true},
        {std::make_unique<TitleLocation>(u"/T/a.htm", u"drug"),
         std::make_unique<TitleLocation>(u"/T/A.htm", u"drug"), false},
        {std::make_unique<TitleLocation>(u"/T/a.htm", u"drug"),
         std::make_unique<TitleLocation>(u"/T/a.htm", u"other"), false},
        {std::make_unique<FileLocation>(u"/T/a.gif"), std::make_unique<FileLocation>(u"T/a.gif"),
         true},
        {std::make_unique<FileLocation>(u"/T/a.gif"), std::make_unique<FileLocation>(u"/T/b.gif"),
         false},
        {std::make_unique<TitleLocation>(u"/T/a.htm", u"drug"),
         std::make_unique<FileLocation>(u"/T/a.htm"), false},
    };
    // The second location's path is streamed so a failure names its case.
    for (const auto& c : cases)
        EXPECT_EQ(c.a->isSamePlace(*c.b), c.same) << platform::toUtf8(c.b->path());
}

// Oldest pages sit at index 0 and the newest at the end. After 33 visits to a list of 32, Page A
// (n = 0) has been dropped.
TEST(HistoryList, KeepsTheNewestThirtyTwoPages) {
    HistoryList history;
    for (int n = 0; n < 33; ++n)
        history.visit(pageName(n), TitleLocation(u"/T/" + pageName(n), u"drug"));
    ASSERT_EQ(history.count(), HistoryList::kCapacity);
    EXPECT_EQ(history.name(0), pageName(1));
    EXPECT_EQ(history.name(31), pageName(32));

    // Visiting a name already present moves that entry to the end and keeps its old location. Page
    // B moves out of index 0, so Page C comes first and Page F (n = 5) drops to index 3.
    history.visit(pageName(1), TitleLocation(u"/T/elsewhere", u"drug"));
    ASSERT_EQ(history.count(), HistoryList::kCapacity);
    EXPECT_EQ(history.name(0), pageName(2));
    EXPECT_EQ(history.name(31), pageName(1));
    EXPECT_EQ(history.item(31)->location->path(), u"/T/" + pageName(1)); // moved, not replaced
    EXPECT_EQ(history.find(pageName(5)), 3u);
    history.removeByTitle(pageName(5));
    EXPECT_FALSE(history.find(pageName(5)));

    // A file holding more pages than the history may keeps its newest ones.
    TempDevice device;
    std::string items;
    for (int n = 0; n < 40; ++n)
        items += titleItem(pageName(n), u"/T/" + pageName(n));
    // Forty items are written and the last 32 survive the load, pages 8 through 39, so loading
    // drops from the front just as visiting does.
    device.writeFile("T/Drug/Tavrex.hty", listFile(40, items));
    HistoryList loaded;
    loaded.load(u"/T/Drug/Tavrex.hty");
    ASSERT_EQ(loaded.count(), HistoryList::kCapacity);
    EXPECT_EQ(loaded.name(0), pageName(8));
    EXPECT_EQ(loaded.name(31), pageName(39));
}

TEST(TitleContext, ListsAreWrittenOnDestructionAndReadBack) {
    TempDevice device;
    // The install path has no trailing backslash here, but the data folder still ends in a slash.
    installTavrex(device, u"\\T\\Drug");
    {
        TitleContext context(u"Tavrex");
        EXPECT_EQ(context.dataFolder(), u"/T/Drug/");
        // One bookmark holds a TitleLocation and one a FileLocation; both must survive the write
        // on destruction with their type intact, as the dynamic_cast below checks.
        context.bookmarks()->add(
            {u"Aspirin", std::make_unique<TitleLocation>(u"/T/Drug/0/a.htm", u"drug")});
        context.bookmarks()->add({u"Chart", std::make_unique<FileLocation>(u"/T/Drug/chart.gif")});
        context.history()->visit(u"Heparin", TitleLocation(u"/T/Drug/0/h.htm", u"drug"));
    }
    TitleContext context(u"Tavrex");
    ASSERT_EQ(namesOf(*context.bookmarks()), (std::vector<std::u16string>{u"Aspirin", u"Chart"}));
    EXPECT_EQ(context.bookmarks()->item(1)->location->path(), u"/T/Drug/chart.gif");
    ASSERT_EQ(namesOf(*context.history()), (std::vector<std::u16string>{u"Heparin"}));
    auto* page = dynamic_cast<const TitleLocation*>(context.history()->item(0)->location.get());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleName(), u"drug");
}

TEST(TitleContext, UserFilesAreReplacedWholeNeverRewrittenInPlace) {
    TempDevice device;
    installTavrex(device);
    device.writeFile("T/Drug/Tavrex.bmk", listFile(1, titleItem(u"Old", u"/T/Drug/0/o.htm")));
    // The hard link shares the file's data. If the save rewrote Tavrex.bmk in place, old.bmk would
    // change too; it keeps the old bytes, so the save writes a new file and puts it in place of
    // the old name.
    std::filesystem::create_hard_link(device.host("T/Drug/Tavrex.bmk"),
                                      device.host("T/Drug/old.bmk"));
    {
        TitleContext context(u"Tavrex");
        context.bookmarks()->clear();
    }
    EXPECT_EQ(device.readFile("T/Drug/Tavrex.bmk"), u32le(0)); // an empty list is its count alone
    EXPECT_EQ(device.readFile("T/Drug/old.bmk"),
              listFile(1, titleItem(u"Old", u"/T/Drug/0/o.htm")));
    // A history file is written even though nothing was visited.
    EXPECT_EQ(device.readFile("T/Drug/Tavrex.hty"), u32le(0));
}

// A damaged file is one whose header does not match its items or whose items cannot be read. A
// duplicate name, an empty file and a zero count load without a copy being kept.
TEST(TitleContext, DamagedListFilesLoadWhatPrecedesTheDamageAndAreKept) {
    std::string two = titleItem(u"A", u"/T/Drug/0/a.htm") + titleItem(u"B", u"/T/Drug/0/b.htm");
    struct Case {
        const char* damage;
        std::string file;
        std::vector<std::u16string> loaded;
        bool kept; // a copy of the file as it was is kept beside it
    } cases[] = {
        {"duplicate name",
         listFile(3, two + titleItem(u"A", u"/T/Drug/0/x.htm")),
         {u"A", u"B"},
         false},
        {"count beyond the items", listFile(0xFFFFFFFF, two), {u"A", u"B"}, true},
        {"byte size beyond the file", u32le(2) + u32le(0x7FFFFFFF) + two, {u"A", u"B"}, true},
        {"bytes after the items", listFile(2, two) + "??", {u"A", u"B"}, true},
        {"bytes after the stated items", listFile(1, two), {u"A"}, true},
        {"cut inside an item", listFile(2, two.substr(0, two.size() - 3)), {u"A"}, true},
        {"unknown location class",
         listFile(3, titleItem(u"A", u"/a") + wideZ(u"X") + u32le(7) + wideZ(u"/x") + u32le(7) +
                         titleItem(u"B", u"/b")),
         {u"A"},
         true},
        {"name without terminator", listFile(1, "A\0B"), {}, true},
        {"count only", u32le(5), {}, true},
        {"no items", u32le(0), {}, false},
        {"empty", "", {}, false},
    };
    // Each case gets its own device, so a copy kept in one case cannot affect the next.
    for (const auto& c : cases) {
        TempDevice device;
        device.writeFile("T/Drug/Tavrex.bmk", c.file);
        BookmarkList bookmarks;
        bookmarks.load(u"/T/Drug/Tavrex.bmk");
        EXPECT_EQ(namesOf(bookmarks), c.loaded) << c.damage;
        // The copy is named by appending ".damaged" to the list file's name, and it must hold the
        // file's bytes unchanged.
        EXPECT_EQ(std::filesystem::exists(device.host("T/Drug/Tavrex.bmk.damaged")), c.kept)
            << c.damage;
        if (c.kept) {
            EXPECT_EQ(device.readFile("T/Drug/Tavrex.bmk.damaged"), c.file) << c.damage;
        }
    }
}

// A bookmark after one the reader cannot understand survives the reader's
// save: the file as it was is kept beside it, a later damaged file gets a
// copy of its own, and when no copy can be made the file is not saved over.
TEST(TitleContext, DamagedListFilesAreNeverLostToTheSave) {
    TempDevice device;
    installTavrex(device);
    std::filesystem::path trace = device.root() / "trace.txt";
    // Trace records go to the file named by ZENTO_TRACE, which is set before any context is built.
    setenv("ZENTO_TRACE", trace.c_str(), 1);
    // The stated count is 3, but the second item has class 9, so only "First" can be read.
    // "Third", which follows it, is kept only in the damaged copy.
    std::string damaged = listFile(3, titleItem(u"First", u"/T/Drug/0/a.htm") + wideZ(u"Odd") +
                                          u32le(9) + titleItem(u"Third", u"/T/Drug/0/c.htm"));
    device.writeFile("T/Drug/Tavrex.bmk", damaged);
    device.writeFile("T/Drug/Tavrex.hty", damaged);
    { TitleContext context(u"Tavrex"); }
    EXPECT_EQ(device.readFile("T/Drug/Tavrex.bmk"),
              listFile(1, titleItem(u"First", u"/T/Drug/0/a.htm")));
    EXPECT_EQ(device.readFile("T/Drug/Tavrex.bmk.damaged"), damaged);
    EXPECT_EQ(device.readFile("T/Drug/Tavrex.hty.damaged"), damaged);
    std::string lines = device.readFile("trace.txt");
    // A trace record is tab-separated: "damaged", then the list file, then its copy, both with
    // backslash separators.
    EXPECT_NE(lines.find("damaged\t\\T\\Drug\\Tavrex.bmk\t\\T\\Drug\\Tavrex.bmk.damaged\n"),
              std::string::npos)
        << lines;

    std::string second = listFile(2, titleItem(u"Second", u"/T/Drug/0/b.htm"));
    // This file states two items but holds one, so it is damaged too. The existing ".damaged" copy
    // is left alone and the new copy takes the next name, ".damaged.1".
    device.writeFile("T/Drug/Tavrex.bmk", second);
    { TitleContext context(u"Tavrex"); }
    EXPECT_EQ(device.readFile("T/Drug/Tavrex.bmk.damaged"), damaged);
    EXPECT_EQ(device.readFile("T/Drug/Tavrex.bmk.damaged.1"), second);

    // Every copy name taken: the damaged file stays as it is.
    for (int copy = 2; copy < 100; ++copy)
        device.writeFile("T/Drug/Tavrex.bmk.damaged." + std::to_string(copy), "");
    device.writeFile("T/Drug/Tavrex.bmk", damaged);
    {
        TitleContext context(u"Tavrex");
        EXPECT_EQ(namesOf(*context.bookmarks()), std::vector<std::u16string>{u"First"});
        EXPECT_FALSE(context.bookmarks()->save(u"/T/Drug/Tavrex.bmk"));
    }
    EXPECT_EQ(device.readFile("T/Drug/Tavrex.bmk"), damaged);
    // Unset so later tests write no trace.
    unsetenv("ZENTO_TRACE");
}

// A save killed between writing its temporary file and renaming it leaves
// ".NAME.XXXXXX" behind; the next load removes exactly those.
TEST(TitleContext, InterruptedSavesAreClearedWhenTheListsLoad) {
    TempDevice device;
    installTavrex(device);
    // Removed names are a dot, the list file's name, a dot, and exactly six letters or digits. The
    // kept ones break one rule each: a '!', seven characters, another product's name, or no
    // leading dot.
    const char* abandoned[] = {"T/Drug/.Tavrex.bmk.Ab12Cd", "T/Drug/.Tavrex.hty.000000"};
    const char* kept[] = {"T/Drug/.Tavrex.bmk.Ab12C!", "T/Drug/.Tavrex.bmk.Ab12Cde",
                          "T/Drug/.Other.bmk.Ab12Cd", "T/Drug/Tavrex.bmk.Ab12Cd"};
    for (const char* file : abandoned)
        device.writeFile(file, "half");
    for (const char* file : kept)
        device.writeFile(file, "other");
    { TitleContext context(u"Tavrex"); }
    for (const char* file : abandoned)
        EXPECT_FALSE(std::filesystem::exists(device.host(file))) << file;
    for (const char* file : kept)
        EXPECT_TRUE(std::filesystem::exists(device.host(file))) << file;
}

TEST(TitleContext, ProductNamesThatAreNotFileNamesGetNoUserFiles) {
    TempDevice device;
    // Names that could step out of the data folder or name no file (a parent reference, either
    // separator, empty) give no user file path at all.
    for (const char16_t* product : {u"..", u"a/b", u"a\\b", u""}) {
        TitleContext context(product);
        EXPECT_FALSE(context.userFilePath(u"bmk")) << platform::toUtf8(product);
    }
    // With UserData::None the context has no bookmark or history list, not empty ones.
    TitleContext withoutUserData(u"Tavrex", engine::UserData::None);
    EXPECT_FALSE(withoutUserData.bookmarks());
    EXPECT_FALSE(withoutUserData.history());
}

TEST(TitleContext, ShowReturnToHomeMsgIsReadOnceAndStored) {
    TempDevice device;
    // The stored 0 makes the first get return false. The registry change that follows is not seen
    // because the value is cached.
    platform::RegistryKey::create(u"Software\\K2\\Tavrex")->setDword(u"ShowReturnToHomeMsg", 0);
    TitleContext context(u"Tavrex");
    EXPECT_FALSE(context.getShowReturnToHomeMsg());
    platform::RegistryKey::open(u"Software\\K2\\Tavrex")->setDword(u"ShowReturnToHomeMsg", 1);
    EXPECT_FALSE(context.getShowReturnToHomeMsg()); // remembered from the first call

    // set updates the cached value and also writes it back to the registry as DWORD 1.
    context.setShowReturnToHomeMsg(true);
    EXPECT_TRUE(context.getShowReturnToHomeMsg());
    EXPECT_EQ(
        platform::RegistryKey::open(u"Software\\K2\\Tavrex")->queryDword(u"ShowReturnToHomeMsg"),
        1u);

    // A product with no stored value reads as true.
    TitleContext unset(u"Other");
    EXPECT_TRUE(unset.getShowReturnToHomeMsg());
}

TEST(TopicCache, EvictsOldestAndNeverThePageShown) {
    TempDevice device;
    // The folder given here decides which evicted files may be deleted from disk.
    TopicCache cache(u"/T/Drug/");
    cache.setCapacity(100);
    auto add = [&](const char* file, uint32_t size) {
        device.writeFile(std::string("T/Drug/0/") + file, "x");
        std::u16string path = u"/T/Drug/0/" + std::u16string(file, file + strlen(file));
        cache.add({std::make_unique<TitleLocation>(path, u"drug"), size});
    };
    add("a.htm", 40);
    add("b.htm", 40);
    // "DRUG" still names b.htm, since title names compare without case.
    cache.setPageShown(std::make_unique<TitleLocation>(u"/T/Drug/0/b.htm", u"DRUG"));
    // Budget 100 with 80 used: c.htm needs 50, so a.htm (40) is evicted, leaving 40 + 50 = 90 used
    // and 10 free.
    add("c.htm", 50); // evicts a.htm, then stops at b.htm, the page shown
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_EQ(cache.freeSpace(), 10);
    EXPECT_FALSE(std::filesystem::exists(device.host("T/Drug/0/a.htm")));
    EXPECT_TRUE(std::filesystem::exists(device.host("T/Drug/0/b.htm")));

    // Eviction only takes from the oldest end and stops at the page shown; it does not skip to
    // c.htm. The cache is then 120 of 100, so free space is -20.
    add("d.htm", 30); // does not fit; b.htm is oldest and shown, so it stays over budget
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_EQ(cache.freeSpace(), -20);

    cache.setPageShown(nullptr);
    // touch moves b.htm to the newest end and replaces its size 40 with 10. Free space goes from
    // -20 to 10, and the order becomes c, d, b.
    cache.touch({std::make_unique<TitleLocation>(u"/T/Drug/0/b.htm", u"drug"), 10});
    EXPECT_EQ(cache.item(2)->location->path(), u"/T/Drug/0/b.htm");
    EXPECT_EQ(cache.freeSpace(), 10);

    // The drop of 60 matches the budget going from 100 to 40 against 90 used (40 - 90 = -50). No
    // item is evicted here.
    cache.resize(40); // free space moves by the difference: 10 - 60
    EXPECT_EQ(cache.freeSpace(), -50);
    // shrinkTo(0) evicts from the oldest end until free space reaches 0. Evicting c.htm (50) takes
    // it from -50 to 0, so d.htm and b.htm remain.
    cache.shrinkTo(0);
    ASSERT_EQ(cache.count(), 2u);
    EXPECT_EQ(cache.item(0)->location->path(), u"/T/Drug/0/d.htm");
    EXPECT_EQ(cache.freeSpace(), 0);
    EXPECT_FALSE(std::filesystem::exists(device.host("T/Drug/0/c.htm")));
}

TEST(TopicCache, DeletesOnlyFilesInsideTheTitleFolder) {
    TempDevice device;
    device.writeFile("T/Other/keep.htm", "x");
    device.writeFile("T/Drug/0/gone.htm", "x");
    device.writeFile("T/keep.htm", "x");
    device.writeFile("T/Drug.htm", "x");
    // The folder has no trailing slash, yet "/T/Drug.htm", which shares its prefix, is not treated
    // as inside it.
    TopicCache cache(u"/T/Drug");
    cache.setCapacity(10);
    // With a budget of 10 and each item 10, every add evicts the one before. So the first four
    // paths are evicted by add and the last by clear; neither ever deletes a file whose path, with
    // ".." and backslashes resolved, lies outside /T/Drug.
    for (const char16_t* path :
         {u"/T/Other/keep.htm", u"/T/Drug/../keep.htm", u"/T/Drug/0\\..\\..\\keep.htm",
          u"/T/Drug.htm", u"/T/Drug/0/gone.htm"})
        cache.add({std::make_unique<FileLocation>(path), 10});
    cache.clear();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_TRUE(std::filesystem::exists(device.host("T/Other/keep.htm")));
    EXPECT_TRUE(std::filesystem::exists(device.host("T/keep.htm")));
    EXPECT_TRUE(std::filesystem::exists(device.host("T/Drug.htm")));
    EXPECT_FALSE(std::filesystem::exists(device.host("T/Drug/0/gone.htm")));

    device.writeFile("T/Other/keep.htm", "x");
    // A cache built without a folder deletes no file when it evicts.
    TopicCache noFolder;
    noFolder.add({std::make_unique<FileLocation>(u"/T/Other/keep.htm"), 1});
    noFolder.clear();
    EXPECT_TRUE(std::filesystem::exists(device.host("T/Other/keep.htm")));
}

TEST(TopicCache, LoadTrimsToTheCapacity) {
    TempDevice device;
    installTavrex(device);
    // This cache has no folder, so building the file deletes nothing.
    TopicCache saved;
    saved.setCapacity(600000);
    for (const char* file : {"a.htm", "b.htm", "c.htm"}) {
        device.writeFile(std::string("T/Drug/0/") + file, "x");
        saved.add({std::make_unique<TitleLocation>(u"/T/Drug/0/" + std::u16string(file, file + 5),
                                                   u"drug"),
                   200000});
    }
    ASSERT_TRUE(saved.save(u"/T/Drug/Tavrex.cch"));

    TitleContext context(u"Tavrex");
    // The saved items total 600000 against a budget of 450000. The load evicts a.htm, the oldest,
    // leaving 400000, and because this cache has the title's folder, a.htm is deleted from disk.
    context.topicCache()->setCapacity(450000);
    EXPECT_EQ(context.loadTopicCache(), TopicCache::LoadResult::Loaded);
    EXPECT_EQ(context.topicCache()->count(), 2u);
    EXPECT_EQ(context.topicCache()->item(0)->location->path(), u"/T/Drug/0/b.htm");
    EXPECT_FALSE(std::filesystem::exists(device.host("T/Drug/0/a.htm")));
    EXPECT_TRUE(std::filesystem::exists(device.host("T/Drug/0/c.htm")));
}

TEST(TopicCache, DamagedCacheFilesKeepWhatPrecedesTheDamage) {
    // A cache item is a location class, TitleLocation's serialized form, then a 32-bit size.
    std::string item = u32le(1) + wideZ(u"/T/Drug/0/a.htm") + u32le(1) + wideZ(u"drug") + u32le(10);
    struct Case {
        const char* damage;
        std::string file;
        TopicCache::LoadResult result;
        size_t loaded;
    } cases[] = {
        {"whole", listFile(2, item + item), TopicCache::LoadResult::Loaded, 2},
        {"cut inside the size", listFile(2, item + item.substr(0, item.size() - 2)),
         TopicCache::LoadResult::Damaged, 1},
        {"unknown location class", listFile(2, item + u32le(9) + item.substr(4)),
         TopicCache::LoadResult::Damaged, 1},
        {"count only", u32le(3), TopicCache::LoadResult::NoFile, 0},
    };
    for (const auto& c : cases) {
        TempDevice device;
        device.writeFile("T/Drug/Tavrex.cch", c.file);
        TopicCache cache(u"/T/Drug/");
        EXPECT_EQ(cache.load(u"/T/Drug/Tavrex.cch"), c.result) << c.damage;
        EXPECT_EQ(cache.count(), c.loaded) << c.damage;
    }
    TopicCache cache;
    EXPECT_EQ(cache.load(u"/T/Drug/missing.cch"), TopicCache::LoadResult::NoFile);
}
