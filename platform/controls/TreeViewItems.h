// The items a tree view holds, as plain data: each item's text, parameter,
// parent and ordered children, whether it is open, and whether it shows a
// button before its children exist (a level filled when first opened).
// Items are named by handles counted from 1 and never reused; 0 stands
// for the invisible root above the top-level items. Notifications,
// selection, scrolling and input are the control's (TreeView.cpp).
//
// The rows of a tree are the items a person can scroll to: the top-level
// items and the children of every open item whose ancestors are all open,
// depth first.
#pragma once

#include "platform/controls/TreeView.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

struct TreeNode {
    TreeItemHandle parent = 0; // 0 for a top-level item
    std::vector<TreeItemHandle> children;
    std::u16string text;
    int64_t lParam = 0;
    bool childrenAnnounced = false; // a button before any child is inserted
    bool expanded = false;
    bool expandedOnce = false;
};

class TreeViewItems {
public:
    // Under parent (0 for the top level) after `after`: TVI_FIRST, TVI_LAST
    // or a child of parent. The new item, or 0 when parent or after is not
    // there.
    TreeItemHandle insert(TreeItemHandle parent, TreeItemHandle after, TreeNode);
    // Removes the item with everything under it.
    bool remove(TreeItemHandle);
    void clear();

    bool contains(TreeItemHandle item) const { return m_nodes.count(item) != 0; }
    const TreeNode* find(TreeItemHandle) const;
    TreeNode* find(TreeItemHandle);
    size_t count() const { return m_nodes.size(); }

    // The children of an item, or of the root for 0 (empty for an item not
    // held).
    const std::vector<TreeItemHandle>& children(TreeItemHandle parent) const;
    TreeItemHandle nextSibling(TreeItemHandle) const;
    TreeItemHandle previousSibling(TreeItemHandle) const;
    bool hasChildren(TreeItemHandle) const;
    int depth(TreeItemHandle) const;
    // Whether item is inside ancestor's subtree (or is ancestor).
    bool isInside(TreeItemHandle item, TreeItemHandle ancestor) const;
    // The item itself when it is a row, else its outermost closed ancestor.
    TreeItemHandle shownAs(TreeItemHandle) const;

    std::vector<TreeItemHandle> rows() const;
    // The first item with the text, depth first over the whole tree; 0 for
    // none.
    TreeItemHandle findText(std::u16string_view) const;

private:
    std::vector<TreeItemHandle>* siblings(TreeItemHandle parent);

    std::unordered_map<TreeItemHandle, TreeNode> m_nodes;
    std::vector<TreeItemHandle> m_topLevel;
    TreeItemHandle m_lastHandle = 0;
};

} // namespace platform
