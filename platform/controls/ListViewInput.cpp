// What the pen and the keys do to a list view (see ListView.h and
// ListViewControl.h).

#include "platform/controls/ListViewControl.h"

#include <algorithm>
#include <utility>

namespace platform {

void ListView::penDown(WindowHandle list, Point where) {
    setFocus(list);
    ListViewHitTest hit = hitTest(list, where);
    // Cleared before anything is sent, so a release during the parent's handling, or after a check
    // box tap, reports no click.
    m_penDown = false;
    // A check box tap stops here, with no capture, no hold timer and no NM_CLICK on release.
    if (hasCheckBoxes() && (hit.flags & LVHT_ONITEMSTATEICON)) {
        toggleCheck(list, hit.item);
        return;
    }
    if (hit.item >= 0)
        choose(list, hit.item);
    else
        setEveryState(list, 0, LVIS_SELECTED);
    // choose and setEveryState notify the parent, which may destroy the control; capture and the
    // hold timer start only if the window survived.
    if (!isWindow(list))
        return;
    m_pressed = hit;
    m_penDown = true;
    setCapture(list);
    m_hold.start(list, where);
}

void ListView::penUp(WindowHandle list, Point where) {
    // Only a press that penDown completed, and that neither a hold nor a double tap cancelled,
    // ends in NM_CLICK. exchange clears the flag, so a second release sends nothing.
    if (!std::exchange(m_penDown, false))
        return;
    if (captureWindow() == list)
        releaseCapture();
    m_hold.stop(list);
    // The click names the row and column where the pen went down, at the point where it came up.
    notifyRow(list, NM_CLICK, m_pressed.item, m_pressed.subItem, where);
}

// The pen was held: the parent offers its context menu, and the pen's
// release is no tap.
void ListView::offerContextMenu(WindowHandle list) {
    m_penDown = false;
    if (captureWindow() == list)
        releaseCapture();
    // The item passes through int64_t, so a negative item keeps its sign in the 64-bit parameter.
    notifyContextMenu(list, m_hold.where(), uint64_t(int64_t(m_pressed.item)));
}

void ListView::doubleTap(WindowHandle list, Point where) {
    setFocus(list);
    m_penDown = false;
    ListViewHitTest hit = hitTest(list, where);
    if (hasCheckBoxes() && (hit.flags & LVHT_ONITEMSTATEICON)) {
        toggleCheck(list, hit.item);
        return;
    }
    if (hit.item >= 0)
        choose(list, hit.item);
    if (!isWindow(list))
        return;
    // NM_DBLCLK is sent even off the rows. LVN_ITEMACTIVATE follows only if the row and the window
    // still exist after the parent's answer.
    notifyRow(list, NM_DBLCLK, hit.item, hit.subItem, where);
    if (hit.item >= 0 && m_rows.contains(hit.item) && isWindow(list))
        notifyRow(list, LVN_ITEMACTIVATE, hit.item, hit.subItem, where);
}

void ListView::keyDown(WindowHandle list, uint32_t key) {
    ListViewKeyDown press;
    press.key = key;
    // The parent hears of the key before it takes any effect, and may destroy the control.
    notifyParent(list, LVN_KEYDOWN, press);
    if (!isWindow(list) || m_rows.count() == 0)
        return;
    // The current row is the focused one, or else the first selected one.
    int current = m_rows.next(-1, LVIS_FOCUSED);
    if (current < 0)
        current = m_rows.next(-1, LVIS_SELECTED);
    if (key == VK_SPACE) {
        if (current >= 0)
            toggleCheck(list, current);
        return;
    }
    if (key == VK_RETURN) {
        if (current >= 0)
            notifyRow(list, LVN_ITEMACTIVATE, current, 0, {});
        return;
    }
    if (auto target = keyTarget(list, key, current))
        choose(list, *target);
}

// Where a moving key takes the focus: inside the rows held, never past
// their ends. Page keys go to the edge of the rows shown first, then a
// page further.
std::optional<int> ListView::keyTarget(WindowHandle list, uint32_t key, int current) const {
    ListGeometry shape = geometry(list);
    int last = m_rows.count() - 1;
    // A page step is one row less than a page, so one row overlaps. With 30 rows, 5 per page, top
    // 10 and current 12, Next goes to 14, the bottom of the page, and from 14 it goes to 18.
    int step = std::max(1, shape.perPage - 1);
    int shownTop = top(shape);
    int shownBottom = std::min(last, shownTop + shape.perPage - 1);
    switch (key) {
    case VK_UP:
        return current < 0 ? 0 : std::max(0, current - 1);
    case VK_DOWN:
        return current < 0 ? 0 : std::min(last, current + 1);
    case VK_HOME:
        return 0;
    case VK_END:
        return last;
    case VK_PRIOR:
        return current < 0 ? 0 : current > shownTop ? shownTop : std::max(0, current - step);
    case VK_NEXT:
        return current < 0             ? 0
               : current < shownBottom ? shownBottom
                                       : std::min(last, current + step);
    default:
        return std::nullopt;
    }
}

int64_t ListView::notifyRow(WindowHandle list, int32_t code, int row, int subItem, Point where) {
    ListViewNotification notification;
    notification.item = row;
    notification.subItem = subItem;
    notification.action = where;
    // A row that is not held, such as -1, leaves lParam at its default.
    if (const ListRow* held = m_rows.row(row))
        notification.lParam = held->lParam;
    return notifyParent(list, code, notification);
}

} // namespace platform
