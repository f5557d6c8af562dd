// A tree view's selection, opening, closing and deleting, each with its
// notifications (see TreeView.h and TreeViewControl.h).

#include "platform/controls/TreeViewControl.h"

#include "platform/ChangeNotice.h"

namespace platform {

TreeViewItem TreeView::itemInfo(TreeItemHandle item) const {
    TreeViewItem info;
    info.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_CHILDREN;
    const TreeNode* node = m_items.find(item);
    // An unknown handle, 0 included, gives an item of 0 with zeroed fields. This is how itemOld
    // reads when nothing was selected.
    if (!node)
        return info;
    info.item = item;
    info.state = (item == m_selected ? TVIS_SELECTED : 0) | (node->expanded ? TVIS_EXPANDED : 0) |
                 (node->expandedOnce ? TVIS_EXPANDEDONCE : 0);
    info.stateMask = TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    info.children = m_items.hasChildren(item) ? 1 : 0;
    info.lParam = node->lParam;
    return info;
}

bool TreeView::select(WindowHandle tree, TreeItemHandle item, uint32_t action) {
    // Item 0 is allowed and means selecting nothing.
    if (item && !m_items.contains(item))
        return false;
    // Selecting the item already selected sends no notifications and only scrolls it into view.
    // Selecting nothing when nothing is selected succeeds at once.
    if (item == m_selected)
        return !item || ensureVisible(tree, item);
    TreeViewNotification change;
    change.action = action;
    change.itemOld = itemInfo(m_selected);
    change.itemNew = itemInfo(item);
    // During TVN_SELCHANGING the parent may refuse, destroy the control or delete the item. Each
    // of these stops the change before the selection is touched.
    if (notifyParent(tree, TVN_SELCHANGING, change) || !isWindow(tree) ||
        (item && !m_items.contains(item)))
        return false;
    TreeItemHandle old = m_selected;
    m_selected = item;
    noteWindowChanged();
    // The selection is set before scrolling, so TVN_SELCHANGED follows only when the item could be
    // brought into view.
    if (item && !ensureVisible(tree, item))
        return false;
    // Both items are read again so that TVIS_SELECTED shows on the new item and not on the old
    // one.
    change.itemOld = itemInfo(old);
    change.itemNew = itemInfo(item);
    notifyParent(tree, TVN_SELCHANGED, change);
    return true;
}

// Opens or closes an item. The parent hears of it when the person does it,
// and when the program first opens the item.
bool TreeView::expand(WindowHandle tree, TreeItemHandle item, uint32_t how, ExpandedBy cause) {
    const TreeNode* node = m_items.find(item);
    if (!node || (how != TVE_EXPAND && how != TVE_COLLAPSE && how != TVE_TOGGLE))
        return false;
    // For example, TVE_TOGGLE on an open item gives open = false, the same as TVE_COLLAPSE.
    bool open = how == TVE_TOGGLE ? !node->expanded : how == TVE_EXPAND;
    // An item already in the asked state succeeds without any notification.
    if (open == node->expanded)
        return true;
    if (open && !m_items.hasChildren(item))
        return false;
    // Any opening sets expandedOnce, the program's included, so the program's later openings of
    // that item go unannounced.
    bool told = cause == ExpandedBy::Person || !node->expandedOnce;
    TreeViewNotification change;
    change.action = open ? TVE_EXPAND : TVE_COLLAPSE;
    change.itemNew = itemInfo(item);
    if (told && (notifyParent(tree, TVN_ITEMEXPANDING, change) || !isWindow(tree)))
        return false;
    // The node is looked up again because the parent may have deleted the item while handling
    // TVN_ITEMEXPANDING.
    TreeNode* changed = m_items.find(item);
    if (!changed)
        return false;
    if (open && changed->children.empty()) {
        // Nothing was put under it: it has no button to open any more.
        changed->childrenAnnounced = false;
        noteWindowChanged();
        return false;
    }
    changed->expanded = open;
    changed->expandedOnce = changed->expandedOnce || open;
    noteWindowChanged();
    if (open && cause == ExpandedBy::Person) {
        // As many of the new rows as fit come into view, the item first.
        TreeItemHandle lastChild = changed->children.back();
        ensureVisible(tree, lastChild);
        // The item is made visible last, so when it and all its children cannot fit, the item's
        // own row stays on screen.
        ensureVisible(tree, item);
    }
    // Closing an item that holds the selection moves the selection to the closed item, as a
    // program change (TVC_UNKNOWN).
    if (!open && m_selected != item && m_items.isInside(m_selected, item))
        select(tree, item, TVC_UNKNOWN);
    if (told) {
        change.itemNew = itemInfo(item);
        notifyParent(tree, TVN_ITEMEXPANDED, change);
    }
    return true;
}

bool TreeView::openParents(WindowHandle tree, TreeItemHandle item) {
    std::vector<TreeItemHandle> closed;
    // Closed ancestors are gathered from the item upwards, then opened from the top down, so each
    // one has a row by the time it opens. The first refusal stops the rest.
    for (const TreeNode* node = m_items.find(item); node && node->parent;
         node = m_items.find(node->parent))
        if (!m_items.find(node->parent)->expanded)
            closed.push_back(node->parent);
    for (auto parent = closed.rbegin(); parent != closed.rend(); ++parent)
        if (!expand(tree, *parent, TVE_EXPAND, ExpandedBy::Program))
            return false;
    return true;
}

// Deleting moves a selection inside the deleted items to the next sibling,
// else the previous one, else the parent; the parent hears TVN_SELCHANGED.
bool TreeView::deleteItem(WindowHandle tree, TreeItemHandle item) {
    bool everything = item == TVI_ROOT;
    const TreeNode* node = m_items.find(item);
    if (!everything && !node)
        return false;
    TreeItemHandle parent = everything ? 0 : node->parent;
    // Deleting everything takes any selection with it; otherwise only a selection inside the
    // deleted subtree moves.
    bool selectionGoes = m_selected && (everything || m_items.isInside(m_selected, item));
    TreeItemHandle heir = 0;
    // With siblings a, b, c and the selection in b's subtree, deleting b gives c, deleting c gives
    // b, and deleting an only child gives the parent. A lone top-level item gives 0.
    if (selectionGoes && !everything) {
        heir = m_items.nextSibling(item);
        heir = heir ? heir : m_items.previousSibling(item);
        heir = heir ? heir : parent;
    }
    // The old selection and the first row's index are read before removal, because a deleted
    // item's itemInfo comes back empty.
    TreeViewItem old = itemInfo(m_selected);
    int first = firstRow(geometry(tree), m_items.rows());
    if (everything)
        m_items.clear();
    else
        m_items.remove(item);
    // A parent left with no children is marked closed, so it does not stay open with nothing under
    // it.
    if (TreeNode* left = m_items.find(parent); left && left->children.empty())
        left->expanded = false;
    if (!m_items.contains(m_firstVisible)) {
        auto rows = m_items.rows();
        // When the first shown item was deleted, the row at the same index becomes first. The
        // index is clamped to the last row, so a first row of 7 with 5 rows left becomes row 4.
        m_firstVisible = rows.empty() ? 0 : rows[std::min(size_t(first), rows.size() - 1)];
    }
    noteWindowChanged();
    if (selectionGoes) {
        m_selected = heir;
        TreeViewNotification change;
        change.action = TVC_UNKNOWN;
        change.itemOld = old;
        change.itemNew = itemInfo(heir);
        // No TVN_SELCHANGING is sent first, so the parent cannot refuse this change.
        notifyParent(tree, TVN_SELCHANGED, change);
    }
    return true;
}

} // namespace platform
