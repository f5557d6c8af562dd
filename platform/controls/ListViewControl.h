// The list view control's object (see ListView.h for what it does): its
// state and the work it divides between its files. Only the control's own
// files include this.
//
//   ListView.cpp          messages, and the rows they insert, change and read
//   ListViewGeometry.cpp  where rows and their parts are; scrolling
//   ListViewStates.cpp    selection, focus and checks, with their notifications
//   ListViewInput.cpp     what the pen and the keys do
//   ListViewScreen.cpp    the description and the screen's requests
//
// Every notification hands control to the parent, which may change the
// rows (a view refills the list when the person moves past its ends) or
// destroy the control; after each one the control reads its rows afresh and
// stops when its window is gone.
#pragma once

#include "platform/ControlRequest.h"
#include "platform/WindowObject.h"
#include "platform/controls/ListView.h"
#include "platform/controls/ListViewRows.h"
#include "platform/controls/TapAndHold.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace platform {

// Where things are in the control, from its size, styles and image lists.
struct ListGeometry {
    int width = 0;
    int rowHeight = 0;
    int headerHeight = 0;
    int perPage = 1;
    int stateWidth = 0;
    int imageWidth = 0;
};

class ListView : public WindowObject {
public:
    int64_t handleMessage(WindowHandle list, uint32_t message, int64_t wParam,
                          int64_t lParam) override;
    void describe(WindowHandle list, nlohmann::json& node) const override;

private:
    // Geometry.
    ListGeometry geometry(WindowHandle list) const;
    int top(const ListGeometry&) const;
    void setTop(WindowHandle list, int top);
    bool ensureVisible(WindowHandle list, int row);
    int firstColumnWidth(const ListGeometry&) const;
    Rect rowPart(const ListGeometry&, int row, int part) const;
    ListViewHitTest hitTest(WindowHandle list, Point) const;

    // States: every change goes through LVN_ITEMCHANGING and LVN_ITEMCHANGED.
    bool changeState(WindowHandle list, int row, uint32_t state, uint32_t mask);
    bool setState(WindowHandle list, int row, uint32_t state, uint32_t mask);
    bool setEveryState(WindowHandle list, uint32_t state, uint32_t mask);
    bool choose(WindowHandle list, int row);
    bool toggleCheck(WindowHandle list, int row);
    bool hasCheckBoxes() const { return (m_extended & LVS_EX_CHECKBOXES) != 0; }
    bool isChecked(int row) const;

    // Messages.
    int64_t insertColumn(WindowHandle list, int index, const ListViewColumn*);
    int64_t insertItem(WindowHandle list, const ListViewItem*);
    int64_t setItem(WindowHandle list, const ListViewItem*);
    int64_t getItem(ListViewItem*) const;
    int64_t getItemText(int row, ListViewItem*) const;
    bool deleteItem(WindowHandle list, int row);
    ImageListHandle setImageList(WindowHandle list, uint32_t which, ImageListHandle);
    uint32_t setExtendedStyle(uint32_t mask, uint32_t style);

    // Input.
    void penDown(WindowHandle list, Point);
    void penUp(WindowHandle list, Point);
    void offerContextMenu(WindowHandle list);
    void doubleTap(WindowHandle list, Point);
    void keyDown(WindowHandle list, uint32_t key);
    std::optional<int> keyTarget(WindowHandle list, uint32_t key, int current) const;
    int64_t notifyRow(WindowHandle list, int32_t code, int row, int subItem, Point where);

    // Requests of the screen.
    bool answer(WindowHandle list, ControlRequest&);
    int requestedRow(const nlohmann::json& arguments) const;
    void tapText(WindowHandle list, int row);

    ListViewRows m_rows;
    int m_top = 0;
    uint32_t m_extended = 0;
    ImageListHandle m_smallImages = 0;
    ImageListHandle m_stateImages = 0;
    TapAndHold m_hold;
    bool m_penDown = false;
    ListViewHitTest m_pressed; // where the pen went down
};

} // namespace platform
