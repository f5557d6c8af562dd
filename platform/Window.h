// Windows and messages.
//
// A window belongs to the process that created it and is served by that
// process's message loop. Handles are numbers that are unique on the device
// and even, so that a handle with its lowest bit set (the form that also
// brings a window's last pop-up forward) names the same window.
//
// Top-level windows are known to the whole device through its window station:
// another process finds them by class or title, shows them, brings them to the
// foreground, and sends (waiting for the answer) or posts messages to them.
// Only one top-level window of a class exists on a device at a time.
//
// The loop of a thread retrieves, in this order: messages sent from other
// threads or processes (dispatched at once, inside getMessage), posted
// messages in the order they were posted, then WM_TIMER for due timers.
// Modal loops (message boxes, dialogs) run the same loop nested.
#pragma once

#include "platform/Messages.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using WindowHandle = uint64_t; // 0 is no window

struct Message {
    WindowHandle window = 0;
    uint32_t id = 0;
    int64_t wParam = 0;
    int64_t lParam = 0;
};

using WindowProcedure =
    std::function<int64_t(WindowHandle, uint32_t message, int64_t wParam, int64_t lParam)>;

struct WindowClass {
    std::u16string name;
    WindowProcedure procedure;
    uint32_t background = 0xFFFFFF; // RGB
};

