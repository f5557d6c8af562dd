// Delivering the screen's input (see Input.h).

#include "platform/Input.h"

#include "platform/MenuBar.h"
#include "platform/Messages.h"
#include "platform/WindowRegistry.h"

#include <chrono>
#include <cstdlib>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Routes screen input for one top-level window. deliverInput checks the window, then pen events
// find their target through the capture or windowAtPoint, and key events through the focus, the
// pop-ups or the window itself. Every message is posted, not sent. A double tap is judged against
// the calling thread's last pen-down, kept in thread-local state; this limit and the next are in
// screen pixels and time, checked on each axis.
constexpr auto kDoubleTapTime = std::chrono::milliseconds(500);
constexpr int kDoubleTapDistance = 4;

// The last tap of this thread, for telling a double tap.
struct LastTap {
    WindowHandle window = 0;
    Point point;
    Clock::time_point when;
};
thread_local LastTap t_lastTap;

// The deepest visible window under the point, from window down.
WindowHandle deepestAt(WindowHandle window, Point point) {
    // An invisible window, or a point outside it, hides its whole subtree; children are tried in
    // reverse so that later siblings, drawn on top, win.
    if (!(windowStyle(window) & WS_VISIBLE) || !screenRect(window).contains(point.x, point.y))
        return 0;
    auto children = WindowRegistry::the().childrenOf(window);
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        if (WindowHandle found = deepestAt(*child, point))
            return found;
    return window;
}

bool isMenuWindow(WindowHandle window) {
    return windowClassName(window) == u"#Menu";
}

// The pop-up that takes keys: the newest enabled one.
WindowHandle newestEnabledPopup(WindowHandle topLevel) {
    auto popups = WindowRegistry::the().ownedBy(topLevel);
    for (auto popup = popups.rbegin(); popup != popups.rend(); ++popup)
        if (isWindowEnabled(*popup) && (windowStyle(*popup) & WS_VISIBLE))
            return *popup;
    return 0;
}

WindowHandle keyTarget(WindowHandle topLevel) {
    WindowHandle focus = focusWindow();
    // The focus counts only when it lies under this top-level window and is enabled; otherwise the
    // newest enabled, visible pop-up, else the window itself.
    if (focus && rootWindow(focus) == topLevel && isWindowEnabled(focus))
        return focus;
    WindowHandle popup = newestEnabledPopup(topLevel);
    return popup ? popup : topLevel;
}

bool deliverPen(WindowHandle topLevel, const InputEvent& input) {
    WindowHandle target = captureWindow();
    // A capture held by a window under another top-level window is ignored and the pen is
    // hit-tested instead.
    if (!target || rootWindow(target) != topLevel)
        target = windowAtPoint(topLevel, input.point);
    if (!target) {
        // A tap beside an open menu closes it.
        auto popups = WindowRegistry::the().ownedBy(topLevel);
        if (input.kind == InputKind::PenDown && !popups.empty() && isMenuWindow(popups.back()))
            return postMessage(popups.back(), WM_CLOSE, 0, 0);
        return false;
    }
    // A disabled target swallows the pen event: it reports delivered without posting anything.
    if (!isWindowEnabled(target))
        return true;
    int64_t where = pointParameter(screenToClient(target, input.point));
    switch (input.kind) {
    case InputKind::PenDown: {
        auto now = Clock::now();
        // A double tap needs the same target, less than 500 ms since the last pen-down, and no
        // more than 4 pixels of movement on each axis.
        bool doubleTap = t_lastTap.window == target && now - t_lastTap.when < kDoubleTapTime &&
                         std::abs(t_lastTap.point.x - input.point.x) <= kDoubleTapDistance &&
                         std::abs(t_lastTap.point.y - input.point.y) <= kDoubleTapDistance;
        // After a double tap the state is cleared, so a third quick tap is a plain WM_LBUTTONDOWN
        // again.
        t_lastTap = doubleTap ? LastTap{} : LastTap{target, input.point, now};
        return postMessage(target, doubleTap ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, 1, where);
    }
    case InputKind::PenMove:
        return postMessage(target, WM_MOUSEMOVE, 1, where);
    // Only PenUp reaches here; its wParam of 0 says no button is held, where down and move send 1.
    default:
        return postMessage(target, WM_LBUTTONUP, 0, where);
    }
}

bool deliverKey(WindowHandle topLevel, const InputEvent& input) {
    WindowHandle target = keyTarget(topLevel);
    switch (input.kind) {
    case InputKind::KeyDown:
        return postMessage(target, WM_KEYDOWN, input.key, 1);
    case InputKind::KeyUp:
        // In Windows key-up terms, 0xC0000001 sets the previous-state and transition bits with a
        // repeat count of 1.
        return postMessage(target, WM_KEYUP, input.key, int64_t(0xC0000001));
    case InputKind::Character:
        // Only the low 16 bits are sent, one UTF-16 unit per message.
        return postMessage(target, WM_CHAR, input.key & 0xFFFF, 1);
    default:
        // Only Back reaches here. It becomes a hotkey only when no enabled pop-up is open and the
        // menu bar overrides it; the hotkey carries VK_TBACK in the high word of lParam.
        if (!newestEnabledPopup(topLevel) && backKeyOverridden(topLevel))
            return postMessage(topLevel, WM_HOTKEY, 0, int64_t(VK_TBACK) << 16);
        // Otherwise a key-down and key-up pair is posted; the && skips the key-up if the key-down
        // fails to post.
        return postMessage(target, WM_KEYDOWN, VK_TBACK, 1) &&
               postMessage(target, WM_KEYUP, VK_TBACK, int64_t(0xC0000001));
    }
}

} // namespace

WindowHandle windowAtPoint(WindowHandle topLevel, Point point) {
    auto popups = WindowRegistry::the().ownedBy(topLevel);
    // Pop-ups are tried newest first, since the newest lies on top.
    for (auto popup = popups.rbegin(); popup != popups.rend(); ++popup)
        if (WindowHandle found = deepestAt(*popup, point))
            return found;
    // An open menu takes the whole screen's taps: a tap beside it closes it.
    if (!popups.empty() && isMenuWindow(popups.back()))
        return 0;
    // The shown menu bar lies in the band below its window.
    if (WindowHandle bar = shownMenuBar(topLevel);
        bar && screenRect(bar).contains(point.x, point.y))
        return bar;
    return deepestAt(topLevel, point);
}

bool deliverInput(WindowHandle topLevel, const InputEvent& input) {
    // Only a live root window owned by this process is accepted; any other handle gets false with
    // nothing posted.
    topLevel = WindowRegistry::canonical(topLevel);
    if (!topLevel || !WindowRegistry::belongsToThisProcess(topLevel) || !isWindow(topLevel) ||
        rootWindow(topLevel) != topLevel)
        return false;
    // Everything that is not pen input (KeyDown, KeyUp, Character and Back) goes to deliverKey.
    switch (input.kind) {
    case InputKind::PenDown:
    case InputKind::PenMove:
    case InputKind::PenUp:
        return deliverPen(topLevel, input);
    default:
        return deliverKey(topLevel, input);
    }
}

} // namespace platform
