// The tree view's messages, and the items they insert, change and read
// (see TreeView.h and TreeViewControl.h).

#include "platform/controls/TreeViewControl.h"

#include "platform/ChangeNotice.h"
#include "platform/controls/TextBuffer.h"

namespace platform {

namespace {

// A null text pointer gives an empty string instead of building a string from null, so a TVIF_TEXT
// mask with no text clears the item's text.
std::u16string textOf(const char16_t* text) {
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

// Item messages answer a handle, a count or 1/0 for success. Pen, key and timer input is handled
// here and answers 0. Anything not listed goes to the default window procedure.
int64_t TreeView::handleMessage(WindowHandle tree, uint32_t message, int64_t wParam,
                                int64_t lParam) {
    switch (message) {
    case TVM_INSERTITEMW:
        return int64_t(insertItem(reinterpret_cast<const TreeViewInsert*>(lParam)));
    case TVM_DELETEITEM:
        return deleteItem(tree, TreeItemHandle(lParam)) ? 1 : 0;
    case TVM_EXPAND:
        return expand(tree, TreeItemHandle(lParam), uint32_t(wParam), ExpandedBy::Program) ? 1 : 0;
    case TVM_SELECTITEM:
        return selectItem(tree, uint32_t(wParam), TreeItemHandle(lParam)) ? 1 : 0;
    case TVM_GETNEXTITEM:
        return int64_t(nextItem(tree, uint32_t(wParam), TreeItemHandle(lParam)));
    case TVM_GETITEMW:
        return getItem(reinterpret_cast<TreeViewItem*>(lParam));
    case TVM_SETITEMW:
        return setItem(reinterpret_cast<const TreeViewItem*>(lParam));
    case TVM_ENSUREVISIBLE:
        return ensureVisible(tree, TreeItemHandle(lParam)) ? 1 : 0;
    case TVM_GETVISIBLECOUNT:
        return geometry(tree).visibleCount;
    case TVM_GETCOUNT:
        return int64_t(m_items.count());
    // The whole TreeViewHitTest, point included, is overwritten with hitTest's answer. The answer
    // is the item under the point, or 0 when there is none.
    case TVM_HITTEST: {
        auto* hit = reinterpret_cast<TreeViewHitTest*>(lParam);
        if (!hit)
            return 0;
        *hit = hitTest(tree, hit->point);
        return int64_t(hit->item);
    }
    case WM_LBUTTONDOWN:
        penDown(tree, parameterPoint(lParam));
        return 0;
    case WM_MOUSEMOVE:
        // Moves reach the tap-and-hold tracker only between pen down and pen up, so moves with the
        // pen lifted cannot start or cancel a hold.
        if (m_penDown)
            m_hold.move(tree, parameterPoint(lParam));
        return 0;
    case WM_LBUTTONUP:
        penUp(tree, parameterPoint(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        doubleTap(tree, parameterPoint(lParam));
        return 0;
    case WM_TIMER:
        // Only this control's tap-and-hold timer counts, and only when the recogniser reports a
        // hold. Other timer ids are swallowed here rather than passed to the default procedure.
        if (uintptr_t(wParam) == TapAndHold::kTimerId && m_hold.recognise(tree))
            offerContextMenu(tree);
        return 0;
    case WM_KEYDOWN:
        keyDown(tree, uint32_t(wParam));
        return 0;
    case WM_CHAR: {
        CharNotification typed;
        typed.character = uint32_t(wParam);
        notifyParent(tree, NM_CHAR, typed);
        return 0;
    }
    case WM_GETDLGCODE:
        // Asking for arrows and characters keeps a dialog from using those keys to move between
        // controls. They reach keyDown and the NM_CHAR notice instead.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
        // A new height can change how many rows fit. The first row is derived again through
        // firstRow from the new geometry and the current rows.
        setFirstRow(tree, firstRow(geometry(tree), m_items.rows()));
        return 0;
    case WM_CONTROLREQUEST: {
        auto* request = reinterpret_cast<ControlRequest*>(lParam);
        // A null request answers 0, the same as a request the control could not carry out.
        return request && answer(tree, *request) ? 1 : 0;
    }
    default:
        return defaultWindowProcedure(tree, message, wParam, lParam);
    }
}

// Fields whose mask bit is clear keep TreeNode's defaults, so an insert with mask 0 makes an item
// with no text and lParam 0.
TreeItemHandle TreeView::insertItem(const TreeViewInsert* insert) {
    if (!insert)
        return 0;
    const TreeViewItem& given = insert->item;
    TreeNode node;
    if (given.mask & TVIF_TEXT)
        node.text = textOf(given.text);
    if (given.mask & TVIF_PARAM)
        node.lParam = given.lParam;
    if (given.mask & TVIF_CHILDREN)
        node.childrenAnnounced = given.children > 0;
    // The store names the top level 0, so TVI_ROOT is mapped to it; a parent of 0 passes through
    // unchanged.
    TreeItemHandle parent = insert->parent == TVI_ROOT ? 0 : insert->parent;
    TreeItemHandle item = m_items.insert(parent, insert->insertAfter, std::move(node));
    // The store answers 0 when it cannot insert, and then the window is not marked changed.
    if (item)
        noteWindowChanged();
    return item;
}

TreeItemHandle TreeView::nextItem(WindowHandle tree, uint32_t relation, TreeItemHandle item) const {
    auto rows = m_items.rows();
    switch (relation) {
    case TVGN_ROOT:
        return rows.empty() ? 0 : rows.front();
    case TVGN_CHILD: {
        // Both 0 and TVI_ROOT mean the top level, so either gives the first top-level item.
        const auto& children = m_items.children(item == TVI_ROOT ? 0 : item);
        return children.empty() ? 0 : children.front();
    }
    case TVGN_NEXT:
        return m_items.nextSibling(item);
    case TVGN_PREVIOUS:
        return m_items.previousSibling(item);
    case TVGN_PARENT: {
        const TreeNode* node = m_items.find(item);
        return node ? node->parent : 0;
    }
    case TVGN_FIRSTVISIBLE:
        return rows.empty() ? 0 : rows[size_t(firstRow(geometry(tree), rows))];
    case TVGN_LASTVISIBLE:
        // This is the last of all rows reachable by scrolling, not the last row currently on
        // screen.
        return rows.empty() ? 0 : rows.back();
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        int row = itemRow(rows, item);
        if (row < 0)
            return 0;
        // For example, an item at row 0 asked for TVGN_PREVIOUSVISIBLE gives -1, which fails the
        // bounds test and answers 0.
        row += relation == TVGN_NEXTVISIBLE ? 1 : -1;
        return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)] : 0;
    }
    case TVGN_CARET:
        return m_selected;
    default:
        return 0;
    }
}

bool TreeView::selectItem(WindowHandle tree, uint32_t how, TreeItemHandle item) {
    if (how == TVGN_CARET)
        return select(tree, item, TVC_UNKNOWN);
    // Parents are opened before the row is looked up, because an item under a closed parent has no
    // row.
    if (how != TVGN_FIRSTVISIBLE || !m_items.contains(item) || !openParents(tree, item))
        return false;
    int row = itemRow(m_items.rows(), item);
    if (row < 0)
        return false;
    setFirstRow(tree, row);
    return true;
}

int64_t TreeView::getItem(TreeViewItem* item) const {
    if (!item || !m_items.contains(item->item))
        return 0;
    // itemInfo supplies state, lParam and children. The text is copied straight from the node,
    // since itemInfo carries no text.
    TreeViewItem info = itemInfo(item->item);
    if (item->mask & TVIF_TEXT)
        copyToBuffer(m_items.find(item->item)->text, item->text, item->textMax);
    // State is cut down to stateMask. With stateMask TVIS_EXPANDED, an open and selected item
    // reads back TVIS_EXPANDED alone.
    if (item->mask & TVIF_STATE)
        item->state = info.state & item->stateMask;
    if (item->mask & TVIF_PARAM)
        item->lParam = info.lParam;
    if (item->mask & TVIF_CHILDREN)
        item->children = info.children;
    return 1;
}

int64_t TreeView::setItem(const TreeViewItem* item) {
    // A null pointer or an unknown handle answers 0 and changes nothing.
    TreeNode* node = item ? m_items.find(item->item) : nullptr;
    if (!node)
        return 0;
    if (item->mask & TVIF_TEXT)
        node->text = textOf(item->text);
    if (item->mask & TVIF_PARAM)
        node->lParam = item->lParam;
    if (item->mask & TVIF_CHILDREN)
        node->childrenAnnounced = item->children > 0;
    if (item->mask & TVIF_STATE) {
        if (item->stateMask & TVIS_EXPANDED)
            node->expanded = (item->state & TVIS_EXPANDED) && m_items.hasChildren(item->item);
        if (item->stateMask & TVIS_EXPANDEDONCE)
            node->expandedOnce = (item->state & TVIS_EXPANDEDONCE) != 0;
    }
    // The window is marked changed on every success, even when the mask named nothing.
    noteWindowChanged();
    return 1;
}

namespace {

// The class is registered during static initialisation; g_registered only keeps the result.
bool g_registered = registerWindowClass(objectWindowClass<TreeView>(kTreeViewClass));

} // namespace

} // namespace platform
