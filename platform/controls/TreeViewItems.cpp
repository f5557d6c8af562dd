// The items of a tree view (see TreeViewItems.h).

#include "platform/controls/TreeViewItems.h"

#include <algorithm>

namespace platform {

namespace {

// A static empty list, so children() can return a reference for an unknown item that outlives the
// call.
const std::vector<TreeItemHandle> kNoItems;

} // namespace

// Null for an unknown parent; insert turns that into 0.
std::vector<TreeItemHandle>* TreeViewItems::siblings(TreeItemHandle parent) {
    if (parent == 0)
        return &m_topLevel;
    TreeNode* node = find(parent);
    return node ? &node->children : nullptr;
}

TreeItemHandle TreeViewItems::insert(TreeItemHandle parent, TreeItemHandle after, TreeNode node) {
    std::vector<TreeItemHandle>* places = siblings(parent);
    if (!places)
        return 0;
    auto place = places->end();
    if (after == TVI_FIRST) {
        place = places->begin();
    } else if (after != TVI_LAST) {
        auto found = std::find(places->begin(), places->end(), after);
        // Returning before the handle is counted means a failed insert uses up no handle.
        if (found == places->end())
            return 0;
        place = found + 1;
    }
    // Handles start at 1 and keep counting across clear(), which does not reset m_lastHandle, so a
    // handle is never given out twice.
    TreeItemHandle item = ++m_lastHandle;
    places->insert(place, item);
    // The caller's parent, children and open state are overwritten, so every new item starts
    // closed and childless. Its text, lParam and childrenAnnounced are kept.
    node.parent = parent;
    node.children.clear();
    node.expanded = node.expandedOnce = false;
    m_nodes.emplace(item, std::move(node));
    return item;
}

// Unlinks the item from its siblings, then erases it and everything under it with an explicit
// stack. For A with children B and C, where B has D, the stack goes [A], [B,C], [B], [D], empty.
// Pointers from find() to the erased nodes become invalid.
bool TreeViewItems::remove(TreeItemHandle item) {
    const TreeNode* node = find(item);
    if (!node)
        return false;
    std::vector<TreeItemHandle>* places = siblings(node->parent);
    places->erase(std::find(places->begin(), places->end(), item));
    std::vector<TreeItemHandle> gone{item};
    while (!gone.empty()) {
        TreeItemHandle next = gone.back();
        gone.pop_back();
        auto found = m_nodes.find(next);
        gone.insert(gone.end(), found->second.children.begin(), found->second.children.end());
        m_nodes.erase(found);
    }
    return true;
}

void TreeViewItems::clear() {
    m_nodes.clear();
    m_topLevel.clear();
}

// Null when the item is not held. Because m_nodes is an unordered_map, the pointer stays valid
// through later inserts and is invalidated only when that item is erased.
const TreeNode* TreeViewItems::find(TreeItemHandle item) const {
    auto found = m_nodes.find(item);
    return found == m_nodes.end() ? nullptr : &found->second;
}

TreeNode* TreeViewItems::find(TreeItemHandle item) {
    auto found = m_nodes.find(item);
    return found == m_nodes.end() ? nullptr : &found->second;
}

const std::vector<TreeItemHandle>& TreeViewItems::children(TreeItemHandle parent) const {
    if (parent == 0)
        return m_topLevel;
    const TreeNode* node = find(parent);
    return node ? node->children : kNoItems;
}

TreeItemHandle TreeViewItems::nextSibling(TreeItemHandle item) const {
    const TreeNode* node = find(item);
    if (!node)
        return 0;
    const auto& places = children(node->parent);
    auto found = std::find(places.begin(), places.end(), item);
    // 0 both for the last child and, through the check above, for an unknown item.
    return found + 1 == places.end() ? 0 : *(found + 1);
}

TreeItemHandle TreeViewItems::previousSibling(TreeItemHandle item) const {
    const TreeNode* node = find(item);
    if (!node)
        return 0;
    const auto& places = children(node->parent);
    auto found = std::find(places.begin(), places.end(), item);
    return found == places.begin() ? 0 : *(found - 1);
}

bool TreeViewItems::hasChildren(TreeItemHandle item) const {
    const TreeNode* node = find(item);
    // True for an item that only announced children, so its button can show before its level is
    // filled.
    return node && (!node->children.empty() || node->childrenAnnounced);
}

// Counts the ancestors: a top-level item has depth 0 and its child has depth 1.
int TreeViewItems::depth(TreeItemHandle item) const {
    int depth = 0;
    for (const TreeNode* node = find(item); node && node->parent; node = find(node->parent))
        ++depth;
    return depth;
}

bool TreeViewItems::isInside(TreeItemHandle item, TreeItemHandle ancestor) const {
    // The walk ends at 0 before comparing, so an ancestor of 0 never matches, and an unknown item
    // matches only itself.
    for (; item; item = find(item) ? find(item)->parent : 0)
        if (item == ancestor)
            return true;
    return false;
}

TreeItemHandle TreeViewItems::shownAs(TreeItemHandle item) const {
    TreeItemHandle shown = item;
    // The walk goes upward and keeps overwriting shown, so the last closed ancestor it meets, the
    // outermost, wins. For closed A > open B > C, shownAs(C) is A. An unknown item gives 0.
    for (const TreeNode* node = find(item); node && node->parent; node = find(node->parent))
        if (!find(node->parent)->expanded)
            shown = node->parent;
    return contains(item) ? shown : 0;
}

std::vector<TreeItemHandle> TreeViewItems::rows() const {
    std::vector<TreeItemHandle> rows;
    // Children are pushed in reverse so the first child pops first, which gives depth-first
    // pre-order. Closed items add only themselves.
    std::vector<TreeItemHandle> pending(m_topLevel.rbegin(), m_topLevel.rend());
    while (!pending.empty()) {
        TreeItemHandle item = pending.back();
        pending.pop_back();
        rows.push_back(item);
        const TreeNode& node = *find(item);
        if (node.expanded)
            pending.insert(pending.end(), node.children.rbegin(), node.children.rend());
    }
    return rows;
}

// Uses the same order as rows(), but also goes into closed items. It compares the UTF-16 text
// exactly.
TreeItemHandle TreeViewItems::findText(std::u16string_view text) const {
    std::vector<TreeItemHandle> pending(m_topLevel.rbegin(), m_topLevel.rend());
    while (!pending.empty()) {
        TreeItemHandle item = pending.back();
        pending.pop_back();
        const TreeNode& node = *find(item);
        if (node.text == text)
            return item;
        pending.insert(pending.end(), node.children.rbegin(), node.children.rend());
    }
    return 0;
}

} // namespace platform
