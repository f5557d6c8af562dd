// Programs: command lines, starting programs detached, module file names and
// modules loaded at run time.

#include "platform/Device.h"
#include "platform/Process.h"
#include "platform/Text.h"

#include "support/TempDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;
using testing_support::TempDevice;

TEST(CommandLine, SplitTakesQuotedPartsWhole) {
    struct Case {
        std::u16string line;
        std::vector<std::u16string> arguments;
    };
    const Case cases[] = {
        {u"", {}},
        {u"   ", {}},
        {u"-p Tavrex -f 12", {u"-p", u"Tavrex", u"-f", u"12"}},
        {u"  -s\t -t  ", {u"-s", u"-t"}},
        {u"-D \"Drug Guide 2026\" -s", {u"-D", u"Drug Guide 2026", u"-s"}},
        {u"-D \"\" -s", {u"-D", u"", u"-s"}},
        {u"a\"b c\"d", {u"ab cd"}},
        {u"\"unclosed quote", {u"unclosed quote"}},
        {u"\u00E9t\u00E9 \u20AC", {u"\u00E9t\u00E9", u"\u20AC"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.arguments) << toUtf8(c.line);
}

TEST(CommandLine, JoinQuotesWhatSplitWouldBreakApart) {
    struct Case {
        std::vector<std::u16string> arguments;
        std::u16string line;
    };
    const Case cases[] = {
        {{}, u""},
        {{u"-p", u"Tavrex"}, u"-p Tavrex"},
        {{u"-D", u"Drug Guide"}, u"-D \"Drug Guide\""},
        {{u"-D", u""}, u"-D \"\""},
        {{u"tab\there"}, u"\"tab\there\""},
        {{u"say \"hi\""}, u"\"say hi\""}, // a quote cannot be carried
    };
    for (const auto& c : cases) {
        EXPECT_EQ(joinCommandLine(c.arguments), c.line);
        auto expected = c.arguments;
        for (auto& argument : expected)
            std::erase(argument, u'"');
        EXPECT_EQ(splitCommandLine(joinCommandLine(c.arguments)), expected);
    }
}

namespace {

// A script that writes what it was started with to result.txt in the
// device root: its module file name, its device and its arguments.
constexpr const char* kProbeScript = "#!/bin/sh\n"
                                     "out=\"$ZENTO_DEVICE/result.txt\"\n"
                                     "printf '%s\\n' \"module=$ZENTO_MODULE\" "
                                     "\"device=$ZENTO_DEVICE\" \"$@\" > \"$out.part\"\n"
                                     "mv \"$out.part\" \"$out\"\n";

fs::path writeProbe(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << kProbeScript;
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// The lines the probe wrote, once it has written them (a started program runs
// on its own; this waits for it rather than for a time).
std::vector<std::string> probeResult(const TempDevice& device) {
    fs::path result = device.root() / "result.txt";
    for (int tries = 0; tries < 3000 && !fs::exists(result); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(result);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool hasUnreapedChildren() {
    int status = 0;
    return !(waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD);
}

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

TEST(ShellOpen, ProgramOnTheDeviceStartsDetachedAndKnowsItsDevicePath) {
    TempDevice device;
    fs::path build = device.root().string() + "-build";
    writeProbe(build / "probe.sh");
    fs::create_directories(device.host("Program Files/Quorvel/Probe"));
    fs::create_symlink(build / "probe.sh", device.host("Program Files/Quorvel/Probe/Probe.exe"));
    fs::path traceFile = device.root() / "trace.log";
    setenv("ZENTO_TRACE", traceFile.c_str(), 1);

    ASSERT_TRUE(shellOpen(u"\\PROGRAM FILES\\quorvel\\probe\\probe.exe", u"-p \"Two words\" -s"));
    unsetenv("ZENTO_TRACE");
    EXPECT_FALSE(hasUnreapedChildren());
    EXPECT_EQ(probeResult(device),
              (std::vector<std::string>{"module=\\Program Files\\Quorvel\\Probe\\Probe.exe",
                                        "device=" + Device::current().root().string(), "-p",
                                        "Two words", "-s"}));
    EXPECT_EQ(readText(traceFile),
              "exec\t\\Program Files\\Quorvel\\Probe\\Probe.exe\t-p \"Two words\" -s\n");
    fs::remove_all(build);
}

// A program path is always a device path: a '/'-separated one that also
// names a host program outside the device starts the device's file, or
// nothing when the device's file is no program; the host program never runs.
TEST(ShellOpen, PathsAreDevicePathsNeverHostPaths) {
    TempDevice device;
    fs::path build = device.root().string() + "-build";
    writeProbe(build / "agent");
    std::string hostPath = build.string() + "/agent";
    device.writeFile(hostPath.substr(1), ""); // the same path inside the device, empty
    EXPECT_FALSE(shellOpen(fromUtf8(hostPath), u"update"));

    writeProbe(device.host(hostPath.substr(1)));
    ASSERT_TRUE(shellOpen(fromUtf8(hostPath), u"update"));
    std::u16string onDevice = fromUtf8(hostPath);
    std::replace(onDevice.begin(), onDevice.end(), u'/', u'\\');
    EXPECT_EQ(probeResult(device),
              (std::vector<std::string>{"module=" + toUtf8(onDevice),
                                        "device=" + Device::current().root().string(), "update"}));
    fs::remove_all(build);
}

TEST(ShellOpen, MissingOrUnstartableProgramsFail) {
    TempDevice device;
    device.writeFile("Program Files/Plain/readme.txt", "not a program");
    fs::create_directories(device.host("Program Files/Folder.exe"));
    fs::create_symlink("/nonexistent-zento-build/Tavrex",
                       device.host("Program Files/Dangling.exe"));

    const std::u16string programs[] = {
        u"\\Program Files\\Quorvel\\Missing\\Missing.exe",
        u"\\Program Files\\Plain\\readme.txt", // not executable
        u"\\Program Files\\Folder.exe",
        u"\\Program Files\\Dangling.exe",
        u"/nonexistent-zento-build/agent",
        u"/bin/sh", // a host program, not on the device
        u"\\..\\..\\bin\\sh",
        u"",
    };
    for (const auto& program : programs)
        EXPECT_FALSE(shellOpen(program, u"-s")) << toUtf8(program);
    EXPECT_FALSE(hasUnreapedChildren());
}

TEST(ModuleFileName, DevicePathWhenStartedFromTheDeviceElseHostPath) {
    TempDevice device;
    unsetenv("ZENTO_MODULE");
    fs::create_directories(device.host("Program Files/Quorvel/Tavrex"));
    fs::create_symlink("/bin/true", device.host("Program Files/Quorvel/Tavrex/Tavrex.exe"));

    // Started through the link on the device: the link's device path, not /bin/true.
    setProgramPath(
        (Device::current().root() / "Program Files/Quorvel/../Quorvel/Tavrex/Tavrex.exe").string());
    EXPECT_EQ(moduleFileName(), u"\\Program Files\\Quorvel\\Tavrex\\Tavrex.exe");

    setProgramPath("/usr/bin/env");
    EXPECT_EQ(moduleFileName(), u"/usr/bin/env");

    setenv("ZENTO_MODULE", "\\Program Files\\Quorvel\\Cordane\\Cordane.exe", 1);
    EXPECT_EQ(moduleFileName(), u"\\Program Files\\Quorvel\\Cordane\\Cordane.exe");
    unsetenv("ZENTO_MODULE");
}

TEST(Module, LoadsByFileNameAndFindsSymbols) {
    Module libc = Module::load("libc.so.6");
    ASSERT_TRUE(libc);
    EXPECT_NE(libc.symbol("strlen"), nullptr);
    EXPECT_EQ(libc.symbol("no_such_symbol_in_zento"), nullptr);
    Module moved = std::move(libc);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(libc);

    EXPECT_FALSE(Module::load("libno-such-module-zento.so"));
    EXPECT_EQ(Module().symbol("strlen"), nullptr);
}
