// The Pocket PC's tap-and-hold gesture, for controls that offer a context
// menu: the pen held down for half a second without moving more than a few
// pixels. A control feeds the recogniser its pen-down, pen-move and pen-up
// messages and its WM_TIMER; when the gesture is recognised the control
// tells its parent with GN_CONTEXTMENU, as the handheld's list and tree
// views do: WM_NOTIFY with a GestureNotification that carries the point on
// the screen (where a pop-up menu goes) and the item held. The pen's
// release after a hold is not a tap.
#pragma once

#include "platform/Window.h"
#include "platform/controls/Notify.h"

#include <cstdint>

namespace platform {

// The handheld's NMRGINFO.
struct GestureNotification {
    NotifyHeader header;
    Point action;          // screen pixels
    uint64_t itemSpec = 0; // list view: the row (-1 for none); tree view: the item (0 for none)
};

class TapAndHold {
public:
    static constexpr uintptr_t kTimerId = 0x7A48; // the control's own timer
    static constexpr uint32_t kHoldMilliseconds = 500;
    static constexpr int kSlack = 4; // pixels the pen may wander while held

    // On pen down (client point): the hold begins.
    void start(WindowHandle control, Point where);
    // On pen move: moving too far is no hold.
    void move(WindowHandle control, Point where);
    // On pen up, or when the control gives up the gesture.
    void stop(WindowHandle control);
    // On WM_TIMER with kTimerId: true, once, when the pen has been held.
    bool recognise(WindowHandle control);

    // Whether the pen that went down last was held (until the next start).
    bool held() const { return m_held; }
    Point where() const { return m_where; }

private:
    Point m_where;
    bool m_waiting = false;
    bool m_held = false;
};

// Sends GN_CONTEXTMENU for a hold at a client point of the control; the
// parent's answer.
int64_t notifyContextMenu(WindowHandle control, Point where, uint64_t itemSpec);

} // namespace platform
