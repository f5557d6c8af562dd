// Device roots, the mapping of device paths onto host paths and the device
// settings.

#include "platform/Device.h"
#include "platform/Text.h"

#include "support/TempDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;
using testing_support::TempDevice;

// Locating a root that doesn't exist yet must make the nested folders and the hidden ".zento"
// state folder. setCurrent must then switch Device::current and put the root into the ZENTO_DEVICE
// environment variable, which getenv reads back here.
TEST(Device, LocateCreatesRootAndHiddenFolderAndSetCurrentExportsIt) {
    TempDevice device;
    fs::path root = device.root() / "nested" / "device";
    auto located = Device::locate(root);
    ASSERT_TRUE(located);
    EXPECT_TRUE(fs::is_directory(root / ".zento"));
    EXPECT_EQ(located->stateFolder(), located->root() / ".zento");

    Device::setCurrent(*located);
    EXPECT_EQ(Device::current().root(), located->root());
    EXPECT_STREQ(std::getenv("ZENTO_DEVICE"), located->root().c_str());
}

// A component that already exists must come back in the host's spelling ("program files" becomes
// "Program Files"). Components not there yet ("Tavrex", "New", "y") keep the case they were given.
// Backslashes and slashes both separate, "." and ".." fold away, and the empty components that
// doubled or trailing separators leave vanish.
TEST(Device, LookupIgnoresCaseAndNewComponentsKeepTheirCase) {
    TempDevice device;
    fs::create_directories(device.root() / "Program Files" / "Quorvel");
    // The "inner" link points back into the device, so a lookup through it is allowed and ends at
    // "inner/Quorvel", with the link's own name kept rather than its target.
    fs::create_directory_symlink(device.root() / "Program Files", device.root() / "inner");
    const Device& current = Device::current();

    struct Case {
        std::u16string devicePath;
        fs::path expected;
    };
    const Case cases[] = {
        {u"\\program files\\QUORVEL", "Program Files/Quorvel"},
        {u"\\Program Files\\quorvel\\Tavrex\\Tavrex.EXE",
         "Program Files/Quorvel/Tavrex/Tavrex.EXE"},
        {u"/PROGRAM FILES/Quorvel/New", "Program Files/Quorvel/New"},
        {u"\\Program Files\\.\\Quorvel\\x\\..\\y", "Program Files/Quorvel/y"},
        {u"\\Temp\\\\Tavrex\\", "Temp/Tavrex"},
        {u"/etc/passwd", "etc/passwd"},         // an absolute host path is a device path too
        {u"\\INNER\\quorvel", "inner/Quorvel"}, // a link that stays inside the device
    };
    for (const auto& c : cases) {
        auto host = current.hostPath(c.devicePath);
        // toUtf8 puts the failing device path into the gtest message.
        ASSERT_TRUE(host) << toUtf8(c.devicePath);
        EXPECT_EQ(*host, current.root() / c.expected) << toUtf8(c.devicePath);
    }
    // A lone separator names the root itself.
    EXPECT_EQ(current.hostPath(u"\\"), current.root());
}

// Each link builds one way out: an absolute link to /tmp, a link onto the state folder, a dangling
// link whose target can't be checked, and a relative link that climbs two levels from "a".
TEST(Device, NoDevicePathLeavesTheRootOrReachesTheHiddenFolder) {
    TempDevice device;
    const fs::path root = Device::current().root();
    fs::create_directories(root / "a");
    fs::create_directory_symlink("/tmp", root / "tmplink");
    fs::create_directory_symlink(root / ".zento", root / "state");
    fs::create_symlink("/nonexistent-zento-target/file", root / "dangling");
    fs::create_symlink("../../etc/passwd", root / "a" / "climb");

    const std::u16string hostile[] = {
        u"..\\..\\etc\\passwd",
        u"\\a\\..\\..\\x",
        u"\\..",
        u"\\tmplink",
        u"\\tmplink\\x",
        u"\\TMPLINK\\new\\file.txt",
        u"\\.zento\\registry.db",
        u"\\.ZENTO",
        u"/a/../.zento/settings.json",
        u"\\state\\registry.db",
        u"\\dangling",
        u"\\a\\climb",
        std::u16string(u"\\a\0\\..\\..\\x", 11),
    };
    // hostPath must give an empty result for every entry, not a path clamped to the root. The last
    // entry is built with an explicit length of 11 so it keeps its embedded NUL, and the NUL's
    // part after "\a" is checked too.
    for (const auto& path : hostile) {
        EXPECT_FALSE(Device::current().hostPath(path)) << toUtf8(path);
    }
    // The entry itself may be named (to remove a link, or start a program
    // placed as one), but never through a link or the hidden folder.
    EXPECT_EQ(Device::current().entryPath(u"\\TmpLink"), root / "tmplink");
    EXPECT_FALSE(Device::current().entryPath(u"\\tmplink\\x"));
    EXPECT_FALSE(Device::current().entryPath(u"\\.zento"));
    EXPECT_FALSE(Device::current().entryPath(u"\\..\\x"));
}

