// Keyboard focus and pen capture (see Window.h). Each thread of a process
// has its own: a window of the thread takes them, and they are dropped when
// that window goes.

#include "platform/ChangeNotice.h"
#include "platform/MessagePump.h"
#include "platform/WindowRegistry.h"

namespace platform {

WindowHandle setFocus(WindowHandle window) {
    window = WindowRegistry::canonical(window);
    auto queue = MessageQueue::current();
    WindowHandle previous = queue->focus();
    if (window && WindowRegistry::the().queueOf(window) != queue)
        return 0;
    if (window == previous)
        return previous;
    queue->setFocus(window);
    noteWindowChanged();
    if (previous && isWindow(previous))
        sendMessage(previous, WM_KILLFOCUS, int64_t(window), 0);
    // The window losing the focus may have given it elsewhere meanwhile.
    if (window && queue->focus() == window)
        sendMessage(window, WM_SETFOCUS, int64_t(previous), 0);
    return previous;
}

WindowHandle focusWindow() {
    WindowHandle focus = MessageQueue::current()->focus();
    return focus && isWindow(focus) ? focus : 0;
}

WindowHandle setCapture(WindowHandle window) {
    window = WindowRegistry::canonical(window);
    auto queue = MessageQueue::current();
    WindowHandle previous = queue->capture();
    if (WindowRegistry::the().queueOf(window) == queue)
        queue->setCapture(window);
    return previous;
}

void releaseCapture() {
    MessageQueue::current()->setCapture(0);
}

WindowHandle captureWindow() {
    WindowHandle capture = MessageQueue::current()->capture();
    return capture && isWindow(capture) ? capture : 0;
}

} // namespace platform
