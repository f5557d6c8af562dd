// zento's registry and device subcommands, run as the built tool: their
// output, their changes to the device, and exit code 1 with a message when
// what they name does not exist.

#include "platform/Device.h"
#include "platform/Registry.h"

#include "support/TempDevice.h"
#include "support/ZentoRunner.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using testing_support::runZento;
using testing_support::TempDevice;
using testing_support::ZentoRun;

TEST(ZentoRegistryCommands, SetGetListAndDelete) {
    TempDevice device;
    struct Step {
        std::vector<std::string> arguments;
        int exitCode;
        std::string out;
    };
    const Step steps[] = {
        {{"reg", "set", "Software\\K2\\Tavrex", "InstallPath",
          "\\Program Files\\Quorvel\\Tavrex\\"},
         0,
         ""},
        {{"reg", "set", "software\\k2\\tavrex", "InitCache", "0x10", "--dword"}, 0, ""},
        {{"reg", "set", "Software\\K2\\Tavrex\\Preferences", "Cat Window Width", "40", "--dword"},
         0,
         ""},
        {{"reg", "get", "SOFTWARE\\K2\\TAVREX", "installpath"},
         0,
         "\\Program Files\\Quorvel\\Tavrex\\\n"},
        {{"reg", "get", "Software\\K2\\Tavrex", "InitCache"}, 0, "16\n"},
        {{"reg", "ls", "Software\\K2\\Tavrex"},
         0,
         "Preferences\\\nInitCache\tREG_DWORD\t16\n"
         "InstallPath\tREG_SZ\t\\Program Files\\Quorvel\\Tavrex\\\n"},
        {{"reg", "del", "Software\\K2\\Tavrex", "InitCache"}, 0, ""},
        {{"reg", "get", "Software\\K2\\Tavrex", "InitCache"}, 1, ""},
        {{"reg", "del", "Software\\K2\\Tavrex", "InitCache"}, 1, ""},
        {{"reg", "set", "Software\\K2\\Tavrex", "FontSize", "large", "--dword"}, 1, ""},
        {{"reg", "del", "Software\\K2\\Tavrex"}, 0, ""},
        {{"reg", "ls", "Software\\K2\\Tavrex"}, 1, ""},
        {{"reg", "get", "Software\\K2\\Tavrex\\Preferences", "Cat Window Width"}, 1, ""},
        {{"reg", "del", "Software\\K2\\Tavrex"}, 1, ""},
        {{"reg", "ls", "Software"}, 0, "K2\\\n"},
    };
    for (const auto& step : steps) {
        std::string shown;
        for (const auto& argument : step.arguments)
            shown += argument + " ";
        ZentoRun result = runZento(device, step.arguments);
        EXPECT_EQ(result.exitCode, step.exitCode) << shown;
        EXPECT_EQ(result.out, step.out) << shown;
        EXPECT_EQ(result.err.empty(), step.exitCode == 0) << shown << result.err;
    }
}

TEST(ZentoDeviceCommands, ScreenAndCodePagesPrintAndSet) {
    TempDevice device;
    EXPECT_EQ(runZento(device, {"screen"}).out, "width 240\nheight 320\ndpiX 96\ndpiY 96\n");
    ZentoRun set = runZento(device, {"screen", "--width", "480", "--dpi", "192"});
    EXPECT_EQ(set.exitCode, 0);
    EXPECT_EQ(set.out, "width 480\nheight 320\ndpiX 192\ndpiY 192\n");
    auto screen = platform::Device::locate(device.root())->screen();
    EXPECT_EQ(screen.width, 480);
    EXPECT_EQ(screen.dpiY, 192);
    EXPECT_NE(runZento(device, {"screen", "--height", "0"}).exitCode, 0);

    EXPECT_EQ(runZento(device, {"codepages"}).out, "1252\n");
    EXPECT_EQ(runZento(device, {"codepages", "437,1252"}).out, "437,1252\n");
    EXPECT_EQ(platform::Device::locate(device.root())->installedCodePages(),
              (std::vector<int>{437, 1252}));
    EXPECT_EQ(runZento(device, {"codepages", ""}).out, "\n");
    ZentoRun bad = runZento(device, {"codepages", "1252,x"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_FALSE(bad.err.empty());
}

TEST(ZentoDeviceCommands, PlaceLinksTheProgramIntoTheDevice) {
    TempDevice device;
    fs::path build = device.root().string() + "-build";
    fs::create_directories(build);
    std::ofstream(build / "Zentoreader") << "#!/bin/sh\n";
    std::ofstream(build / "Newer") << "#!/bin/sh\n";

    ZentoRun placed = runZento(device, {"place", "Tavrex", (build / "Zentoreader").string()});
    EXPECT_EQ(placed.exitCode, 0) << placed.err;
    EXPECT_EQ(placed.out, "\\Program Files\\Quorvel\\Tavrex\\Tavrex.exe\n");
    fs::path link = device.host("Program Files/Quorvel/Tavrex/Tavrex.exe");
    EXPECT_EQ(fs::read_symlink(link), build / "Zentoreader");

    // Placing again replaces the link.
    EXPECT_EQ(runZento(device, {"place", "Tavrex", (build / "Newer").string()}).exitCode, 0);
    EXPECT_EQ(fs::read_symlink(link), build / "Newer");

    const std::vector<std::string> refused[] = {
        {"place", "Cordane", (build / "missing").string()},
        {"place", "..", (build / "Newer").string()},
        {"place", "a\\..\\..\\b", (build / "Newer").string()},
    };
    for (const auto& arguments : refused) {
        ZentoRun result = runZento(device, arguments);
        EXPECT_EQ(result.exitCode, 1) << arguments[1];
        EXPECT_FALSE(result.err.empty()) << arguments[1];
    }
    EXPECT_FALSE(fs::exists(device.host("Program Files/Quorvel/Cordane")));
    fs::remove_all(build);
}