// devicePath turns a host path back into a device path with backslashes and a leading "\". It
// refuses paths outside the root, paths that climb out with "..", and paths inside the state
// folder.
TEST(Device, DevicePathMapsHostPathsBack) {
    TempDevice device;
    const Device& current = Device::current();
    fs::create_directories(current.root() / "Program Files" / "Quorvel");

    auto host = current.hostPath(u"\\PROGRAM FILES\\quorvel\\Tavrex.exe");
    ASSERT_TRUE(host);
    // "Tavrex.exe" doesn't exist, so it stays as typed, while both folders come back in the case
    // they were created with.
    EXPECT_EQ(current.devicePath(*host), u"\\Program Files\\Quorvel\\Tavrex.exe");
    EXPECT_EQ(current.devicePath(current.root()), u"\\");
    // The fold is lexical: "a/../b/" becomes "\b" with the trailing slash dropped, although
    // neither a nor b exists.
    EXPECT_EQ(current.devicePath(current.root() / "a" / ".." / "b/"), u"\\b");
    EXPECT_FALSE(current.devicePath("/usr/bin/env"));
    EXPECT_FALSE(current.devicePath(current.root() / ".." / "elsewhere"));
    EXPECT_FALSE(current.devicePath(current.stateFolder() / "registry.db"));
}

TEST(Device, SettingsDefaultRoundTripAndSurviveDamage) {
    TempDevice device;
    const Device& current = Device::current();
    ScreenSettings screen = current.screen();
    // These are the defaults when nothing is stored: 240 by 320 at 96 dpi, with the single code
    // page 1252.
    EXPECT_EQ(screen.width, 240);
    EXPECT_EQ(screen.height, 320);
    EXPECT_EQ(screen.dpiX, 96);
    EXPECT_EQ(screen.dpiY, 96);
    EXPECT_EQ(current.installedCodePages(), std::vector<int>{1252});

    ASSERT_TRUE(Device::current().setScreen({480, 640, 192, 191}));
    ASSERT_TRUE(Device::current().setInstalledCodePages({437, 1252}));
    screen = current.screen();
    EXPECT_EQ(screen.width, 480);
    EXPECT_EQ(screen.dpiY, 191);
    EXPECT_EQ(current.installedCodePages(), (std::vector<int>{437, 1252}));

    // A zero width, a negative dpi or a code page of 70000 makes the setter return false and
    // leaves the stored values alone, as the width of 480 shows.
    EXPECT_FALSE(Device::current().setScreen({0, 320, 96, 96}));
    EXPECT_FALSE(Device::current().setScreen({240, 320, -96, 96}));
    EXPECT_FALSE(Device::current().setInstalledCodePages({1252, 70000}));
    EXPECT_EQ(current.screen().width, 480);

    const std::string damaged[] = {
        "{not json",
        R"({"screen": {"width": "wide", "height": -4, "dpiX": 1e30}, "codePages": "1252"})",
        R"({"screen": [], "codePages": [1252, "x"]})",
    };
    for (const auto& text : damaged) {
        // Each damaged text replaces settings.json directly. Bad JSON, values of the wrong type or
        // sign, and a list holding a non-number must each read back as every default.
        std::ofstream(current.stateFolder() / "settings.json") << text;
        screen = current.screen();
        EXPECT_EQ(screen.width, 240) << text;
        EXPECT_EQ(screen.height, 320) << text;
        EXPECT_EQ(screen.dpiX, 96) << text;
        EXPECT_EQ(current.installedCodePages(), std::vector<int>{1252}) << text;
    }
}

// Each writer changes one setting and, before each change, checks that its
// previous change is still there: a write of the other based on settings read
// before it would have undone it.
TEST(Device, SettingsChangedByTwoProcessesAtOnceKeepBothChanges) {
    TempDevice device;
    constexpr int kRounds = 60;
    pid_t children[2];
    for (int writer = 0; writer < 2; ++writer) {
        // fork gives each writer its own process, so the two share only what is on disk and not
        // any in-memory settings.
        children[writer] = fork();
        ASSERT_GE(children[writer], 0);
        if (children[writer] == 0) {
            const Device& current = Device::current();
            bool kept = true;
            for (int round = 1; round <= kRounds; ++round) {
                // Writer 0 watches the screen width and writer 1 the first code page. After round
                // r the value is r, so at round r the value read must be r-1. Round 1 skips the
                // check because the value is still the default then.
                int previous =
                    writer == 0 ? current.screen().width : current.installedCodePages().front();
                // kept is updated after the check, so one failed round keeps the exit status at 1
                // without stopping the remaining rounds.
                kept = (round == 1 || previous == round - 1) && kept;
                kept = (writer == 0 ? Device::current().setScreen({round, 320, 96, 96})
                                    : Device::current().setInstalledCodePages({round})) &&
                       kept;
            }
            // _exit ends the forked copy of the test runner without running its exit handlers or
            // static destructors.
            _exit(kept ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a change was lost";
    }
    // After both writers finish, each setting must hold its last round, 60.
    EXPECT_EQ(Device::current().screen().width, kRounds);
    EXPECT_EQ(Device::current().installedCodePages(), std::vector<int>{kRounds});
}
