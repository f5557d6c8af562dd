// zento's registry and device subcommands, run as the built tool: their
// output, their changes to the device, and exit code 1 with a message when
// what they name does not exist.

#include "platform/Device.h"
#include "platform/Registry.h"

#include "support/TempDevice.h"
#include "support/ZentoRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using testing_support::runZento;
using testing_support::TempDevice;
using testing_support::ZentoRun;

// All steps run in order on one device, and each one depends on the state the earlier steps left.
TEST(ZentoRegistryCommands, SetGetListAndDelete) {
    TempDevice device;
    struct Step {
        std::vector<std::string> arguments;
        int exitCode;
        std::string out;
    };
    // The case mix is deliberate: a key set in lower case and read in upper case reaches the same
    // values, and so does a value name. "0x10" with --dword is stored as 16 and printed in
    // decimal. Deleting a key with no value name removes its subkeys too, as the failed
    // Preferences read shows. A second delete fails, and a word that is no number is refused for a
    // dword.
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
        // This runZento keeps standard output and standard error apart.
        ZentoRun result = runZento(device, step.arguments);
        EXPECT_EQ(result.exitCode, step.exitCode) << shown;
        EXPECT_EQ(result.out, step.out) << shown;
        // Standard error is empty exactly when a step succeeds: each failing step prints a
        // message, and no successful one does.
        EXPECT_EQ(result.err.empty(), step.exitCode == 0) << shown << result.err;
    }
}

