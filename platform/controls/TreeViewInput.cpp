// What the pen and the keys do to a tree view (see TreeView.h and
// TreeViewControl.h).

#include "platform/controls/TreeViewControl.h"

#include <utility>

namespace platform {

// A pen-down on an item's button toggles that item at once, with no capture and no hold. Anywhere
// else, the control captures the pen, remembers the item only when its text was hit, and starts
// the hold that can turn into a context menu. m_penDown is cleared first, so the pen-up that
// follows a toggle does nothing.
void TreeView::penDown(WindowHandle tree, Point where) {
    setFocus(tree);
    TreeViewHitTest hit = hitTest(tree, where);
    m_penDown = false;
    if (hit.flags == TVHT_ONITEMBUTTON) {
        expand(tree, hit.item, TVE_TOGGLE, ExpandedBy::Person);
        return;
    }
    // If the control is already gone after taking the focus, it stops here, so no capture or hold
    // starts on a destroyed window.
    if (!isWindow(tree))
        return;
    // m_pressed is 0 when the pen lands on an indent, outside the rows or off the client area. The
    // later tap then still sends NM_CLICK but selects nothing.
    m_pressed = hit.flags == TVHT_ONITEMLABEL ? hit.item : 0;
    m_penDown = true;
    setCapture(tree);
    m_hold.start(tree, where);
}

void TreeView::penUp(WindowHandle tree, Point where) {
    // std::exchange clears the flag and returns its old value. A pen-up after a button toggle, a
    // double tap or a context menu is therefore ignored.
    if (!std::exchange(m_penDown, false))
        return;
    if (captureWindow() == tree)
        releaseCapture();
    // The tap goes to the item chosen at pen-down, even when the pen was lifted over another row.
    m_hold.stop(tree);
    tap(tree, m_pressed, where);
}

// A tap on an item: NM_CLICK, then, unless the parent took the tap, the
// item is selected by the person.
void TreeView::tap(WindowHandle tree, TreeItemHandle item, Point where) {
    // A nonzero answer means the parent took the click. The item is checked again afterwards
    // because the parent may have deleted it while handling NM_CLICK.
    if (notifyItem(tree, NM_CLICK, item, where) || !isWindow(tree))
        return;
    if (item && m_items.contains(item))
        select(tree, item, TVC_BYMOUSE);
}

// Runs when the hold completes. Clearing m_penDown means the coming pen-up makes no tap. The menu
// is offered where the hold began, for the item pressed then (0 when no text was hit).
void TreeView::offerContextMenu(WindowHandle tree) {
    m_penDown = false;
    if (captureWindow() == tree)
        releaseCapture();
    notifyContextMenu(tree, m_hold.where(), m_pressed);
}

void TreeView::doubleTap(WindowHandle tree, Point where) {
    setFocus(tree);
    m_penDown = false;
    TreeViewHitTest hit = hitTest(tree, where);
    if (hit.flags == TVHT_ONITEMBUTTON) {
        expand(tree, hit.item, TVE_TOGGLE, ExpandedBy::Person);
        return;
    }
    TreeItemHandle item = hit.flags == TVHT_ONITEMLABEL ? hit.item : 0;
    // NM_DBLCLK goes out even for a double tap off any text, with item 0. Only an item that has
    // children, or has announced them, is then toggled.
    if (notifyItem(tree, NM_DBLCLK, item, where) || !isWindow(tree))
        return;
    if (item && m_items.hasChildren(item))
        expand(tree, item, TVE_TOGGLE, ExpandedBy::Person);
}

void TreeView::keyDown(WindowHandle tree, uint32_t key) {
    TreeViewKeyDown press;
    press.key = key;
    // TVN_KEYDOWN goes out for every key before anything moves, and its answer is not consulted.
    notifyParent(tree, TVN_KEYDOWN, press);
    if (!isWindow(tree))
        return;
    if (key == VK_RETURN) {
        notifyItem(tree, NM_RETURN, m_selected, {});
        return;
    }
    // selected is null when nothing is selected, so Left and Right then do nothing.
    const TreeNode* selected = m_items.find(m_selected);
    if (key == VK_LEFT && selected) {
        if (selected->expanded)
            expand(tree, m_selected, TVE_COLLAPSE, ExpandedBy::Person);
        else if (selected->parent)
            select(tree, selected->parent, TVC_BYKEYBOARD);
        return;
    }
    if (key == VK_RIGHT && selected) {
        if (!selected->expanded)
            expand(tree, m_selected, TVE_EXPAND, ExpandedBy::Person);
        else if (!selected->children.empty())
            select(tree, selected->children.front(), TVC_BYKEYBOARD);
        return;
    }
    auto rows = m_items.rows();
    if (rows.empty())
        return;
    int last = int(rows.size()) - 1;
    // A selection hidden in a closed item counts as that item's row. With no selection current is
    // -1, and Up, Down and Next go to row 0.
    int current = itemRow(rows, m_items.shownAs(m_selected));
    // A page is the visible rows minus one, so one row stays in view. With 10 rows visible the
    // step is 9: from row 15 of 20, Next goes to min(19, 24) = 19 and Prior to 6.
    int step = std::max(1, geometry(tree).visibleCount - 1);
    int target = current;
    switch (key) {
    case VK_UP:
        target = current < 0 ? 0 : std::max(0, current - 1);
        break;
    case VK_DOWN:
        target = current < 0 ? 0 : std::min(last, current + 1);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = last;
        break;
    case VK_PRIOR:
        target = std::max(0, current - step);
        break;
    case VK_NEXT:
        target = current < 0 ? 0 : std::min(last, current + step);
        break;
    default:
        return;
    }
    select(tree, rows[size_t(target)], TVC_BYKEYBOARD);
}

// NM_RETURN also goes through here, so it is reported with TVC_BYMOUSE as well. The returned value
// is the parent's answer.
int64_t TreeView::notifyItem(WindowHandle tree, int32_t code, TreeItemHandle item, Point where) {
    TreeViewNotification notification;
    notification.action = TVC_BYMOUSE;
    notification.itemNew = itemInfo(item);
    notification.drag = where;
    return notifyParent(tree, code, notification);
}

} // namespace platform
