// The title object: what it makes of its path, how it resolves links of the
// page last shown, and the product record it asks for.

#include "library/engine/CaActor.h"
#include "support/TempDevice.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

using engine::CaActor;
using testing_support::TempDevice;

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

TEST(CaActor, PathWithoutSlashIsAnEmptyTitle)
{
    TempDevice device;
    CaActor title(u"drug.act");
    EXPECT_FALSE(title.getName());
    EXPECT_EQ(title.getDirectory(), u"");
    EXPECT_FALSE(title.getTitleString());
    EXPECT_FALSE(title.resolveLink(u"a.htm", false));
}

TEST(CaActor, LinksResolveAgainstTheLinkBase)
{
    TempDevice device;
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
        SCOPED_TRACE(std::string(c.link, c.link + std::char_traits<char16_t>::length(c.link)));
        title.setLinkBase(c.base);
        EXPECT_EQ(title.resolveLink(c.link, false), c.resolved);
    }
}

TEST(CaActor, RegistersItsFolderOnlyWhenTheTitleHasContentsOrIndexes)
{
    TempDevice device;
    int registered = 0;
    engine::TitleEnvironment environment;
    environment.registerProduct = [&](const std::u16string& folder, const std::u16string& directory) {
        EXPECT_EQ(folder, u"Drug");
        EXPECT_EQ(directory, u"/T/Drug/");
        ++registered;
    };
    CaActor bare(u"/T/Drug/drug.act", environment);
    EXPECT_EQ(registered, 0);
}