TEST(ZentoDeviceCommands, ScreenAndCodePagesPrintAndSet) {
    TempDevice device;
    // Defaults on a new device are 240 by 320 at 96 dpi.
    EXPECT_EQ(runZento(device, {"screen"}).out, "width 240\nheight 320\ndpiX 96\ndpiY 96\n");
    // --dpi sets dpiX and dpiY together; height keeps its value.
    ZentoRun set = runZento(device, {"screen", "--width", "480", "--dpi", "192"});
    EXPECT_EQ(set.exitCode, 0);
    EXPECT_EQ(set.out, "width 480\nheight 320\ndpiX 192\ndpiY 192\n");
    // The change is stored on the device, where a freshly located Device reads it back.
    auto screen = platform::Device::locate(device.root())->screen();
    EXPECT_EQ(screen.width, 480);
    EXPECT_EQ(screen.dpiY, 192);
    // A zero height is refused with a nonzero exit code.
    EXPECT_NE(runZento(device, {"screen", "--height", "0"}).exitCode, 0);

    // With no argument the list is printed; with one, the comma-separated list replaces it and is
    // printed.
    EXPECT_EQ(runZento(device, {"codepages"}).out, "1252\n");
    EXPECT_EQ(runZento(device, {"codepages", "437,1252"}).out, "437,1252\n");
    EXPECT_EQ(platform::Device::locate(device.root())->installedCodePages(),
              (std::vector<int>{437, 1252}));
    // An empty argument sets an empty list, printed as an empty line.
    EXPECT_EQ(runZento(device, {"codepages", ""}).out, "\n");
    // An entry that is no number exits 1 with a message.
    ZentoRun bad = runZento(device, {"codepages", "1252,x"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_FALSE(bad.err.empty());
}

TEST(ZentoDeviceCommands, PlaceLinksTheProgramIntoTheDevice) {
    TempDevice device;
    fs::path build = device.root().string() + "-build";
    fs::create_directories(build);
    // The scripts only have to exist; place links to them and does not run them.
    std::ofstream(build / "Zentoreader") << "#!/bin/sh\n";
    std::ofstream(build / "Newer") << "#!/bin/sh\n";

    // place makes \Program Files\Quorvel\<product>\<product>.exe on the device a symbolic link to
    // the host file, and prints that device path.
    ZentoRun placed = runZento(device, {"place", "Tavrex", (build / "Zentoreader").string()});
    EXPECT_EQ(placed.exitCode, 0) << placed.err;
    EXPECT_EQ(placed.out, "\\Program Files\\Quorvel\\Tavrex\\Tavrex.exe\n");
    fs::path link = device.host("Program Files/Quorvel/Tavrex/Tavrex.exe");
    EXPECT_EQ(fs::read_symlink(link), build / "Zentoreader");

    // Placing again replaces the link.
    EXPECT_EQ(runZento(device, {"place", "Tavrex", (build / "Newer").string()}).exitCode, 0);
    // The link now points at the new file.
    EXPECT_EQ(fs::read_symlink(link), build / "Newer");

    // Refused: a target that does not exist, a product key of "..", and one that climbs through
    // backslash-separated ".." parts. Each exits 1 with a message.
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
    // The refused place for a missing target created no product folder.
    EXPECT_FALSE(fs::exists(device.host("Program Files/Quorvel/Cordane")));
    // The build folder lies outside the device root, so the test removes it itself.
    fs::remove_all(build);
}

namespace {

// A small built title folder named for its product, outside the device:
// its store, an index and a picture in a subfolder.
fs::path makeTitleFolder(const TempDevice& device, const std::string& name) {
    // The folder sits beside the device root: a root /tmp/d gives /tmp/d-titles/<name>. Callers
    // remove title.parent_path(), which deletes the whole -titles folder.
    fs::path folder = fs::path(device.root().string() + "-titles") / name;
    fs::create_directories(folder / "0");
    // The contents are short marker strings that the tests compare with the installed copies.
    std::ofstream(folder / (name + ".act")) << "store";
    std::ofstream(folder / (name + ".i00")) << "index";
    std::ofstream(folder / "0" / "chart.gif") << "GIF89a";
    return folder;
}

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path);
    // Reads the whole file; if it cannot be opened, the result is empty.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(ZentoProgramCommands, InstallCopiesTheTitleAndWritesItsRecord) {
    TempDevice device;
    fs::path title = makeTitleFolder(device, "Tavrex");
    // --product names the product key. The subfolder 0 is copied along with the top files.
    ZentoRun installed = runZento(device, {"install", title.string(), "--product", "Tavrex"});
    EXPECT_EQ(installed.exitCode, 0) << installed.err;
    EXPECT_EQ(installed.out, "\\Program Files\\Quorvel\\Tavrex\\Tavrex.act\n");
    EXPECT_EQ(device.readFile("Program Files/Quorvel/Tavrex/Tavrex.act"), "store");
    EXPECT_EQ(device.readFile("Program Files/Quorvel/Tavrex/0/chart.gif"), "GIF89a");
    // The install path is recorded with a trailing backslash.
    EXPECT_EQ(runZento(device, {"reg", "get", "Software\\K2\\Tavrex", "InstallPath"}).out,
              "\\Program Files\\Quorvel\\Tavrex\\\n");
    fs::remove_all(title.parent_path());
}

// The reader placed on the device is a link to the build. A title that
// brings a file of the same name replaces the link on the device; the
// built program outside the device is never written.
TEST(ZentoProgramCommands, InstallReplacesALinkInTheWayAndNeverWritesThroughIt) {
    TempDevice device;
    fs::path build = device.root().string() + "-build";
    fs::create_directories(build);
    std::ofstream(build / "zentoreader") << "#!/bin/sh\n";
    // Placing first leaves Tavrex.exe on the device as a link into the build folder.
    ASSERT_EQ(runZento(device, {"place", "Tavrex", (build / "zentoreader").string()}).exitCode, 0);
    fs::path title = makeTitleFolder(device, "Tavrex");
    std::ofstream(title / "Tavrex.exe") << "from the title";

    // With no --product, the product still comes out as Tavrex, the name of both the folder and
    // its store.
    ZentoRun installed = runZento(device, {"install", title.string()});
    EXPECT_EQ(installed.exitCode, 0) << installed.err;
    // The build file is unchanged, so the title's copy did not go through the link.
    EXPECT_EQ(contentsOf(build / "zentoreader"), "#!/bin/sh\n");
    fs::path entry = device.host("Program Files/Quorvel/Tavrex/Tavrex.exe");
    // The entry is now a plain file holding the title's contents.
    EXPECT_FALSE(fs::is_symlink(entry));
    EXPECT_EQ(contentsOf(entry), "from the title");
    fs::remove_all(build);
    fs::remove_all(title.parent_path());
}

TEST(ZentoProgramCommands, InstallRefusesWhatIsNoProductKeyOrNoPlainTitle) {
    TempDevice device;
    fs::path title = makeTitleFolder(device, "Tavrex");
    fs::path linked = makeTitleFolder(device, "Linked");
    // A title holding a link is refused whatever the link points to.
    fs::create_symlink("/etc/passwd", linked / "0" / "secret.htm");
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"a long product key",
         {"install", title.string(), "--product", std::string(300, 'P')},
         "zento install: " + std::string(300, 'P') + " is no product key\n"},
        {"a climbing product key",
         {"install", title.string(), "--product", ".."},
         "zento install: .. is no product key\n"},
        {"a product key with a separator",
         {"install", title.string(), "--product", "a/b"},
         "zento install: a/b is no product key\n"},
        {"a link in the title",
         {"install", linked.string()},
         "zento install: " + (linked / "0" / "secret.htm").string() +
             " is a link; a title holds only files and folders\n"},
        {"a long product key to start",
         {"start", std::string(300, 'P')},
         "zento start: " + std::string(300, 'P') + " is no product key\n"},
    };
    // Each case exits 1, and standard error must be exactly the expected message.
    for (const auto& c : cases) {
        ZentoRun result = runZento(device, c.arguments);
        EXPECT_EQ(result.exitCode, 1) << c.what;
        EXPECT_EQ(result.err, c.message) << c.what;
    }
    // The refused installs left nothing on the device, neither the linked file nor a Tavrex
    // folder.
    EXPECT_FALSE(fs::exists(device.host("Program Files/Quorvel/Linked/0/secret.htm")));
    EXPECT_FALSE(fs::exists(device.host("Program Files/Quorvel/Tavrex")));
    fs::remove_all(title.parent_path());
}

// A Reader value is a device path even when it looks like a host path: the
// host program at that path never runs.
TEST(ZentoProgramCommands, StartRunsOnlyProgramsOnTheDevice) {
    TempDevice device;
    fs::path outside = device.root().string() + "-outside";
    fs::create_directories(outside);
    fs::path marker = outside / "ran";
    // The script creates a marker file when run, so a marker would show that the host program at
    // this path had been started.
    std::ofstream(outside / "evil.sh") << "#!/bin/sh\ntouch " << marker.string() << "\n";
    fs::permissions(outside / "evil.sh", fs::perms::owner_all);
    std::string reader = (outside / "evil.sh").string();
    // substr(1) drops the leading '/', so the same path also exists inside the device, as an empty
    // file.
    device.writeFile(reader.substr(1), ""); // an empty file at that path inside the device
    ASSERT_EQ(runZento(device, {"reg", "set", "Software\\K2\\Tavrex", "Reader", reader}).exitCode,
              0);

    // The Reader value is resolved on the device, where only the empty file lies, and start exits
    // 1.
    ZentoRun started = runZento(device, {"start", "Tavrex"});
    EXPECT_EQ(started.exitCode, 1);
    EXPECT_EQ(started.err, "zento start: no reader program for Tavrex\n");
    // The test waits 300 ms before checking the marker, so a program launched in the background
    // would have had time to run.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(marker));
    fs::remove_all(outside);
}
