// The title object: what it makes of its path, how it resolves links of the
// page last shown, and the product record it asks for.

#include "engine/TitleFixtures.h"
#include "library/engine/CaActor.h"
#include "support/TempDevice.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

using engine::CaActor;
using testing_support::TempDevice;

// The name is the path's last component cut at its first dot, so "drug.v2.act" also gives "drug".
// The directory keeps its trailing slash, the link base adds "0" to it, and the store folder is
// the directory without its leading slash.
TEST(CaActor, PathGivesNameDirectoryLinkBaseAndStoreFolder)
{
    TempDevice device;
    CaActor title(u"/T/Drug/drug.act");
    EXPECT_EQ(title.getName(), u"drug");
    EXPECT_EQ(title.getDirectory(), u"/T/Drug/");
    EXPECT_EQ(title.getLinkBase(), u"/T/Drug/0");
    EXPECT_EQ(title.storeFolder(), u"T/Drug/");

    CaActor dotted(u"/T/Drug/drug.v2.act");
    EXPECT_EQ(dotted.getName(), u"drug");
}

// Without a slash there is no directory to split off. Every query then gives its empty answer: no
// name or title string, no document, topic number -1, size 0, no text, flags 0, and no indexes or
// contents.
TEST(CaActor, PathWithoutSlashIsAnEmptyTitle)
{
    TempDevice device;
    CaActor title(u"drug.act");
    EXPECT_FALSE(title.getName());
    EXPECT_EQ(title.getDirectory(), u"");
    EXPECT_FALSE(title.getTitleString());
    EXPECT_FALSE(title.openDocument(u"a.htm", false));
    EXPECT_EQ(title.topicNumberByName(u"a.htm"), -1);
    EXPECT_EQ(title.topicSizeByNumber(0), 0u);
    EXPECT_FALSE(title.topicTextByNumber(0));
    EXPECT_EQ(title.topicFlagsByPath(u"0/a.htm"), 0);
    EXPECT_FALSE(title.getIndexes());
    EXPECT_FALSE(title.getContents());
}

// Each link is resolved against the base set just before it, and "." and ".." are applied. A link
// that begins with a slash or with the store folder still lands inside the title. A file found on
// disk comes back slash-rooted. A file that is not on disk, such as c.htm, comes back as the
// slashless path it would be extracted to. A link that climbs out of the title's folder gives no
// location.
TEST(CaActor, LinksResolveAgainstTheLinkBase)
{
    TempDevice device;
    // Only these two files exist on disk, so every other link in the table falls through to the
    // path it would be extracted to.
    device.writeFile("T/Drug/0/img/a.gif", "GIF");
    device.writeFile("T/Drug/0/sec/b.htm", "<p>");
    CaActor title(u"/T/Drug/drug.act");
    struct Case {
        const char16_t* base;
        const char16_t* link;
        std::optional<std::u16string> resolved;
    } cases[] = {
        {u"/T/Drug/0/sec", u"../img/a.gif", u"/T/Drug/0/img/a.gif"},
        {u"/T/Drug/0/sec", u"./b.htm", u"/T/Drug/0/sec/b.htm"},
        {u"/T/Drug/0/sec", u"b.htm", u"/T/Drug/0/sec/b.htm"},
        {u"/T/Drug/0/sec", u"/x/../b.htm", u"/T/Drug/0/sec/b.htm"},
        {u"/T/Drug/0", u"T/Drug/0/img/a.gif", u"/T/Drug/0/img/a.gif"},
        // Not on disk: the path the stored file would be written to.
        {u"/T/Drug/0", u"c.htm", u"T/Drug/0/c.htm"},
        // Never outside the title's folder.
        {u"/T/Drug/0", u"../../../etc/passwd", std::nullopt},
        {u"/T/Drug/0/sec", u"../../../../../x.htm", std::nullopt},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE needs a narrow string, so the char16_t link is copied one unit at a time;
        // this is readable only because every link here is ASCII.
        SCOPED_TRACE(std::string(c.link, c.link + std::char_traits<char16_t>::length(c.link)));
        title.setLinkBase(c.base);
        auto location = title.openDocument(c.link, false);
        // A missing location and a wrong path are folded into one optional, so both kinds of
        // mismatch show up in the same comparison.
        EXPECT_EQ(location ? std::optional(location->path()) : std::nullopt, c.resolved);
        if (location) {
            EXPECT_EQ(location->titleName(), u"drug");
        }
    }
}

