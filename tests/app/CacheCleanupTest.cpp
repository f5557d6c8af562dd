// The clean-ups at start delete only inside the folder they are meant for.

#include "library/app/CacheCleanup.h"
#include "library/app/ProductRecord.h"
#include "support/TempDevice.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

using testing_support::TempDevice;

namespace {

// kFolder is the data folder as a path on the host side of the temporary device, written with
// TempDevice; kInstallPath is the same folder as the device sees it, the form the clean-up
// functions receive.
const std::string kFolder = "Program Files/Quorvel/Tavrex/";
const std::u16string kInstallPath = u"\\Program Files\\Quorvel\\Tavrex\\";

TEST(CacheCleanup, RefusesAFolderThatIsNotTheProductsDataFolder)
{
    TempDevice device;
    device.writeFile("Program Files/precious/keep.txt", "x");
    device.writeFile(kFolder + "Tavrex.hty", "x");
    device.writeFile(kFolder + "0/a.htm", "x");
    // Each folder here is refused and nothing is deleted: the device root, the empty path, the
    // parent of the product folders, and the install path itself while the folder holds Tavrex.hty
    // but no Tavrex.act (the next test adds Tavrex.act and the same path is accepted).
    for (auto folder : {u"\\", u"", u"\\Program Files\\", kInstallPath.c_str()})
        EXPECT_FALSE(app::clearProductCache(u"Tavrex", folder));
    EXPECT_TRUE(std::filesystem::exists(device.host("Program Files/precious/keep.txt")));
    EXPECT_TRUE(std::filesystem::exists(device.host(kFolder + "0/a.htm")));
}

TEST(CacheCleanup, NeverFollowsALinkOutOfTheDataFolder)
{
    TempDevice device;
    device.writeFile(kFolder + "Tavrex.act", "x");
    device.writeFile("Outside/keep.htm", "x");
    // A directory link inside the data folder points to a folder outside it; the clean-up must
    // report success while the file reached through the link survives.
    std::filesystem::create_directory_symlink(device.host("Outside"), device.host(kFolder + "linked"));
    EXPECT_TRUE(app::clearProductCache(u"Tavrex", kInstallPath));
    EXPECT_TRUE(std::filesystem::exists(device.host("Outside/keep.htm")));
}

TEST(CacheCleanup, UpdateFolderIsEmptiedButNeverTheDeviceRoot)
{
    struct Case {
        const char16_t* tempFolder;
        bool rootFileKept;
        bool downloadKept;
    } cases[] = {
        {u"\\Temp\\Download", true, false},
        {u"\\Temp\\Download\\", true, false},
        {u"", true, true},
        {u"\\", true, true},
        {u"\\.\\", true, true},
        {u"\\Temp\\..\\..", true, true},
        {u"\\Temp\\..", true, true},
    };
    for (const auto& c : cases) {
        TempDevice device;
        device.writeFile("root.txt", "x");
        device.writeFile("Temp/Download/agent.cab", "x");
        // The update folder is read from the TempFolder registry value, so each case stores it
        // before emptyUpdateFolder runs. With or without a trailing separator the download is
        // deleted; an empty value, the root, "\.\" and dot-dot paths that lead to the root or
        // above leave both files.
        platform::RegistryKey::create(u"Software\\Quorvel\\Wireless")->setString(u"TempFolder", c.tempFolder);
        app::emptyUpdateFolder();
        EXPECT_EQ(std::filesystem::exists(device.host("root.txt")), c.rootFileKept);
        EXPECT_EQ(std::filesystem::exists(device.host("Temp/Download/agent.cab")), c.downloadKept);
    }
}

TEST(ProductRecord, CategoryWidthIsRaisedToTwentyFiveUnits)
{
    struct Case {
        std::optional<uint32_t> stored;
        int dpi;
        int pixels;
    } cases[] = {
        {std::nullopt, 96, 25}, {10u, 96, 25}, {40u, 96, 40}, {10u, 192, 50}, {uint32_t(-5), 96, 25},
    };
    for (const auto& c : cases) {
        TempDevice device;
        auto key = platform::RegistryKey::create(u"Software\\K2\\Tavrex\\Preferences");
        // With nothing stored the width is 25 units, so 25 pixels at 96 dpi; a stored 10 is raised
        // to 25, 40 stays 40, 10 at 192 dpi gives 25 units doubled to 50, and uint32_t(-5) still
        // gives 25.
        if (c.stored)
            key->setDword(u"Cat Window Width", *c.stored);
        EXPECT_EQ(app::categoryWindowWidth(u"Tavrex", c.dpi), c.pixels);
    }
}

} // namespace
