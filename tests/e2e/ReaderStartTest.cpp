// The reader program started for real on a temporary device: single
// instance, steering a running reader, the command line, the registry record
// and the clean-ups at start, as the trace and the device show them.

#include "support/ProgramRunner.h"
#include "support/TempDevice.h"
#include "support/ZentoRunner.h"

#include "platform/Registry.h"
#include "platform/Window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>

using testing_support::builtProgram;
using testing_support::runZento;
using testing_support::ProgramRunner;
using testing_support::TempDevice;

namespace {

// Both programs run on the test's own temporary device. The window class of each reader is its
// product key, so "Tavrex" and "Other" name both windows and products. device comes first because
// runner is built from its root.
class ReaderStart : public ::testing::Test {
protected:
    TempDevice device;
    ProgramRunner runner{device.root()};
    const std::filesystem::path tavrex = builtProgram("zentoreader");
    const std::filesystem::path other = builtProgram("zentoreader_Other");

    void startAndWait(const std::filesystem::path& program, const std::u16string& product,
                      const std::vector<std::string>& arguments = {})
    {
        runner.start(program, arguments);
        ASSERT_TRUE(runner.waitForWindow(product));
    }

    void closeReader(const std::u16string& product)
    {
        // Sends message 16 to the product's window, then waits until no window of that class is
        // left.
        platform::sendMessage(platform::findWindow(product, std::nullopt), 16, 0, 0);
        ASSERT_TRUE(runner.waitForNoWindow(product));
    }