constexpr int kDefaultPosition = INT32_MIN; // CW_USEDEFAULT

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
    bool contains(int px, int py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// A point in a pen message's lParam: x in the low 16 bits, y in the next
// 16, each signed, as on the handheld.
constexpr int64_t pointParameter(Point point) {
    return int64_t(uint16_t(int16_t(point.x))) | (int64_t(uint16_t(int16_t(point.y))) << 16);
}
constexpr Point parameterPoint(int64_t lParam) {
    return {int16_t(uint16_t(lParam & 0xFFFF)), int16_t(uint16_t((lParam >> 16) & 0xFFFF))};
}

struct WindowCreation {
    std::u16string className;
    std::u16string title;
    uint32_t style = 0;
    Rect rect{kDefaultPosition, kDefaultPosition, kDefaultPosition, kDefaultPosition};
    WindowHandle parent = 0;
    int controlId = 0;
    // A pop-up (message box, dialog, menu) belongs to a top-level window of
    // this process and is shown above it; it is not a top-level window of
    // the device. Without an owner a pop-up stands on its own.
    WindowHandle owner = 0;
    int64_t createParameter = 0; // handed to WM_CREATE in CreateParameters
};

// What WM_CREATE's lParam points to (in this process only).
struct CreateParameters {
    const WindowCreation* creation = nullptr;
    int64_t parameter = 0;
};

enum class ShowCommand { Hide = 0, ShowNormal = 1, Show = 5 };

// What a window says of itself, for the screen and for tests.
struct WindowDescription {
    WindowHandle handle = 0;
    std::u16string className;
    std::u16string title;
    uint32_t style = 0;
    Rect rect;
    bool visible = false;
    int controlId = 0;
    std::vector<WindowDescription> children;
};

// A top-level window as the window station lists it.
struct StationWindow {
    WindowHandle handle = 0;
    std::u16string className;
    std::u16string title;
    int pid = 0;
};

// Classes belong to the registering process; names compare without regard
// to case. False when the name is empty or already registered.
bool registerWindowClass(WindowClass);
// Fails (0) when the class is not registered in this process, when the
// parent is not a window of this process, when the procedure answers
// WM_CREATE with -1, or when it would be a second top-level window of a class
// on the device. A top-level window created WS_VISIBLE becomes the
// foreground window.
WindowHandle createWindow(const WindowCreation&);
// Destroys the children first, then sends WM_DESTROY and drops the window's
// timers and posted messages. Only the thread that created the window may
// destroy it. When a thread ends, its remaining windows are forgotten
// without messages.
bool destroyWindow(WindowHandle);
bool isWindow(WindowHandle);

// Replaces a window's procedure (of this process) and answers the one it
// had, so that the new procedure can hand on what it does not take (the
// handheld's subclassing); an empty procedure when there is no such window.
WindowProcedure setWindowProcedure(WindowHandle, WindowProcedure);

// Pop-ups: the windows a top-level window owns, oldest first (the last is
// shown on top), and the owner of a window (0 for others).
std::vector<WindowHandle> ownedPopups(WindowHandle topLevel);
WindowHandle windowOwner(WindowHandle);
// The top-level window a window of this process is shown in: itself, its
// top-level ancestor, or for a pop-up its owner.
WindowHandle rootWindow(WindowHandle);

// A window's children, oldest first (the last is shown on top).
std::vector<WindowHandle> childWindows(WindowHandle);
// Child windows by control id, and a window's control id.
WindowHandle dialogItem(WindowHandle parent, int controlId);
int controlId(WindowHandle);

uint32_t windowStyle(WindowHandle);
bool setWindowStyle(WindowHandle, uint32_t style);
// Visible: the window and every ancestor has WS_VISIBLE.
bool isWindowVisible(WindowHandle);
bool isWindowEnabled(WindowHandle);
// Sends WM_ENABLE when the state changes.
bool enableWindow(WindowHandle, bool enable);

// The window's place in its parent (a top-level window or pop-up: on the
// screen), and on the screen.
Rect windowRect(WindowHandle);
Rect screenRect(WindowHandle);
Point screenToClient(WindowHandle, Point);

// Keyboard focus and pen capture, per thread of this process. setFocus
// sends WM_KILLFOCUS to the window losing it and WM_SETFOCUS to the one
// gaining it (wParam: the other window); it answers the window that had it.
WindowHandle setFocus(WindowHandle);
WindowHandle focusWindow();
// Pen messages go to the capturing window until it is released.
WindowHandle setCapture(WindowHandle);
void releaseCapture();
WindowHandle captureWindow();

// Finds a top-level window on the device by class, by title, or both.
WindowHandle findWindow(std::optional<std::u16string_view> className,
                        std::optional<std::u16string_view> title);
std::vector<StationWindow> stationWindows();

// Another process's windows are reached through their top-level window:
// showWindow, setForegroundWindow, setWindowText, windowText,
// windowClassName, isWindow, sendMessage and postMessage work on them;
// describeWindow, parentWindow, moveWindow and destroyWindow only on windows
// of this process. Each answers false, 0 or empty when the window is gone.
// showWindow and setWindowText wait at most kRemoteChangeLimit for another
// process to carry them out (false after that).
constexpr std::chrono::milliseconds kRemoteChangeLimit{5000};

// Shows or hides; it does not change the foreground window.
bool showWindow(WindowHandle, ShowCommand);
// Brings the window (a child: its top-level window) to the foreground.
bool setForegroundWindow(WindowHandle);
WindowHandle foregroundWindow();
bool setWindowText(WindowHandle, std::u16string_view);
std::u16string windowText(WindowHandle);
std::u16string windowClassName(WindowHandle);
WindowHandle parentWindow(WindowHandle);
// Sends WM_SIZE (lParam: width | height << 16) when the size changes.
bool moveWindow(WindowHandle, const Rect&);
std::optional<WindowDescription> describeWindow(WindowHandle);

// Sends and waits for the procedure's answer (0 when the window is gone).
// As on the handheld, the wait has no limit: a window that never answers
// holds the sender.
int64_t sendMessage(WindowHandle, uint32_t message, int64_t wParam, int64_t lParam);
// The same, waiting at most timeout for the answer; none when the window is
// gone or did not answer in time (the message may still be carried out
// later). What must never hang on another process uses this.
std::optional<int64_t> sendMessageTimeout(WindowHandle, uint32_t message, int64_t wParam,
                                          int64_t lParam, std::chrono::milliseconds timeout);
// Queues the message for the window's loop; false when the window is gone.
bool postMessage(WindowHandle, uint32_t message, int64_t wParam, int64_t lParam);
// Queues a message for this thread's loop from any thread of this process.
void postQuitMessage(int exitCode);

// Waits for the next message of this thread; false on WM_QUIT, whose wParam
// is then in message.wParam.
bool getMessage(Message&);
// Takes a message when one is waiting; never blocks.
bool peekMessage(Message&);
int64_t dispatchMessage(const Message&);
int64_t defaultWindowProcedure(WindowHandle, uint32_t message, int64_t wParam, int64_t lParam);

// A timer of a window of this process repeats until killed or until its
// window goes; intervals below 10 ms are taken as 10 ms. Setting an existing
// (window, id) restarts it.
bool setTimer(WindowHandle, uintptr_t timerId, uint32_t milliseconds);
bool killTimer(WindowHandle, uintptr_t timerId);

// Accelerators turn key messages into WM_COMMAND for a window: a WM_KEYDOWN
// whose key and modifier state (Shift, Control and Alt as the loop has taken
// their WM_KEYDOWN and WM_KEYUP) match an entry exactly is sent to the window
// as WM_COMMAND (wParam = command, lParam 0), and the answer is true.
struct Accelerator {
    uint32_t key = 0;       // virtual key code
    uint32_t modifiers = 0; // kControl, kShift, kAlt
    uint16_t command = 0;
    enum : uint32_t { kShift = 1, kControl = 2, kAlt = 4 };
};
using AcceleratorTable = std::vector<Accelerator>;
bool translateAccelerator(WindowHandle, const AcceleratorTable&, const Message&);

// Runs a nested loop until done() answers true or WM_QUIT arrives (which is
// put back for the outer loop). Message boxes and dialogs wait in it.
void runModalLoop(const std::function<bool()>& done);

} // namespace platform
