// The tree view control (class "SysTreeView32"): items with children under
// an invisible root, each shown on a row of its own when every item above
// it is expanded, one item selected. The contents of a title is such a
// tree; its levels can be filled when they are first opened.
//
// Styles: TVS_HASBUTTONS (a button before an item with children opens and
// closes it), TVS_HASLINES, TVS_LINESATROOT (the top-level items get lines
// and buttons too, and every level moves one indent to the right),
// TVS_SHOWSELALWAYS.
//
// Items are named by TreeItemHandle numbers of the control, never reused
// while it lives; 0 is no item. A handle the control does not hold makes a
// message answer failure (0) and change nothing.
//
// Messages:
//   TVM_INSERTITEMW  lParam TreeViewInsert* (parent: TVI_ROOT or 0 for the
//                    top level; insertAfter: TVI_FIRST, TVI_LAST or a child
//                    of parent); the new item.
//   TVM_DELETEITEM   lParam item (TVI_ROOT: every item), with its subtree.
//   TVM_EXPAND       wParam TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE, lParam
//                    item. As on the handheld, the program's expanding sends
//                    TVN_ITEMEXPANDING and TVN_ITEMEXPANDED only the first
//                    time an item opens (until then TVIS_EXPANDEDONCE is
//                    clear); the person's always does.
//   TVM_SELECTITEM   wParam TVGN_CARET (lParam the item, or 0 for none; its
//                    parents open and it is scrolled into view) or
//                    TVGN_FIRSTVISIBLE (scrolls so that the item is the first
//                    row shown, as far as the rows below allow).
//   TVM_GETNEXTITEM  wParam TVGN_ROOT, TVGN_NEXT, TVGN_PREVIOUS,
//                    TVGN_PARENT, TVGN_CHILD (lParam 0 or TVI_ROOT: the first
//                    top-level item), TVGN_FIRSTVISIBLE, TVGN_NEXTVISIBLE,
//                    TVGN_PREVIOUSVISIBLE, TVGN_LASTVISIBLE or TVGN_CARET;
//                    the item or 0.
//   TVM_GETITEMW / TVM_SETITEMW  lParam TreeViewItem*: text (got with the
//                    buffer rule: at most textMax - 1 units and a zero),
//                    state (TVIS_SELECTED, TVIS_EXPANDED, TVIS_EXPANDEDONCE;
//                    setting TVIS_EXPANDED opens or closes without
//                    notifications, selection only changes by
//                    TVM_SELECTITEM), lParam, children (1: the item shows a
//                    button before it has children, for a level filled on
//                    TVN_ITEMEXPANDING).
//   TVM_ENSUREVISIBLE lParam item: opens its parents and scrolls it into
//                    view.
//   TVM_GETVISIBLECOUNT (whole rows that fit, at least 1; rowHeight() of
//                    RowMetrics.h), TVM_GETCOUNT (every item).
//   TVM_HITTEST      lParam TreeViewHitTest*; the item or 0.
//
// Notifications (WM_NOTIFY to the parent, TreeViewNotification unless
// said):
//   TVN_KEYDOWN (TreeViewKeyDown) for every key pressed while the control
//     has the focus, before its own handling: Up and Down move the selection
//     through the rows shown, Home and End to the first and last, Page Up
//     and Page Down by a page less a row, Left closes an open item or goes
//     to the parent, Right opens a closed item or goes to its first child,
//     Enter sends NM_RETURN. The selection is scrolled into view.
//   NM_CHAR (CharNotification) for every character typed while the control
//     has the focus; the control itself does nothing with it.
//   TVN_SELCHANGING (a parent answering TRUE keeps the old selection) and
//     TVN_SELCHANGED: itemOld and itemNew (handle, state, lParam), action
//     TVC_BYMOUSE (a tap, or the screen's "select" with activate),
//     TVC_BYKEYBOARD (keys) or TVC_UNKNOWN (the program, or the selection
//     moving off an item that was deleted or closed away; a deleted
//     selection sends TVN_SELCHANGED only).
//   TVN_ITEMEXPANDING (action TVE_EXPAND or TVE_COLLAPSE, itemNew the item;
//     TRUE refuses) and TVN_ITEMEXPANDED. During TVN_ITEMEXPANDING the
//     parent may insert the item's children; an item that has none after it
//     loses its button instead of opening.
//   NM_CLICK (itemNew the item tapped or 0, drag the point) when the pen is
//     lifted after a tap on an item that was not a hold; unless the parent
//     answers TRUE, the item is then selected (TVC_BYMOUSE). A tap on a
//     button opens or closes the item at once and selects nothing.
//   NM_DBLCLK on a double tap; unless the parent answers TRUE the item
//     opens or closes.
//   NM_RETURN on Enter.
//   GN_CONTEXTMENU (TapAndHold.h; itemSpec = the item held, or 0) when the
//     pen is held on the control, as the handheld's shell recognises the
//     gesture. The selection stays where it was; the menu acts on itemSpec.
//
// Described ("zento tree" and the screen):
//   "items": [{"text", "expanded", "selected", "hasChildren", "items": [...]}]
//     the whole tree, nested; "count"; "rowCount" (how many items are shown when
//     scrolled through: the items of "items" met depth first, entering
//     only expanded ones); "firstVisible" (the index of the first row shown
//     among those); "visibleCount"; "rowHeight"; "indent" (pixels per
//     level); "buttons", "lines", "linesAtRoot", "showSelectionAlways".
//     Row r is drawn at y = (r - firstVisible) * rowHeight; an item at depth
//     d (0 for the top level) starts its text at (d + 1) * indent with
//     TVS_LINESATROOT and buttons or lines, else at d * indent; its button
//     is the indent before the text.
//
// Control requests (ControlRequest.h; result 1 when done, 0 when not):
//   "select" {"text": t} (the first item with that text, depth first,
//     closed levels included) or {"row": n} (the n-th row shown, as in
//     "rowCount"), "activate": bool. Without activate: as TVM_SELECTITEM; with
//     it: as a tap on the item (focus, NM_CLICK, selection by the person).
//   "expand" {"text": t} or {"row": n}, "expanded": bool: as a tap on the
//     item's button when it is not in that state yet; result 1 when it is
//     in it after.
//   "scroll" {"firstVisible": n}: the first row shown (bounded).
#pragma once