    std::u16string registryString(const std::u16string& key, const std::u16string& name)
    {
        auto opened = platform::RegistryKey::open(key);
        // An empty string both when the key is missing and when the value is missing or empty.
        return opened ? opened->queryString(name).value_or(u"") : u"";
    }
};

TEST_F(ReaderStart, SecondStartBringsTheRunningReaderForwardWithItsTwoMessages)
{
    startAndWait(tavrex, u"Tavrex");
    startAndWait(other, u"Other");
    // Other was started last and is in front, so the second Tavrex start finds Tavrex behind and
    // takes the path that sets the foreground window and sends the two messages.
    ASSERT_EQ(platform::windowClassName(platform::foregroundWindow()), u"Other");
    runner.clearTrace();

    EXPECT_EQ(runner.run(tavrex, {"-f", "3"}), 0);

    EXPECT_EQ(platform::windowClassName(platform::foregroundWindow()), u"Tavrex");
    // Each trace line gives class, message, wParam and lParam. 1624 is 0x400 + 600, the reactivate
    // message sent with lParam 1; 1726 is 0x400 + 702, the day-change message. The day-change
    // message follows only because the first send was answered.
    std::vector<std::string> expected = {"Tavrex\t1624\t0\t1", "Tavrex\t1726\t0\t0"};
    EXPECT_EQ(runner.trace("msg"), expected);
}

TEST_F(ReaderStart, SecondStartWhileTheReaderIsInFrontSendsNothing)
{
    startAndWait(tavrex, u"Tavrex");
    runner.clearTrace();
    // Tavrex is already the foreground window, so the second start sends neither message.
    EXPECT_EQ(runner.run(tavrex, {}), 0);
    EXPECT_TRUE(runner.trace("msg").empty());
}

TEST_F(ReaderStart, RequestedProductThatRunsIsSteeredToTheStartTopic)
{
    startAndWait(other, u"Other");
    runner.clearTrace();
    // With -p naming a product that is running, this start passes the topic 12 to that reader in
    // message 1524 and opens no Tavrex window.
    EXPECT_EQ(runner.run(tavrex, {"-p", "Other", "-f", "12"}), 0);
    EXPECT_TRUE(runner.waitForTraceLine("msg\tOther\t1524\t0\t12"));
    EXPECT_EQ(platform::findWindow(u"Tavrex", std::nullopt), 0u);
}

TEST_F(ReaderStart, RequestedProductThatRunsIsSteeredToTheIndexEntry)
{
    startAndWait(other, u"Other");
    runner.clearTrace();
    // When -idx is given, the index entry 7 is sent in message 1736 in place of the topic, even
    // though -f 12 is also on the line.
    EXPECT_EQ(runner.run(tavrex, {"-p", "Other", "-idx", "7", "-f", "12"}), 0);
    EXPECT_TRUE(runner.waitForTraceLine("msg\tOther\t1736\t0\t7"));
}

TEST_F(ReaderStart, RequestedProductNotRunningIsServedByThisProcess)
{
    // The Tavrex program serves the requested product itself, under the window class Other.
    startAndWait(tavrex, u"Other", {"-p", "Other"});
    EXPECT_EQ(platform::findWindow(u"Tavrex", std::nullopt), 0u);
    closeReader(u"Other");
}

TEST_F(ReaderStart, SwitchToProductStartsItsReaderFromTheDevice)
{
    const std::string folder = "Program Files/Quorvel/Other/";
    std::filesystem::create_directories(device.host(folder));
    // The device path named by Other's Reader value leads to the built Other program. The exec
    // trace gives that path, a tab, then an empty argument text.
    std::filesystem::create_symlink(other, device.host(folder + "Other.exe"));
    platform::RegistryKey::create(u"Software\\K2\\Other")
        ->setString(u"Reader", u"\\Program Files\\Quorvel\\Other\\Other.exe");

    EXPECT_EQ(runner.run(tavrex, {"-r", "Other"}), 0);
    ASSERT_TRUE(runner.waitForWindow(u"Other"));
    EXPECT_EQ(platform::findWindow(u"Tavrex", std::nullopt), 0u);
    std::vector<std::string> started = {"\\Program Files\\Quorvel\\Other\\Other.exe\t"};
    EXPECT_EQ(runner.trace("exec"), started);
    // The reader started from the device reports its device path.
    EXPECT_EQ(registryString(u"Software\\K2\\Other", u"Reader"),
              u"\\Program Files\\Quorvel\\Other\\Other.exe");
    closeReader(u"Other");
}

TEST_F(ReaderStart, SwitchToProductWithoutAReaderServesThisProduct)
{
    // No product named Nowhere is recorded, so this process serves Tavrex and starts nothing.
    startAndWait(tavrex, u"Tavrex", {"-r", "Nowhere"});
    EXPECT_TRUE(runner.trace("exec").empty());
    closeReader(u"Tavrex");
}

TEST_F(ReaderStart, CloseMessageFromOutsideEndsTheReaderWithExitCodeZero)
{
    auto started = runner.start(tavrex, {});
    ASSERT_TRUE(runner.waitForWindow(u"Tavrex"));
    // zento sends message 16 from another process. The reader traces receiving it and exits with
    // 0.
    EXPECT_EQ(runner.run(builtProgram("zento"), {"send", "Tavrex", "16"}), 0);
    EXPECT_EQ(runner.waitForExit(started), 0);
    EXPECT_TRUE(runner.waitForTraceLine("msg\tTavrex\t16\t0\t0"));
}

TEST_F(ReaderStart, QuotedDisplayNameIsWrittenAndBecomesTheWindowTitle)
{
    // The arguments reach the program one by one. userCommandLine joins them and puts "Drug Guide
    // Plus" in quotes, so the parser takes the name whole.
    startAndWait(tavrex, u"Tavrex", {"-D", "Drug Guide Plus", "-s"});
    EXPECT_EQ(registryString(u"Software\\K2\\Tavrex", u"DisplayName"), u"Drug Guide Plus");
    EXPECT_TRUE(runner.waitForWindowTitle(u"Tavrex", u"Drug Guide Plus"));
    closeReader(u"Tavrex");
}

TEST_F(ReaderStart, StartWritesTheRecordAndItsKeys)
{
    startAndWait(tavrex, u"Tavrex");
    // A start records the shared component version, the reader path, three preference subkeys and
    // the two storage delays of 8192.
    EXPECT_EQ(registryString(u"Software\\Quorvel\\SharedComponents\\Reader", u"CurrentVersion"),
              u"1.2.16");
    EXPECT_FALSE(registryString(u"Software\\K2\\Tavrex", u"Reader").empty());
    for (auto sub : {u"Preferences", u"Find", u"FindState"})
        EXPECT_TRUE(platform::RegistryKey::open(u"Software\\K2\\Tavrex\\" + std::u16string(sub)));
    auto storage = platform::RegistryKey::open(u"System\\StorageManager");
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->queryDword(u"PNPUnloadDelay"), 8192u);
    EXPECT_EQ(storage->queryDword(u"PNPWaitIODelay"), 8192u);
    closeReader(u"Tavrex");
    // After the close, HomePath is empty or missing; registryString cannot tell these apart.
    EXPECT_EQ(registryString(u"Software\\K2\\Tavrex", u"HomePath"), u"");
}

