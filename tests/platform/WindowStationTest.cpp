// Top-level windows across the processes of a device: finding them, sending
// and posting to them, closing them, the one-window-per-class rule under a
// race, the foreground window, and the entries of dead processes.

#include "platform/WindowStation.h"
#include "platform/LocalSocket.h"
#include "platform/Messages.h"
#include "platform/StationProtocol.h"
#include "platform/StationServer.h"
#include "platform/Window.h"

#include "ForkedChild.h"
#include "support/TempDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <vector>

using namespace platform;
using testing_support::eventually;
using testing_support::ForkedChild;

namespace {

constexpr uint32_t kAdd = WM_USER + 1;      // answers wParam + lParam
constexpr uint32_t kRemember = WM_USER + 2; // keeps wParam
constexpr uint32_t kRecall = WM_USER + 3;   // answers what was kept
constexpr uint32_t kAskBack =
    WM_USER + 4; // sends kAdd(wParam, 1) to the window of class lParam names
constexpr uint32_t kIsVisible = WM_USER + 5;

// The body of a child that serves one top-level window until it is closed;
// exits 0 when its loop ended by the window's destruction.
int serveWindow(const std::u16string& className, const std::u16string& title, uint32_t style = 0) {
    int64_t kept = 0;
    registerWindowClass(
        {className,
         [&](WindowHandle window, uint32_t id, int64_t wParam, int64_t lParam) -> int64_t {
             switch (id) {
             case kAdd:
                 return wParam + lParam;
             case kRemember:
                 kept = wParam;
                 return 0;
             case kRecall:
                 return kept;
             case kAskBack:
                 return sendMessage(findWindow(u"PARENTSIDE", std::nullopt), kAdd, wParam, 1);
             case kIsVisible:
                 return describeWindow(window)->visible ? 1 : 0;
             case WM_DESTROY:
                 postQuitMessage(0);
                 return 0;
             default:
                 return defaultWindowProcedure(window, id, wParam, lParam);
             }
         }});
    WindowCreation creation{className, title, style};
    if (!createWindow(creation))
        return 2;
    Message message;
    while (getMessage(message))
        dispatchMessage(message);
    return 0;
}

WindowHandle waitForWindow(const std::u16string& className) {
    WindowHandle found = 0;
    eventually([&] { return (found = findWindow(className, std::nullopt)) != 0; });
    return found;
}

class WindowStationTest : public testing::Test {
protected:
    testing_support::TempDevice m_device;
};

TEST_F(WindowStationTest, FindsSendsPostsAndRenamesAnotherProcesssWindow) {
    ForkedChild child([] { return serveWindow(u"CHILDCLASS", u"Child title"); });
    WindowHandle window = waitForWindow(u"CHILDCLASS");
    ASSERT_NE(window, 0u);
    EXPECT_EQ(window >> 32, static_cast<WindowHandle>(child.pid()));

    struct Lookup {
        std::optional<std::u16string> className, title;
        bool found;
    };
    const Lookup lookups[] = {
        {u"childclass", std::nullopt, true},   {std::nullopt, u"Child title", true},
        {u"ChildClass", u"Child title", true}, {std::nullopt, u"child title", false},
        {u"CHILDCLASS", u"Other", false},      {u"OTHERCLASS", std::nullopt, false}};
    for (const auto& lookup : lookups)
        EXPECT_EQ(findWindow(lookup.className, lookup.title), lookup.found ? window : 0)
            << (lookup.title ? "by title" : "by class");

    std::vector<StationWindow> listed = stationWindows();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].className, u"CHILDCLASS");
    EXPECT_EQ(listed[0].pid, child.pid());
    EXPECT_EQ(listed[0].title, u"Child title");

    EXPECT_EQ(sendMessage(window, kAdd, 40, 2), 42);
    EXPECT_EQ(sendMessage(window | 1, kAdd, -5, 2), -3);
    EXPECT_TRUE(postMessage(window, kRemember, 77, 0));
    EXPECT_TRUE(eventually([&] { return sendMessage(window, kRecall, 0, 0) == 77; }));

    EXPECT_TRUE(setWindowText(window, u"Renamed"));
    EXPECT_EQ(windowText(window), u"Renamed");
    EXPECT_EQ(findWindow(std::nullopt, u"Renamed"), window);
    EXPECT_EQ(windowClassName(window | 1), u"CHILDCLASS");

    EXPECT_EQ(sendMessage(window, kIsVisible, 0, 0), 0);
    EXPECT_TRUE(showWindow(window, ShowCommand::Show));
    EXPECT_EQ(sendMessage(window, kIsVisible, 0, 0), 1);

    EXPECT_EQ(sendMessage(window, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(findWindow(u"CHILDCLASS", std::nullopt), 0u);
    EXPECT_EQ(sendMessage(window, kAdd, 1, 1), 0);
    EXPECT_FALSE(postMessage(window, kAdd, 1, 1));
}

TEST_F(WindowStationTest, CloseSentOrPostedFromAnotherProcessEndsItsLoop) {
    for (bool posted : {false, true}) {
        SCOPED_TRACE(posted ? "posted" : "sent");
        ForkedChild child([] { return serveWindow(u"CLOSING", u"c"); });
        WindowHandle window = waitForWindow(u"CLOSING");
        ASSERT_NE(window, 0u);
        if (posted)
            EXPECT_TRUE(postMessage(window, WM_CLOSE, 0, 0));
        else
            sendMessage(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(child.wait(), 0);
        EXPECT_FALSE(isWindow(window));
    }
}

// Each process sends to the other while the other is waiting for it: both
// serve incoming sent messages while they wait, so neither blocks for good.
TEST_F(WindowStationTest, ProcessesSendingToEachOtherDoNotDeadlock) {
    registerWindowClass(
        {u"PARENTSIDE",
         [](WindowHandle window, uint32_t id, int64_t wParam, int64_t lParam) -> int64_t {
             return id == kAdd ? wParam + lParam * 100
                               : defaultWindowProcedure(window, id, wParam, lParam);
         }});
    WindowHandle parentWindow = createWindow({u"PARENTSIDE", u"p"});
    ASSERT_NE(parentWindow, 0u);
    ForkedChild child([] { return serveWindow(u"CHILDSIDE", u"c"); });
    WindowHandle window = waitForWindow(u"CHILDSIDE");
    ASSERT_NE(window, 0u);
    EXPECT_EQ(sendMessage(window, kAskBack, 5, 0), 105);
    postMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(child.wait(), 0);
    destroyWindow(parentWindow);
}

// Several processes create a window of one class at the same moment: one
// gets it and serves it until closed, the others fail and exit 1.
TEST_F(WindowStationTest, OnlyOneOfRacingProcessesGetsTheClass) {
    constexpr int kRacers = 6;
    int startPipe[2];
    ASSERT_EQ(::pipe(startPipe), 0);
    std::vector<std::unique_ptr<ForkedChild>> racers;
    for (int i = 0; i < kRacers; ++i)
        racers.push_back(std::make_unique<ForkedChild>([&] {
            ::close(startPipe[1]);
            char go;
            ::read(startPipe[0], &go, 1); // returns when the parent closes its end
            return serveWindow(u"RACECLASS", u"racer") == 2 ? 1 : 0;
        }));
    ::close(startPipe[0]);
    ::close(startPipe[1]);

    auto finished = [&] {
        return std::count_if(racers.begin(), racers.end(),
                             [](auto& racer) { return racer->exitCode().has_value(); });
    };
    ASSERT_TRUE(eventually([&] { return finished() == kRacers - 1; }));
    std::vector<StationWindow> listed = stationWindows();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].className, u"RACECLASS");
    EXPECT_TRUE(postMessage(listed[0].handle, WM_CLOSE, 0, 0));
    for (auto& racer : racers)
        EXPECT_EQ(racer->wait(), racer->pid() == listed[0].pid ? 0 : 1);
}

