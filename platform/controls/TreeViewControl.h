// The tree view control's object (see TreeView.h for what it does): its
// state and the work it divides between its files. Only the control's own
// files include this.
//
//   TreeView.cpp          messages, and the items they insert, change and read
//   TreeViewScrolling.cpp where rows and their parts are; the first row shown
//   TreeViewChanges.cpp   selection, opening, closing and deleting, with
//                         their notifications
//   TreeViewInput.cpp     what the pen and the keys do
//   TreeViewScreen.cpp    the description and the screen's requests
//
// Every notification hands control to the parent, which may insert or
// delete items (it fills a level while it opens) or destroy the control;
// after each one the control looks its items up again and stops when its
// window is gone.
#pragma once

#include "platform/ControlRequest.h"
#include "platform/WindowObject.h"
#include "platform/controls/TapAndHold.h"
#include "platform/controls/TreeView.h"
#include "platform/controls/TreeViewItems.h"

#include <nlohmann/json_fwd.hpp>

#include <algorithm>
#include <vector>

namespace platform {

// Who opens or closes an item: the parent hears of every opening and
// closing by the person, and of the program's only the first time.
enum class ExpandedBy { Program, Person };

// The place of an item among the rows shown; -1 when it is not shown.
inline int itemRow(const std::vector<TreeItemHandle>& rows, TreeItemHandle item) {
    auto found = std::find(rows.begin(), rows.end(), item);
    return found == rows.end() ? -1 : int(found - rows.begin());
}

struct TreeGeometry {
    int rowHeight = 0;
    int visibleCount = 1;
    int indent = 0;
    int rootLevel = 0; // 1 when the top level has buttons and lines too
};

class TreeView : public WindowObject {
public:
    int64_t handleMessage(WindowHandle tree, uint32_t message, int64_t wParam,
                          int64_t lParam) override;
    void describe(WindowHandle tree, nlohmann::json& node) const override;

private:
    // Geometry and scrolling.
    TreeGeometry geometry(WindowHandle tree) const;
    int firstRow(const TreeGeometry&, const std::vector<TreeItemHandle>& rows) const;
    void setFirstRow(WindowHandle tree, int row);
    bool ensureVisible(WindowHandle tree, TreeItemHandle item);
    Rect labelRect(WindowHandle tree, TreeItemHandle item) const;
    TreeViewHitTest hitTest(WindowHandle tree, Point) const;

    // Changes, with their notifications.
    TreeViewItem itemInfo(TreeItemHandle) const;
    bool select(WindowHandle tree, TreeItemHandle item, uint32_t action);
    bool expand(WindowHandle tree, TreeItemHandle item, uint32_t how, ExpandedBy);
    bool openParents(WindowHandle tree, TreeItemHandle item);
    bool deleteItem(WindowHandle tree, TreeItemHandle item);

    // Messages.
    TreeItemHandle insertItem(const TreeViewInsert*);
    TreeItemHandle nextItem(WindowHandle tree, uint32_t relation, TreeItemHandle item) const;
    bool selectItem(WindowHandle tree, uint32_t how, TreeItemHandle item);
    int64_t getItem(TreeViewItem*) const;
    int64_t setItem(const TreeViewItem*);

    // Input.
    void penDown(WindowHandle tree, Point);
    void penUp(WindowHandle tree, Point);
    void offerContextMenu(WindowHandle tree);
    void doubleTap(WindowHandle tree, Point);
    void tap(WindowHandle tree, TreeItemHandle item, Point);
    void keyDown(WindowHandle tree, uint32_t key);
    int64_t notifyItem(WindowHandle tree, int32_t code, TreeItemHandle item, Point where);

    // Requests of the screen.
    bool answer(WindowHandle tree, ControlRequest&);
    TreeItemHandle requestedItem(const nlohmann::json& arguments) const;
    nlohmann::json describeItems(TreeItemHandle parent) const;

    TreeViewItems m_items;
    TreeItemHandle m_selected = 0;
    TreeItemHandle m_firstVisible = 0; // the first row shown; 0 for the first row
    TapAndHold m_hold;
    bool m_penDown = false;
    TreeItemHandle m_pressed = 0; // the item whose text the pen went down on
};

} // namespace platform
