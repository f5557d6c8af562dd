// The typed face of the tree view's messages (see TreeView.h): each call
// is one message, so that a view's code reads as what it does.

#include "platform/controls/TreeView.h"

#include <algorithm>

namespace platform {

TreeItemHandle insertTreeItem(WindowHandle tree, TreeItemHandle parent, std::u16string_view text,
                              int64_t lParam, bool hasChildren, TreeItemHandle after) {
    // TreeViewItem::text is a non-const pointer, so the view is copied into a zero-terminated
    // string. The copy stays alive until sendMessage returns.
    std::u16string copy(text);
    TreeViewInsert insert;
    insert.parent = parent;
    insert.insertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.text = copy.data();
    insert.item.lParam = lParam;
    insert.item.children = hasChildren ? 1 : 0;
    return TreeItemHandle(
        sendMessage(tree, TVM_INSERTITEMW, 0, reinterpret_cast<int64_t>(&insert)));
}

bool deleteTreeItem(WindowHandle tree, TreeItemHandle item) {
    return sendMessage(tree, TVM_DELETEITEM, 0, int64_t(item)) != 0;
}

bool deleteAllTreeItems(WindowHandle tree) {
    // TVI_ROOT makes TVM_DELETEITEM remove every item.
    return deleteTreeItem(tree, TVI_ROOT);
}

bool expandTreeItem(WindowHandle tree, TreeItemHandle item, uint32_t how) {
    return sendMessage(tree, TVM_EXPAND, how, int64_t(item)) != 0;
}

bool isTreeItemExpanded(WindowHandle tree, TreeItemHandle item) {
    TreeViewItem info;
    info.mask = TVIF_STATE;
    info.item = item;
    info.stateMask = TVIS_EXPANDED;
    // False both for a handle the control does not hold and for an item that is closed.
    return sendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<int64_t>(&info)) != 0 &&
           (info.state & TVIS_EXPANDED);
}

bool selectTreeItem(WindowHandle tree, TreeItemHandle item) {
    return sendMessage(tree, TVM_SELECTITEM, TVGN_CARET, int64_t(item)) != 0;
}

TreeItemHandle selectedTreeItem(WindowHandle tree) {
    // TVGN_CARET ignores the item passed, so 0 is given.
    return relatedTreeItem(tree, 0, TVGN_CARET);
}

TreeItemHandle relatedTreeItem(WindowHandle tree, TreeItemHandle item, uint32_t relation) {
    return TreeItemHandle(sendMessage(tree, TVM_GETNEXTITEM, relation, int64_t(item)));
}

std::u16string treeItemText(WindowHandle tree, TreeItemHandle item) {
    // Grows the buffer until the text fits with room to spare.
    for (int units = 256;; units *= 4) {
        // Sizes run 256, 1024, 4096 and so on up to 16777216 (1 << 24), where the text is returned
        // as far as it fit.
        std::u16string buffer(size_t(units), u'\0');
        TreeViewItem info;
        info.mask = TVIF_TEXT;
        info.item = item;
        info.text = buffer.data();
        info.textMax = units;
        // An unknown item gives an empty string, the same answer as an item with empty text.
        if (!sendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<int64_t>(&info)))
            return {};
        size_t length = std::char_traits<char16_t>::length(buffer.data());
        // A length of units - 1 means the text filled the buffer and may have been cut, so a
        // larger one is tried. With 256 units, a length of 254 is kept and 255 retries with 1024.
        if (length < size_t(units) - 1 || units >= (1 << 24)) {
            buffer.resize(length);
            return buffer;
        }
    }
}

bool setTreeItemText(WindowHandle tree, TreeItemHandle item, std::u16string_view text) {
    std::u16string copy(text);
    TreeViewItem info;
    info.mask = TVIF_TEXT;
    info.item = item;
    info.text = copy.data();
    return sendMessage(tree, TVM_SETITEMW, 0, reinterpret_cast<int64_t>(&info)) != 0;
}

std::optional<int64_t> treeItemParam(WindowHandle tree, TreeItemHandle item) {
    TreeViewItem info;
    info.mask = TVIF_PARAM;
    info.item = item;
    if (!sendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<int64_t>(&info)))
        return std::nullopt;
    return info.lParam;
}

bool ensureTreeItemVisible(WindowHandle tree, TreeItemHandle item) {
    return sendMessage(tree, TVM_ENSUREVISIBLE, 0, int64_t(item)) != 0;
}

bool setFirstVisibleTreeItem(WindowHandle tree, TreeItemHandle item) {
    // TVM_SELECTITEM with TVGN_FIRSTVISIBLE scrolls only; it does not change the selection.
    return sendMessage(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, int64_t(item)) != 0;
}

TreeItemHandle firstVisibleTreeItem(WindowHandle tree) {
    return relatedTreeItem(tree, 0, TVGN_FIRSTVISIBLE);
}

int treeVisibleCount(WindowHandle tree) {
    return int(sendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0));
}

int treeItemCount(WindowHandle tree) {
    return int(sendMessage(tree, TVM_GETCOUNT, 0, 0));
}

} // namespace platform