TEST_F(WindowStationTest, EntriesOfDeadProcessesAreNoticedAndRemoved) {
    ForkedChild child([] {
        registerWindowClass({u"DYING", nullptr});
        return createWindow({u"DYING", u"d"}) ? 0 : 1; // exits without destroying it
    });
    ASSERT_EQ(child.wait(), 0);
    EXPECT_EQ(findWindow(u"DYING", std::nullopt), 0u);
    EXPECT_TRUE(stationWindows().empty());

    registerWindowClass({u"DYING", nullptr});
    WindowHandle window = createWindow({u"DYING", u"again"});
    EXPECT_NE(window, 0u) << "the class is free again";
    destroyWindow(window);
}

TEST_F(WindowStationTest, DeviceKnowsTheForegroundWindow) {
    EXPECT_EQ(foregroundWindow(), 0u);
    registerWindowClass({u"FRONTHERE", nullptr});
    WindowHandle hidden = createWindow({u"FRONTHERE", u"h"});
    EXPECT_EQ(foregroundWindow(), 0u) << "a hidden window does not come forward";
    destroyWindow(hidden);
    WindowHandle mine = createWindow({u"FRONTHERE", u"f", WS_VISIBLE});
    EXPECT_EQ(foregroundWindow(), mine);

    ForkedChild child([] { return serveWindow(u"FRONTTHERE", u"t", WS_VISIBLE); });
    WindowHandle theirs = waitForWindow(u"FRONTTHERE");
    ASSERT_NE(theirs, 0u);
    EXPECT_TRUE(eventually([&] { return foregroundWindow() == theirs; }));

    EXPECT_TRUE(setForegroundWindow(mine | 1));
    EXPECT_EQ(foregroundWindow(), mine);
    EXPECT_TRUE(setForegroundWindow(theirs));
    EXPECT_EQ(foregroundWindow(), theirs);

    postMessage(theirs, WM_CLOSE, 0, 0);
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(foregroundWindow(), mine) << "the window in front before a closed one comes back";
    EXPECT_FALSE(setForegroundWindow(theirs));
    destroyWindow(mine);
    EXPECT_EQ(foregroundWindow(), 0u);
}