TEST_F(ReaderStart, InitCacheAbsentClearsTheUserFilesAndContentFoldersOnce)
{
    const std::string folder = "Program Files/Quorvel/Tavrex/";
    for (auto file : {"Tavrex.act", "Tavrex.hty", "Tavrex.bmk", "Tavrex.cch", "Tavrex.ant"})
        device.writeFile(folder + file, "x");
    for (auto sub : {"0/a.htm", "img/b.gif", "about/about.htm", "home/home.htm", "picts/p.gif",
                     "Zentopanel/z.cfg"})
        device.writeFile(folder + sub, "x");
    auto key = platform::RegistryKey::create(u"Software\\K2\\Tavrex");
    key->setString(u"InstallPath", u"\\Program Files\\Quorvel\\Tavrex");
    key->setString(u"File Name", u"\\Program Files\\Quorvel\\Tavrex\\Tavrex.act");

    // A home page of its own makes the start ask for a database; without the
    // chooser the start goes on with the product itself.
    startAndWait(tavrex, u"Tavrex");
    closeReader(u"Tavrex");

    for (auto gone : {"Tavrex.hty", "Tavrex.bmk", "Tavrex.cch", "0", "img"})
        EXPECT_FALSE(std::filesystem::exists(device.host(folder + gone))) << gone;
    for (auto kept : {"Tavrex.act", "Tavrex.ant", "about/about.htm", "home/home.htm", "picts/p.gif",
                      "Zentopanel/z.cfg"})
        EXPECT_TRUE(std::filesystem::exists(device.host(folder + kept))) << kept;
    EXPECT_EQ(platform::RegistryKey::open(u"Software\\K2\\Tavrex")->queryDword(u"InitCache"), 0u);

    device.writeFile(folder + "Tavrex.hty", "x");
    startAndWait(tavrex, u"Tavrex");
    closeReader(u"Tavrex");
    // With InitCache now 0 the second start clears nothing, so a freshly written .hty survives.
    EXPECT_TRUE(std::filesystem::exists(device.host(folder + "Tavrex.hty")));
}

TEST_F(ReaderStart, MissingCodePageAsksAndNoEndsTheStart)
{
    auto current = platform::Device::current();
    // With only code page 437 installed, the product's character set counts as missing.
    current.setInstalledCodePages({437});
    // "no" answers the message box. The start then ends with 0 and opens no window.
    EXPECT_EQ(runner.run(tavrex, {}, "no"), 0);
    auto boxes = runner.trace("box");
    ASSERT_EQ(boxes.size(), 1u);
    // "\\n" is a literal backslash followed by n in the trace line, not a newline.
    EXPECT_EQ(boxes[0], "Tavrex\tThis product was designed for a character set which is not "
                        "installed on this device. Some characters may not show as "
                        "desired.\\n\\nDo you wish to continue ?\tno");
    EXPECT_EQ(platform::findWindow(u"Tavrex", std::nullopt), 0u);
}