#include "platform/Window.h"
#include "platform/controls/Notify.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char16_t kTreeViewClass[] = u"SysTreeView32";

using TreeItemHandle = uint64_t;

// The handheld's TVITEM (mask: TVIF_TEXT, TVIF_STATE, TVIF_PARAM,
// TVIF_CHILDREN; TVIF_HANDLE is implied). To set text, text points to a
// zero-terminated string; to get it, to a buffer of textMax units.
struct TreeViewItem {
    uint32_t mask = 0;
    TreeItemHandle item = 0;
    uint32_t state = 0;
    uint32_t stateMask = 0;
    char16_t* text = nullptr;
    int textMax = 0;
    int children = 0;
    int64_t lParam = 0;
};

// The handheld's TVINSERTSTRUCT.
struct TreeViewInsert {
    TreeItemHandle parent = TVI_ROOT;
    TreeItemHandle insertAfter = TVI_LAST;
    TreeViewItem item;
};

// The handheld's NMTREEVIEW.
struct TreeViewNotification {
    NotifyHeader header;
    uint32_t action = 0;
    TreeViewItem itemOld;
    TreeViewItem itemNew;
    Point drag; // client pixels of the pen, for taps
};

// The handheld's NMTVKEYDOWN.
struct TreeViewKeyDown {
    NotifyHeader header;
    uint32_t key = 0;
    uint32_t flags = 0;
};

// The handheld's TVHITTESTINFO: point in; flags (TVHT_*) and item out.
struct TreeViewHitTest {
    Point point;
    uint32_t flags = 0;
    TreeItemHandle item = 0;
};

// The typed face of the messages above, for view code.
TreeItemHandle insertTreeItem(WindowHandle tree, TreeItemHandle parent, std::u16string_view text,
                              int64_t lParam = 0, bool hasChildren = false,
                              TreeItemHandle after = TVI_LAST);
bool deleteTreeItem(WindowHandle tree, TreeItemHandle item);
bool deleteAllTreeItems(WindowHandle tree);
bool expandTreeItem(WindowHandle tree, TreeItemHandle item, uint32_t how = TVE_EXPAND);
bool isTreeItemExpanded(WindowHandle tree, TreeItemHandle item);
bool selectTreeItem(WindowHandle tree, TreeItemHandle item);
TreeItemHandle selectedTreeItem(WindowHandle tree);
// The item in a relation (TVGN_*) to item; 0 for none.
TreeItemHandle relatedTreeItem(WindowHandle tree, TreeItemHandle item, uint32_t relation);
std::u16string treeItemText(WindowHandle tree, TreeItemHandle item);
bool setTreeItemText(WindowHandle tree, TreeItemHandle item, std::u16string_view text);
std::optional<int64_t> treeItemParam(WindowHandle tree, TreeItemHandle item);
bool ensureTreeItemVisible(WindowHandle tree, TreeItemHandle item);
bool setFirstVisibleTreeItem(WindowHandle tree, TreeItemHandle item);
TreeItemHandle firstVisibleTreeItem(WindowHandle tree);
int treeVisibleCount(WindowHandle tree);
int treeItemCount(WindowHandle tree);

} // namespace platform