// Bytes from another process are hostile: a request of an unknown kind, one
// with an oversized text, one naming another window, a cut-off one and a
// stalled one are each dropped unanswered, and the window goes on serving.
TEST_F(WindowStationTest, MalformedRequestsAreDroppedAndTheWindowGoesOnServing) {
    ForkedChild child([] { return serveWindow(u"STURDY", u"s"); });
    WindowHandle window = waitForWindow(u"STURDY");
    ASSERT_NE(window, 0u);
    auto socketPath = WindowStation::current().socketPath(window);
    auto valid = station::encodeRequest({station::RequestKind::Send, {window, kAdd, 1, 2}, {}});
    auto withField = [&](size_t offset, uint32_t value) {
        auto bytes = valid;
        for (size_t i = 0; i < 4; ++i)
            bytes[offset + i] = std::byte((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    struct BadRequest {
        const char* name;
        std::vector<std::byte> bytes;
        bool keepOpen;
    };
    const BadRequest requests[] = {
        {"unknown kind", withField(0, 99), false},
        {"payload longer than allowed", withField(32, 0xFFFFFFFF), false},
        {"another window",
         station::encodeRequest({station::RequestKind::Send, {window + 2, kAdd, 1, 2}, {}}), false},
        {"cut off", std::vector<std::byte>(valid.begin(), valid.begin() + 20), false},
        {"stalled", std::vector<std::byte>(valid.begin(), valid.begin() + 20), true},
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request.name);
        Connection connection = connectTo(socketPath);
        ASSERT_EQ(connection.outcome, ConnectOutcome::Connected);
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        ASSERT_TRUE(writeAll(connection.socket.get(), request.bytes, limit));
        if (!request.keepOpen)
            ::shutdown(connection.socket.get(), SHUT_WR);
        std::array<std::byte, station::kAnswerHeaderSize> answer;
        EXPECT_FALSE(readAll(connection.socket.get(), answer, limit)) << "no answer";
        EXPECT_EQ(sendMessage(window, kAdd, 20, 22), 42) << "still serving";
    }
    postMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(child.wait(), 0);
}

// Peers that connect and say nothing, or drip a request a byte at a time,
// never hold the window's loop: others are answered at once meanwhile, and
// the drip is dropped at its deadline although it keeps arriving.
TEST_F(WindowStationTest, IdleAndDrippingPeersNeverHoldTheWindow) {
    ForkedChild child([] { return serveWindow(u"PATIENT", u"p"); });
    WindowHandle window = waitForWindow(u"PATIENT");
    ASSERT_NE(window, 0u);
    auto socketPath = WindowStation::current().socketPath(window);
    std::vector<Connection> idle;
    for (int i = 0; i < 10; ++i) {
        idle.push_back(connectTo(socketPath));
        ASSERT_EQ(idle.back().outcome, ConnectOutcome::Connected);
    }
    Connection drip = connectTo(socketPath);
    ASSERT_EQ(drip.outcome, ConnectOutcome::Connected);
    auto request = station::encodeRequest({station::RequestKind::Send, {window, kAdd, 1, 2}, {}});
    auto started = std::chrono::steady_clock::now();
    bool dropped = false;
    for (size_t sent = 0; sent < request.size() && !dropped; ++sent) {
        ssize_t wrote = ::send(drip.socket.get(), &request[sent], 1, MSG_NOSIGNAL);
        dropped = wrote != 1;
        // Each request of another peer is answered while the drip goes on.
        EXPECT_EQ(sendMessageTimeout(window, kAdd, int64_t(sent), 1, std::chrono::seconds(5)),
                  std::optional<int64_t>(int64_t(sent) + 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        std::array<std::byte, 1> probe;
        dropped = dropped || ::recv(drip.socket.get(), probe.data(), 1, MSG_DONTWAIT) == 0;
    }
    EXPECT_TRUE(dropped) << "a request still arriving after its deadline is dropped";
    EXPECT_GE(std::chrono::steady_clock::now() - started, station::kRequestDeadline);
    postMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(child.wait(), 0);
}

// A stopped process accepts nothing: a send with a time-out gives up, a post
// is handed over, and both are served once the process runs again.
TEST_F(WindowStationTest, AStoppedWindowDoesNotHoldASenderWithATimeOut) {
    ForkedChild child([] { return serveWindow(u"STOPPED", u"s"); });
    WindowHandle window = waitForWindow(u"STOPPED");
    ASSERT_NE(window, 0u);
    ASSERT_EQ(::kill(child.pid(), SIGSTOP), 0);
    EXPECT_EQ(sendMessageTimeout(window, kAdd, 1, 2, std::chrono::milliseconds(300)), std::nullopt);
    EXPECT_TRUE(postMessage(window, kRemember, 7, 0));
    ASSERT_EQ(::kill(child.pid(), SIGCONT), 0);
    // Sent messages go before posted ones: the post is seen soon after.
    EXPECT_TRUE(eventually([&] {
        return sendMessageTimeout(window, kRecall, 0, 0, std::chrono::seconds(10)) ==
               std::optional<int64_t>(7);
    }));
    postMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(child.wait(), 0);
}

// A process id is taken over once its process has gone: an entry whose
// process started at another time is dead, and its class is free again.
TEST_F(WindowStationTest, AnEntryWhoseProcessIdWasTakenOverIsDead) {
    ForkedChild child([] { return serveWindow(u"REUSED", u"r"); });
    WindowHandle window = waitForWindow(u"REUSED");
    ASSERT_NE(window, 0u);
    std::string table = m_device.readFile(".zento/station/windows.json");
    auto field = table.find("\"started\":");
    ASSERT_NE(field, std::string::npos) << table;
    table.replace(field, 10, "\"started\":1");
    m_device.writeFile(".zento/station/windows.json", table);
    EXPECT_EQ(findWindow(u"REUSED", std::nullopt), 0u);
    EXPECT_TRUE(stationWindows().empty());
    registerWindowClass({u"REUSED", nullptr});
    WindowHandle mine = createWindow({u"REUSED", u"mine"});
    EXPECT_NE(mine, 0u) << "the class is free again";
    destroyWindow(mine);
}

TEST_F(WindowStationTest, DamagedTableReadsAsEmptyAndIsWrittenAfresh) {
    m_device.writeFile(".zento/station/windows.json", "{\"windows\": [{\"handle\": \"x\"}");
    EXPECT_TRUE(stationWindows().empty());
    EXPECT_EQ(findWindow(u"ANY", std::nullopt), 0u);
    registerWindowClass({u"AFTERDAMAGE", nullptr});
    WindowHandle window = createWindow({u"AFTERDAMAGE", u"a"});
    ASSERT_NE(window, 0u);
    EXPECT_EQ(findWindow(u"afterdamage", std::nullopt), window);
    destroyWindow(window);
}

// WM_CLOSE, WM_COMMAND and WM_USER and up are traced once each when they
// reach a top-level window's procedure, however they came; other messages
// and child windows are not traced.
TEST_F(WindowStationTest, MessagesToTopLevelWindowsAreTracedOnceWhicheverRoadTheyTake) {
    auto traceFile = m_device.root() / "trace.txt";
    setenv("ZENTO_TRACE", traceFile.c_str(), 1);
    ForkedChild child([] { return serveWindow(u"TRACEDTHERE", u"t"); });
    WindowHandle theirs = waitForWindow(u"TRACEDTHERE");
    ASSERT_NE(theirs, 0u);
    sendMessage(theirs, kAdd, 1, 2);
    postMessage(theirs, WM_COMMAND, 40001, 0);
    sendMessage(theirs, WM_USER - 1, 0, 0);
    postMessage(theirs, WM_CLOSE, 0, 0);
    EXPECT_EQ(child.wait(), 0);

    registerWindowClass({u"TRACEDHERE", nullptr});
    WindowHandle mine = createWindow({u"TRACEDHERE", u"h"});
    WindowHandle childWindow = createWindow({u"TRACEDHERE", u"c", WS_CHILD, {}, mine});
    sendMessage(mine, WM_USER + 20, 7, 8);
    postMessage(mine, WM_COMMAND, 2, 0);
    sendMessage(childWindow, WM_USER + 21, 0, 0);
    Message message;
    while (peekMessage(message))
        dispatchMessage(message);
    sendMessage(mine, WM_CLOSE, 0, 0);
    unsetenv("ZENTO_TRACE");

    std::multiset<std::string> expected{
        "msg\tTRACEDTHERE\t1025\t1\t2", "msg\tTRACEDTHERE\t273\t40001\t0",
        "msg\tTRACEDTHERE\t16\t0\t0",   "msg\tTRACEDHERE\t1044\t7\t8",
        "msg\tTRACEDHERE\t273\t2\t0",   "msg\tTRACEDHERE\t16\t0\t0"};
    std::multiset<std::string> traced;
    std::istringstream lines(m_device.readFile("trace.txt"));
    for (std::string line; std::getline(lines, line);)
        traced.insert(line);
    EXPECT_EQ(traced, expected);
}

} // namespace