namespace {

// A small title on the test device: a store with two pages and a picture,
// and one index.
void writeSmallTitle(const TempDevice& device)
{
    fixtures::StoreSpec store;
    store.title = "Small Guide";
    // Stored files are numbered in the order listed: a.htm is 0, b.htm is 1 and p.gif is 2, as the
    // later topic lookups rely on. The 0x800 given to a.htm is the value topicFlagsByPath reads
    // back.
    store.files = {{"0/a.htm", "<p>A</p>", 0x800}, {"0/b.htm", "<p>B</p>"}, {"0/p.gif", "GIF89a"}};
    device.writeFile("T/Drug/drug.act", fixtures::buildStore(store));
    fixtures::IndexSpec index;
    // Index entries name topics by those store numbers.
    index.entries = {{"Aspirin", {0}}, {"Beta", {1}}};
    device.writeFile("T/Drug/drug.i00", fixtures::buildIndex(index));
    device.writeFile("T/Drug/drug.idx", std::string("\x01\0\0\0", 4));
}

} // namespace

// With the store present, the title string comes from the store. The single index found is made
// current, and since no .toc file exists the title has no contents.
TEST(CaActor, OpensTheStoreAndItsCompanions)
{
    TempDevice device;
    writeSmallTitle(device);
    CaActor title(u"/T/Drug/drug.act");
    EXPECT_EQ(title.getTitleString(), u"Small Guide");
    ASSERT_TRUE(title.getIndexes());
    EXPECT_EQ(title.getIndexes()->size(), 1u);
    EXPECT_EQ(title.getCurrentIndex(), title.getIndexes()->at(0));
    EXPECT_FALSE(title.getContents());
    EXPECT_FALSE(title.getInteractionMap());

    EXPECT_EQ(title.topicNumberByName(u"0/b.htm"), 1);
    // A full path is matched regardless of letter case, so the lowercase "/t/drug" still finds
    // b.htm as topic 1.
    EXPECT_EQ(title.topicNumberByName(u"/t/drug/0/b.htm"), 1);
    // A path is looked up from the title's folder: a bare stored name is not one.
    EXPECT_EQ(title.topicFlagsByPath(u"0/a.htm"), 0);
    // Under the title's directory, the full path finds the 0x800 flags that were stored with
    // a.htm.
    EXPECT_EQ(title.topicFlagsByPath(u"/T/Drug/0/a.htm"), 0x800);
    EXPECT_EQ(title.topicTextByEntry(1), "<p>B</p>");
    // Closing the files does not end the title. The next read reopens the store and returns the 6
    // bytes of p.gif as topic 2.
    title.closeFiles();
    EXPECT_EQ(title.topicSizeByNumber(2), 6u); // 0/p.gif, reopened
}

// On first open with extraction, p.gif is written out and its slashless target path is returned.
// On the second open the file is found on disk and a slash-rooted path is returned. Only opening a
// page (b.htm by entry 1) moves the link base, and it moves it to that page's slashless folder. A
// name that is neither on disk nor stored gives nothing.
TEST(CaActor, ExtractWritesTheStoredFileAndOnlyPagesMoveTheLinkBase)
{
    TempDevice device;
    writeSmallTitle(device);
    CaActor title(u"/T/Drug/drug.act");

    auto picture = title.openDocument(u"p.gif", true);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->path(), u"T/Drug/0/p.gif");
    EXPECT_EQ(device.readFile("T/Drug/0/p.gif"), "GIF89a");
    EXPECT_EQ(title.getLinkBase(), u"/T/Drug/0");

    // Now on disk: found as a file.
    picture = title.openDocument(u"p.gif", true);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->path(), u"/T/Drug/0/p.gif");

    auto page = title.openDocumentByEntry(1, true);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->path(), u"T/Drug/0/b.htm");
    EXPECT_EQ(title.getLinkBase(), u"T/Drug/0");
    EXPECT_FALSE(title.openDocument(u"missing.htm", true));
}

TEST(CaActor, RegistersItsFolderOnlyWhenTheTitleHasContentsOrIndexes)
{
    TempDevice device;
    int registered = 0;
    engine::TitleEnvironment environment;
    // Receives the folder name (the directory's last component) and the full directory; the count
    // records how many titles registered.
    environment.registerProduct = [&](const std::u16string& folder, const std::u16string& directory) {
        EXPECT_EQ(folder, u"Drug");
        EXPECT_EQ(directory, u"/T/Drug/");
        ++registered;
    };
    // With no store written yet, the title has neither contents nor indexes, so nothing is
    // registered.
    CaActor bare(u"/T/Drug/drug.act", environment);
    EXPECT_EQ(registered, 0);

    writeSmallTitle(device);
    CaActor indexed(u"/T/Drug/drug.act", environment);
    EXPECT_EQ(registered, 1);

    // Once the folder's registry key exists, a third title over the same files does not register
    // again.
    platform::RegistryKey::create(u"Software\\K2\\Drug");
    CaActor known(u"/T/Drug/drug.act", environment);
    EXPECT_EQ(registered, 1);
}
