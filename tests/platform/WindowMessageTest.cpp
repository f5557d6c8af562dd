// Windows and messages inside one process: creation and destruction, the
// order in which the loop hands out sent, posted and timer messages, handles
// in their two forms, accelerators and nested modal loops.

#include "platform/MessageQueue.h"
#include "platform/Messages.h"
#include "platform/Window.h"

#include "ForkedChild.h"
#include "support/TempDevice.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <thread>

using namespace platform;

namespace {

// A class whose procedure logs every message it gets, answers WM_USER + 1
// with wParam + lParam, and quits the loop when its window is destroyed.
struct LoggedMessage {
    WindowHandle window;
    uint32_t id;
    // Only wParam is recorded, so two entries are equal when window, id and wParam match. Whatever
    // lParam was sent makes no difference.
    int64_t wParam;
    bool operator==(const LoggedMessage&) const = default;
};

// Each test gets a class whose procedure appends every message to m_log. TearDown destroys the
// test's top-level windows and empties the queue.
class WindowMessageTest : public testing::Test {
protected:
    void SetUp() override {
        // s_classCount is shared by all tests in the process. The first test gets class "LOGGEDA",
        // the second "LOGGEDB", and so on. A test therefore never registers a name an earlier test
        // already holds.
        m_className = u"LOGGED" + std::u16string(1, char16_t(u'A' + s_classCount++));
        registerWindowClass(
            {m_className,
             [this](WindowHandle window, uint32_t id, int64_t wParam, int64_t lParam) -> int64_t {
                 // The log is written on whichever thread dispatches to the window. The tests read
                 // it back on that same thread.
                 m_log.push_back({window, id, wParam});
                 if (id == WM_USER + 1)
                     return wParam + lParam;
                 // Setting m_createAnswer to -1 makes the procedure refuse WM_CREATE, and
                 // createWindow then returns 0.
                 if (id == WM_CREATE)
                     return m_createAnswer;
                 // Anything else gets the default handling, which destroys the window on WM_CLOSE.
                 return defaultWindowProcedure(window, id, wParam, lParam);
             }});
    }
    void TearDown() override {
        for (WindowHandle window : m_windows)
            destroyWindow(window);
        // Messages a test posted but never took are drained here, so they cannot reach the next
        // test's getMessage on this thread.
        Message leftover;
        while (peekMessage(leftover)) {
        }
    }

    // Only top-level windows are tracked, because destroying a parent takes its children with it.
    // A refused creation returns 0 and is not tracked.
    WindowHandle create(WindowHandle parent = 0, std::u16string title = u"t") {
        WindowCreation creation;
        creation.className = m_className;
        creation.title = std::move(title);
        creation.parent = parent;
        creation.style = parent ? uint32_t(WS_CHILD) : 0u;
        WindowHandle window = createWindow(creation);
        if (window && !parent)
            m_windows.push_back(window);
        return window;
    }

    // With the default `from` of WM_USER, messages such as WM_CREATE and WM_DESTROY are skipped.
    std::vector<uint32_t> idsFor(WindowHandle window, uint32_t from = WM_USER) const {
        std::vector<uint32_t> ids;
        for (const auto& logged : m_log)
            if (logged.window == window && logged.id >= from)
                ids.push_back(logged.id);
        return ids;
    }

    // Runs the loop until getMessage ends it or until() holds.
    void pumpUntil(const std::function<bool()>& until) {
        Message message;
        // until() is tested before each getMessage, so the loop never blocks once the condition
        // already holds. A false from getMessage means WM_QUIT, which also ends the loop.
        while (!until() && getMessage(message))
            dispatchMessage(message);
    }

