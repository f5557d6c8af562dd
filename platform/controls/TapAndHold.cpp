// The tap-and-hold gesture (see TapAndHold.h).

#include "platform/controls/TapAndHold.h"

#include <cstdlib>

namespace platform {

void TapAndHold::start(WindowHandle control, Point where) {
    m_where = where;
    m_held = false;
    // The wait depends on the timer being set; if setTimer fails, no hold is ever recognised.
    m_waiting = setTimer(control, kTimerId, kHoldMilliseconds);
}

void TapAndHold::move(WindowHandle control, Point where) {
    // Wandering more than kSlack pixels on either axis, say 5 pixels sideways, cancels the hold.
    if (m_waiting &&
        (std::abs(where.x - m_where.x) > kSlack || std::abs(where.y - m_where.y) > kSlack))
        stop(control);
}

void TapAndHold::stop(WindowHandle control) {
    if (m_waiting)
        killTimer(control, kTimerId);
    m_waiting = false;
}

// This answers true only once per pen down, because stop clears the wait. held stays true until
// the next start.
bool TapAndHold::recognise(WindowHandle control) {
    if (!m_waiting)
        return false;
    stop(control);
    m_held = true;
    return true;
}

int64_t notifyContextMenu(WindowHandle control, Point where, uint64_t itemSpec) {
    Rect screen = screenRect(control);
    GestureNotification gesture;
    // The client point is moved by the control's screen origin to give screen pixels.
    gesture.action = {screen.x + where.x, screen.y + where.y};
    gesture.itemSpec = itemSpec;
    return notifyParent(control, GN_CONTEXTMENU, gesture);
}

} // namespace platform