TEST_F(ReaderStart, WakeupReachesTheReaderAsOneMessage)
{
    startAndWait(tavrex, u"Tavrex");
    // The watcher registers itself shortly after the window appears.
    bool woken = false;
    // A wake sent before the watcher registers may not reach the reader, so wake is repeated up to
    // 100 times with a 200 ms wait for the trace line each time.
    for (int attempt = 0; attempt < 100 && !woken; ++attempt) {
        runner.run(builtProgram("zento"), {"wake"});
        woken = runner.waitForTraceLine("msg\tTavrex\t1737\t0\t0", std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(woken);
    closeReader(u"Tavrex");
}

TEST_F(ReaderStart, TwoReadersStartedTogetherLeaveOneRunning)
{
    auto first = runner.start(tavrex, {});
    auto second = runner.start(tavrex, {});
    ASSERT_TRUE(runner.waitForWindow(u"Tavrex"));
    // One of the two ends by itself with 0; the other keeps the window.
    std::optional<int> firstCode = runner.waitForExit(first, std::chrono::milliseconds(3000));
    std::optional<int> secondCode = firstCode ? std::nullopt : runner.waitForExit(second);
    EXPECT_TRUE(firstCode.value_or(-1) == 0 || secondCode.value_or(-1) == 0);
    // Exactly one window is left on the station.
    EXPECT_EQ(platform::stationWindows().size(), 1u);
    closeReader(u"Tavrex");
}

// A reader that is stopped holds nobody: zento send gives up after its
// time-out with a message, and a second start of the product ends with 0
// as the loser of a race does.
TEST_F(ReaderStart, AStoppedReaderHoldsNeitherASendNorASecondStart)
{
    auto first = runner.start(tavrex, {});
    ASSERT_TRUE(runner.waitForWindow(u"Tavrex"));
    // While the reader is stopped, the 0.5 s send fails with exit 1. The second start still ends
    // with 0, because each of its sends is bounded by the 5 s limit in main.
    ASSERT_EQ(kill(first.pid, SIGSTOP), 0);
    auto sent = runZento(device, {"send", "--timeout", "0.5", "Tavrex", "0"});
    EXPECT_EQ(sent.exitCode, 1);
    EXPECT_EQ(sent.err, "zento send: the window of class Tavrex did not answer within 0.5 s\n");
    EXPECT_EQ(runner.run(tavrex, {"-f", "3"}), 0);
    ASSERT_EQ(kill(first.pid, SIGCONT), 0);
    // Once continued, the same reader answers a send again.
    auto answered = runZento(device, {"send", "Tavrex", "0"});
    EXPECT_EQ(answered.exitCode, 0) << answered.err;
    closeReader(u"Tavrex");
}

// The process id of a reader killed outright is taken by another process:
// its window is not listed, and the next start opens a window of its own.
TEST_F(ReaderStart, AReadersProcessIdTakenOverLeavesNoGhostWindow)
{
    auto first = runner.start(tavrex, {});
    ASSERT_TRUE(runner.waitForWindow(u"Tavrex"));
    // SIGKILL leaves the reader's entry in the station's windows table. The test then rewrites the
    // entry's pid to a live, unrelated process to play a reused process id.
    ASSERT_EQ(kill(first.pid, SIGKILL), 0);
    ASSERT_TRUE(runner.waitForExit(first).has_value());
    auto stranger = runner.start("/bin/sleep", {"30"});
    auto tableFile = device.host(".zento/station/windows.json");
    auto table = nlohmann::json::parse(device.readFile(".zento/station/windows.json"));
    ASSERT_EQ(table["windows"].size(), 1u);
    table["windows"][0]["pid"] = stranger.pid;
    device.writeFile(".zento/station/windows.json", table.dump());

    // The entry whose pid now belongs to another program is not listed, so the next start finds no
    // running reader and opens its own window, which becomes the only entry.
    EXPECT_EQ(runZento(device, {"windows"}).out, "");
    auto second = runner.start(tavrex, {});
    EXPECT_TRUE(runner.waitForWindow(u"Tavrex"));
    EXPECT_EQ(platform::stationWindows().at(0).pid, second.pid);
    closeReader(u"Tavrex");
}

} // namespace