    testing_support::TempDevice m_device;
    std::u16string m_className;
    std::vector<LoggedMessage> m_log;
    std::vector<WindowHandle> m_windows;
    int64_t m_createAnswer = 0;
    static inline int s_classCount = 0;
};

TEST_F(WindowMessageTest, CreationAndDestructionReachTheProcedureChildrenFirst) {
    WindowHandle top = create();
    WindowHandle child = create(top);
    WindowHandle grandchild = create(child);
    ASSERT_TRUE(top && child && grandchild);
    EXPECT_EQ(parentWindow(grandchild), child);
    // The window tree is top → child → grandchild, each holding its only child at index 0.
    EXPECT_EQ(describeWindow(top)->children.at(0).children.at(0).handle, grandchild);
    EXPECT_EQ(findWindow(m_className, std::nullopt), top);

    // Clearing the log leaves only the messages caused by the destruction.
    m_log.clear();
    EXPECT_TRUE(destroyWindow(top));
    // Destruction works bottom-up: grandchild, then child, then top.
    std::vector<LoggedMessage> expected{
        {grandchild, WM_DESTROY, 0}, {child, WM_DESTROY, 0}, {top, WM_DESTROY, 0}};
    EXPECT_EQ(m_log, expected);
    for (WindowHandle gone : {top, child, grandchild})
        EXPECT_FALSE(isWindow(gone));
    EXPECT_EQ(findWindow(m_className, std::nullopt), 0u);
    // A handle that is already gone makes destroyWindow return false.
    EXPECT_FALSE(destroyWindow(top));
}

TEST_F(WindowMessageTest, CreationFailsForUnknownClassForeignParentOrRefusingProcedure) {
    WindowCreation unknownClass;
    unknownClass.className = u"NOSUCHCLASS";
    EXPECT_EQ(createWindow(unknownClass), 0u);

    WindowCreation orphan;
    orphan.className = m_className;
    // This handle has the process's id in the upper 32 bits, as handles here do, but its lower
    // bits name no window the test created.
    orphan.parent = (WindowHandle(::getpid()) << 32) | 0x7FFFFFF0;
    EXPECT_EQ(createWindow(orphan), 0u);

    // The procedure now answers WM_CREATE with -1, so the window is refused.
    m_createAnswer = -1;
    EXPECT_EQ(create(), 0u);
    EXPECT_EQ(findWindow(m_className, std::nullopt), 0u) << "a refused window leaves no entry";
}

TEST_F(WindowMessageTest, SecondTopLevelWindowOfAClassFailsWhatEverItsCase) {
    ASSERT_NE(create(), 0u);
    // Each ASCII capital is lowered by adding 32, so "LOGGEDC" becomes "loggedc". A class lookup
    // that ignores case still finds the first window.
    std::u16string lower = m_className;
    for (char16_t& unit : lower)
        unit = unit >= u'A' && unit <= u'Z' ? unit + 32 : unit;
    WindowCreation again;
    again.className = lower;
    EXPECT_EQ(createWindow(again), 0u);
    // The failed attempt adds no entry to the station.
    EXPECT_EQ(stationWindows().size(), 1u);
}

TEST_F(WindowMessageTest, ClosingByDefaultDestroysTheWindow) {
    WindowHandle window = create();
    // The default procedure destroys the window while the send is still in progress, so the window
    // is gone as soon as sendMessage returns.
    EXPECT_EQ(sendMessage(window, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(isWindow(window));

    WindowHandle posted = create();
    EXPECT_TRUE(postMessage(posted, WM_CLOSE, 0, 0));
    // A posted WM_CLOSE only takes effect once the loop dispatches it.
    pumpUntil([&] { return !isWindow(posted); });
    EXPECT_FALSE(isWindow(posted));
}

TEST_F(WindowMessageTest, WindowsOfAnEndedThreadAreForgotten) {
    WindowHandle orphan = 0;
    // The window belongs to a thread that has ended by the time join returns.
    std::thread([&] { orphan = create(); }).join();
    ASSERT_NE(orphan, 0u);
    EXPECT_FALSE(isWindow(orphan));
    EXPECT_EQ(findWindow(m_className, std::nullopt), 0u);
    // Sending to a forgotten window answers 0, as for any bad handle.
    EXPECT_EQ(sendMessage(orphan, WM_USER + 1, 1, 1), 0);
    EXPECT_NE(create(), 0u) << "the class is free again";
}

TEST_F(WindowMessageTest, EitherFormOfAHandleNamesTheWindowAndBadHandlesNothing) {
    WindowHandle window = create();
    // Handles are handed out even. Setting bit 0 gives the odd form, and every call below must
    // accept it.
    ASSERT_EQ(window & 1, 0u);
    EXPECT_TRUE(isWindow(window | 1));
    EXPECT_EQ(sendMessage(window | 1, WM_USER + 1, 2, 3), 5);
    EXPECT_TRUE(setWindowText(window | 1, u"renamed"));
    EXPECT_EQ(windowText(window), u"renamed");
    EXPECT_TRUE(postMessage(window | 1, WM_USER + 2, 0, 0));
    Message message;
    ASSERT_TRUE(peekMessage(message));
    // A post made to the odd form comes out of the queue in the even form.
    EXPECT_EQ(message.window, window) << "the handle arrives in its even form";

    WindowHandle destroyed = create();
    destroyWindow(destroyed);
    // self has this process's id with a lower half of 0, which no window is given.
    const WindowHandle self = WindowHandle(::getpid()) << 32;
    // The last handle carries a process id in its upper half that is not this process's.
    const WindowHandle bad[] = {
        0, 1, self, self | 1, destroyed, destroyed | 1, (WindowHandle(0x7FFFFFF0) << 32) | 2};
    for (WindowHandle handle : bad) {
        SCOPED_TRACE(handle);
        EXPECT_FALSE(isWindow(handle));
        EXPECT_EQ(sendMessage(handle, WM_USER + 1, 2, 3), 0);
        EXPECT_FALSE(postMessage(handle, WM_USER + 1, 2, 3));
        EXPECT_FALSE(setTimer(handle, 1, 10));
        EXPECT_EQ(windowText(handle), u"");
    }
}

TEST_F(WindowMessageTest, PostsKeepTheirOrderAcrossThreads) {
    WindowHandle window = create();
    constexpr int kCount = 200;
    // The poster posts 200 messages with wParam 0 to 199. They must come out in that order even
    // though another thread posts them.
    std::thread poster([&] {
        for (int i = 0; i < kCount; ++i)
            postMessage(window, WM_USER + 10, i, 0);
    });
    std::vector<int64_t> received;
    Message message;
    // Messages other than WM_USER + 10 are taken but not counted.
    while (received.size() < kCount && getMessage(message))
        if (message.id == WM_USER + 10)
            received.push_back(message.wParam);
    poster.join();
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(received[i], i);
}

// The main thread posts two messages to its window and then sends to a
// window of another thread, whose procedure sends back to the main thread's
// window. That nested send is served while the main thread waits, before
// either posted message.
TEST_F(WindowMessageTest, SentMessageOvertakesPostedOnesAndNestedSendsDoNotDeadlock) {
    WindowHandle mainWindow = create();
    // Both values are atomic because the worker thread writes one and reads the other.
    std::atomic<WindowHandle> workerWindow = 0;
    std::atomic<bool> stop = false;
    std::u16string workerClass = m_className + u"WORKER";
    registerWindowClass({workerClass, [&](WindowHandle, uint32_t id, int64_t wParam, int64_t) {
                             // The worker answers by sending back to the main thread's window,
                             // which answers wParam + lParam: 41 + 1 = 42. The main thread can
                             // only give that answer if it serves sends while blocked in its own
                             // sendMessage.
                             return id == WM_USER + 5
                                        ? sendMessage(mainWindow, WM_USER + 1, wParam, 1)
                                        : 0;
                         }});
    std::thread worker([&] {
        WindowCreation creation;
        creation.className = workerClass;
        workerWindow = createWindow(creation);
        Message message;
        // The worker polls with peek and a short sleep instead of blocking, so it notices stop.
        while (!stop) {
            while (peekMessage(message))
                dispatchMessage(message);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        destroyWindow(workerWindow);
    });
    // Wait until the worker has created its window before sending to it.
    ASSERT_TRUE(testing_support::eventually([&] { return workerWindow != 0; }));

    postMessage(mainWindow, WM_USER + 2, 0, 0);
    postMessage(mainWindow, WM_USER + 3, 0, 0);
    EXPECT_EQ(sendMessage(workerWindow, WM_USER + 5, 41, 0), 42);
    // WM_USER + 1 was already logged during the send. Pumping adds the two posted ids.
    pumpUntil([&] { return idsFor(mainWindow).size() == 3; });
    std::vector<uint32_t> expected{WM_USER + 1, WM_USER + 2, WM_USER + 3};
    EXPECT_EQ(idsFor(mainWindow), expected);
    // Setting stop makes the worker destroy its window on its own thread before join returns.
    stop = true;
    worker.join();
}

// A message another thread sends while posted ones wait is served inside
// getMessage before any posted message is handed out. The queue's wake-up
// descriptor tells the test when the sent message has arrived.
TEST_F(WindowMessageTest, GetMessageServesSentMessagesBeforePostedOnes) {
    WindowHandle window = create();
    postMessage(window, WM_USER + 2, 0, 0);
    postMessage(window, WM_USER + 3, 0, 0);
    auto queue = MessageQueue::current();
    // clearWake resets the wake descriptor, so the poll below is woken only by the sender's
    // message arriving.
    queue->clearWake();
    int64_t answer = 0;
    std::thread sender([&] {
        answer = sendMessage(window, WM_USER + 1, 20, 22);
        // This post comes only after the send has been answered, so it must land after the two
        // earlier posts.
        postMessage(window, WM_USER + 4, 0, 0);
    });
    pollfd arrival{queue->wakeDescriptor(), POLLIN, 0};
    // Wait at most 20 s for the descriptor to become readable; 1 means the sent message is queued.
    ASSERT_EQ(::poll(&arrival, 1, 20000), 1);

    // The order is the sent message (20 + 22 = 42), the two earlier posts, then the sender's post.
    pumpUntil([&] { return idsFor(window).size() == 4; });
    sender.join();
    std::vector<uint32_t> expected{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4};
    EXPECT_EQ(idsFor(window), expected);
    EXPECT_EQ(answer, 42);
}

// Posts kWatchdog to a window when the test's loop has waited too long, so a
// timer that never fires fails the test instead of hanging it.
class Watchdog {
public:
    // A test's loop fails fast if it ever takes this id.
    static constexpr uint32_t kWatchdog = WM_USER + 99;
    explicit Watchdog(WindowHandle window)
        : m_thread([this, window] {
              std::unique_lock lock(m_mutex);
              // wait_for returns false only if 20 s pass without m_stop being set. Only then is
              // the watchdog message posted.
              if (!m_stopped.wait_for(lock, std::chrono::seconds(20), [this] { return m_stop; }))
                  postMessage(window, kWatchdog, 0, 0);
          }) {}
    // m_stop is set under the lock, so the waiting thread cannot miss it between checking and
    // waiting. Then the thread is woken and joined.
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_stopped.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    // Members are built in declaration order, so the mutex, condition variable and m_stop exist
    // before this thread starts using them.
    std::thread m_thread;
};

TEST_F(WindowMessageTest, TimersRepeatUntilKilledAndComeOnlyWhenNothingIsPosted) {
    WindowHandle window = create();
    Watchdog watchdog(window);
    // Timer 1 repeats with a period of 5.
    ASSERT_TRUE(setTimer(window, 1, 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // let the timer fall due
    // The post is queued after timer 1 is already due, yet getMessage must hand it out first.
    ASSERT_TRUE(postMessage(window, WM_USER + 2, 0, 0));
    Message message;
    ASSERT_TRUE(getMessage(message));
    EXPECT_EQ(message.id, WM_USER + 2u) << "a posted message comes before a due timer";

    int ticks = 0;
    // Other messages are skipped. Only three WM_TIMER messages from timer 1 end the loop.
    while (ticks < 3 && getMessage(message)) {
        ASSERT_NE(message.id, Watchdog::kWatchdog) << "timer 1 stopped firing";
        ticks += message.id == WM_TIMER && message.wParam == 1 ? 1 : 0;
    }

    // With timer 1 killed, only timer 2 (slower) goes on ticking.
    EXPECT_TRUE(killTimer(window, 1));
    // A timer that is already killed reports false.
    EXPECT_FALSE(killTimer(window, 1));
    ASSERT_TRUE(setTimer(window, 2, 30));
    // From here on, every message must be timer 2. Any stray message, including the watchdog's,
    // fails the assertion.
    for (int slowTicks = 0; slowTicks < 3 && getMessage(message); ++slowTicks) {
        ASSERT_EQ(message.id, WM_TIMER);
        ASSERT_EQ(message.wParam, 2);
    }
    destroyWindow(window);
    EXPECT_FALSE(killTimer(window, 2)) << "a window's timers go with it";
}

struct AcceleratorCase {
    const char* name;
    std::vector<uint32_t> modifierKeys; // VK_SHIFT 0x10, VK_CONTROL 0x11, VK_MENU 0x12
    uint32_t key;
    // nullopt means the key must not be translated.
    std::optional<uint16_t> command;
};

TEST_F(WindowMessageTest, AcceleratorsTurnKeysWithTheirModifiersIntoCommands) {
    // Plain 'O' and Control+'O' are separate entries mapping to 102 and 101.
    const AcceleratorTable table = {{'O', Accelerator::kControl, 101},
                                    {'O', 0, 102},
                                    {'S', Accelerator::kControl | Accelerator::kShift, 103}};
    const AcceleratorCase cases[] = {
        {"plain key", {}, 'O', 102},
        {"control held", {0x11}, 'O', 101},
        {"control and shift", {0x11, 0x10}, 'S', 103},
        {"modifiers must match exactly", {0x11, 0x12}, 'O', std::nullopt},
        {"key not in the table", {}, 'Q', std::nullopt},
    };
    WindowHandle window = create();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The modifier key-downs are posted ahead of the key itself.
        for (uint32_t modifier : test.modifierKeys)
            postMessage(window, WM_KEYDOWN, modifier, 0);
        postMessage(window, WM_KEYDOWN, test.key, 0);
        // Clearing the log here leaves only the WM_COMMAND that translation delivers.
        m_log.clear();
        Message message;
        bool translated = false;
        // Every key-down, modifiers included, goes through translateAccelerator, and only the last
        // result is kept. For example, "control held" takes two messages and expects true with
        // command 101.
        for (size_t taken = 0; taken <= test.modifierKeys.size(); ++taken) {
            ASSERT_TRUE(getMessage(message));
            translated = translateAccelerator(window, table, message);
        }
        EXPECT_EQ(translated, test.command.has_value());
        std::vector<LoggedMessage> expected;
        if (test.command)
            expected.push_back({window, WM_COMMAND, *test.command});
        EXPECT_EQ(m_log, expected);
        // The modifiers' key-ups are posted and drained before the next case starts.
        for (uint32_t modifier : test.modifierKeys)
            postMessage(window, WM_KEYUP, modifier, 0);
        while (peekMessage(message)) {
        }
    }
    // A key-up of 'O' is not translated, although a key-down of 'O' is in the table.
    Message keyUp{window, WM_KEYUP, 'O', 0};
    EXPECT_FALSE(translateAccelerator(window, table, keyUp));
}

TEST_F(WindowMessageTest, ModalLoopEndsWhenDoneAndHandsQuitBackToTheOuterLoop) {
    WindowHandle window = create();
    bool done = false;
    // The dialog's procedure sets done when it gets WM_USER + 7.
    registerWindowClass({u"MODALEND", [&](WindowHandle, uint32_t id, int64_t, int64_t) {
                             done = done || id == WM_USER + 7;
                             return 0;
                         }});
    WindowCreation creation;
    creation.className = u"MODALEND";
    WindowHandle dialog = createWindow(creation);
    postMessage(dialog, WM_USER + 6, 0, 0);
    postMessage(dialog, WM_USER + 7, 0, 0);
    postMessage(window, WM_USER + 8, 0, 0);
    // The loop dispatches +6 and then +7, after which the predicate holds and the loop returns
    // with +8 still queued.
    runModalLoop([&] { return done; });
    EXPECT_TRUE(done);
    Message message;
    ASSERT_TRUE(getMessage(message));
    EXPECT_EQ(message.id, WM_USER + 8u) << "the modal loop leaves later messages alone";
    destroyWindow(dialog);

    // WM_QUIT (wParam 7) and then +9 are queued. The modal loop's predicate never holds, so it
    // must return on the quit.
    postQuitMessage(7);
    postMessage(window, WM_USER + 9, 0, 0);
    // The quit is left for the outer getMessage, which returns false with wParam 7. The +9 post is
    // still queued after it.
    runModalLoop([] { return false; });
    ASSERT_FALSE(getMessage(message)) << "WM_QUIT comes first to the outer loop";
    EXPECT_EQ(message.wParam, 7);
    ASSERT_TRUE(getMessage(message));
    EXPECT_EQ(message.id, WM_USER + 9u);
}

} // namespace
