// The list view control (class "SysListView32") in the handheld's report
// style: rows of texts under columns, one row selected at a time, an
// optional picture before each row's text and an optional check box before
// that. It holds only the rows it is given; views that show a long list
// (an index of thousands of entries) give it one screenful and refill it as
// the person moves (see the keys below).
//
// Styles: LVS_REPORT, LVS_SINGLESEL, LVS_SHOWSELALWAYS, LVS_NOCOLUMNHEADER,
// LVS_SHAREIMAGELISTS (without it the control destroys its image lists when
// it is destroyed, as on the handheld). Extended styles
// (LVM_SETEXTENDEDLISTVIEWSTYLE, wParam the bits to change or 0 for all,
// lParam the new bits; answers the old ones): LVS_EX_CHECKBOXES (a check box
// before every row: state image 1 unchecked, 2 checked; rows without a state
// image get 1) and LVS_EX_FULLROWSELECT (a tap anywhere on a row takes it,
// not only on its first column).
//
// Messages (a row, column or image list that the control does not hold
// answers failure, -1 or 0 and changes nothing):
//   LVM_INSERTCOLUMNW   wParam index (past the end: appended), lParam
//                       ListViewColumn*; the new index or -1.
//   LVM_DELETECOLUMN    wParam column; the column's texts go with it.
//   LVM_SETCOLUMNWIDTH / LVM_GETCOLUMNWIDTH   wParam column, lParam width
//                       (pixels, not negative).
//   LVM_INSERTITEMW     lParam ListViewItem* (item = the index; past the
//                       end: appended; subItem must be 0); the new index or
//                       -1.
//   LVM_SETITEMW / LVM_GETITEMW   lParam ListViewItem*: text (of subItem),
//                       image, lParam and state as the mask says. State
//                       changes go through LVN_ITEMCHANGING as below.
//   LVM_SETITEMTEXTW    wParam row, lParam ListViewItem* (subItem, text).
//   LVM_GETITEMTEXTW    wParam row, lParam ListViewItem* (subItem, text,
//                       textMax): copies at most textMax - 1 units and a
//                       zero; answers the units copied.
//   LVM_DELETEITEM      wParam row. LVM_DELETEALLITEMS.
//   LVM_GETITEMCOUNT.
//   LVM_SETITEMSTATE    wParam row (-1: every row), lParam ListViewItem*
//                       (state, stateMask); false when refused (by the
//                       parent, or focusing every row, or selecting every
//                       row with LVS_SINGLESEL).
//   LVM_GETITEMSTATE    wParam row, lParam mask; the row's state & mask.
//   LVM_GETNEXTITEM     wParam the row to start after (-1: from the
//                       first), lParam LVNI_ALL, LVNI_SELECTED or
//                       LVNI_FOCUSED (the row must have every state
//                       asked for); the row or -1.
//   LVM_ENSUREVISIBLE   wParam row: scrolls the fewest rows that show it.
//   LVM_SCROLL          lParam pixels down (negative: up), whole rows.
//   LVM_GETTOPINDEX, LVM_GETCOUNTPERPAGE (whole rows that fit below the
//                       header, at least 1; rowHeight() of RowMetrics.h).
//   LVM_GETITEMRECT     wParam row, lParam Rect* whose x says the part
//                       (LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL); the part in
//                       client pixels, also for rows scrolled out of view.
//   LVM_HITTEST         lParam ListViewHitTest*; the row or -1.
//   LVM_SETIMAGELIST    wParam LVSIL_SMALL or LVSIL_STATE, lParam an
//                       ImageListHandle (0: none); the previous one.
//   LVM_GETIMAGELIST, LVM_GETEXTENDEDLISTVIEWSTYLE.
//
// Row states: LVIS_SELECTED (one row at most with LVS_SINGLESEL),
// LVIS_FOCUSED (one row at most), and the state image in
// LVIS_STATEIMAGEMASK (bits 12-15; stateImageBits / stateImageOf).
//
// Notifications (WM_NOTIFY to the parent):
//   LVN_KEYDOWN (ListViewKeyDown) for every key pressed while the control
//     has the focus, before the control's own handling: Up and Down move the
//     selection inside the rows held (at the first or last row it stays),
//     Home and End to the first and last row, Page Up and Page Down by a
//     page, Space toggles the focused row's check box, Enter sends
//     LVN_ITEMACTIVATE. A parent that holds a window of a longer list moves
//     it on these keys; the control then moves in the rows as they are.
//   NM_CHAR (CharNotification) for every character typed while the control
//     has the focus; the control itself does nothing with it (a view that
//     jumps to the entry nearest a typed character does it here).
//   LVN_ITEMCHANGING (ListViewNotification: item, oldState, newState,
//     changed = LVIF_STATE) before any row's state changes, whoever changes
//     it; a parent answering TRUE refuses the change. LVN_ITEMCHANGED after.
//   NM_CLICK (ListViewNotification: item or -1, subItem, action = the
//     point) when the pen is lifted after a tap that was not a hold or a
//     tap on a check box. The tap selected and focused the row when it went
//     down; a tap below the rows left no row selected.
//   NM_DBLCLK and then LVN_ITEMACTIVATE (for a row) on a double tap.
//   GN_CONTEXTMENU (TapAndHold.h; itemSpec = the row or -1) when the pen is
//     held on the control.
// A tap on a row's check box toggles it (LVN_ITEMCHANGING, which may
// refuse, then LVN_ITEMCHANGED) and changes nothing else.
//
// Described ("zento tree" and the screen; rows in client pixels):
//   "columns": [{"text", "width", "format": "left"|"right"|"center"}],
//   "count", "top" (first row shown), "perPage", "rowHeight",
//   "headerHeight" (0 without a header), "header" (bool), "checkboxes",
//   "fullRowSelect", "showSelectionAlways", "stateWidth" (pixels of the
//   check box or state picture before a row, 0 for none), "imageWidth"
//   (pixels of the row's picture, 0 without a small image list), and
//   "rows": [{"text": [a text per column, at least one], "image" (index in
//   the small image list, -1 for none), "checked" (only with check boxes),
//   "stateImage" (only with a state image list and no check boxes),
//   "selected", "focused"}], every row held. Row r is drawn at
//   y = headerHeight + (r - top) * rowHeight.
//
// Control requests (ControlRequest.h; result 1 when done, 0 when not):
//   "select" {"row": n} or {"text": t} (the first row whose first text is
//     t), "activate": bool. Without activate the row is selected, focused
//     and scrolled into view as by LVM_SETITEMSTATE; with it, as a tap on
//     the row's text (focus to the control, selection, NM_CLICK).
//   "check" {"row": n, "checked": bool}: as a tap on the row's check box
//     when it is not in that state yet; result 1 when it is in it after.
//   "scroll" {"top": n}: the first row shown (bounded).
//   "image" {"index": k, "list": "small"|"state"}: picture k of that image
//     list; reply: width and height (4 bytes each, little-endian), then
//     RGBA. State image n of a row is picture n - 1 of the state list.
#pragma once

#include "platform/ImageList.h"
#include "platform/Window.h"
#include "platform/controls/Notify.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr char16_t kListViewClass[] = u"SysListView32";

// The handheld's LVCOLUMN (mask: LVCF_FMT, LVCF_WIDTH, LVCF_TEXT).
struct ListViewColumn {
    uint32_t mask = 0;
    int format = LVCFMT_LEFT;
    int width = 0;
    char16_t* text = nullptr; // zero-terminated; read, never written
};

// The handheld's LVITEM (mask: LVIF_TEXT, LVIF_IMAGE, LVIF_PARAM,
// LVIF_STATE). To set text, text points to a zero-terminated string; to get
// it, to a buffer of textMax units.
struct ListViewItem {
    uint32_t mask = 0;
    int item = 0;
    int subItem = 0;
    uint32_t state = 0;
    uint32_t stateMask = 0;
    char16_t* text = nullptr;
    int textMax = 0;
    int image = 0;
    int64_t lParam = 0;
};

// The handheld's NMLISTVIEW, with the key flags of NMITEMACTIVATE.
struct ListViewNotification {
    NotifyHeader header;
    int item = -1;
    int subItem = 0;
    uint32_t newState = 0;
    uint32_t oldState = 0;
    uint32_t changed = 0;
    Point action; // client pixels of the pen, for taps
    int64_t lParam = 0;
    uint32_t keyFlags = 0;
};

// The handheld's NMLVKEYDOWN.
struct ListViewKeyDown {
    NotifyHeader header;
    uint32_t key = 0;
    uint32_t flags = 0;
};

// The handheld's LVHITTESTINFO: point in, flags (LVHT_*), item and subItem
// (the column under the point) out.
struct ListViewHitTest {
    Point point;
    uint32_t flags = 0;
    int item = -1;
    int subItem = 0;
};

constexpr uint32_t stateImageBits(int stateImage) {
    return (uint32_t(stateImage) << 12) & LVIS_STATEIMAGEMASK;
}
constexpr int stateImageOf(uint32_t state) {
    return int((state & LVIS_STATEIMAGEMASK) >> 12);
}
inline constexpr int kUncheckedStateImage = 1;
inline constexpr int kCheckedStateImage = 2;

// The typed face of the messages above, for view code.
int insertListColumn(WindowHandle list, int index, std::u16string_view text, int width,
                     int format = LVCFMT_LEFT);
bool deleteListColumn(WindowHandle list, int column);
bool setListColumnWidth(WindowHandle list, int column, int width);
int listColumnWidth(WindowHandle list, int column);

// Inserts a row with a text per column (at least the first); the new
// index or -1.
int insertListRow(WindowHandle list, int index, const std::vector<std::u16string>& texts,
                  int image = 0, int64_t lParam = 0);
bool setListText(WindowHandle list, int row, int column, std::u16string_view text);
std::u16string listText(WindowHandle list, int row, int column = 0);
bool setListImage(WindowHandle list, int row, int image);
std::optional<int64_t> listParam(WindowHandle list, int row);
bool deleteListRow(WindowHandle list, int row);
bool deleteAllListRows(WindowHandle list);
int listRowCount(WindowHandle list);

// Selects and focuses the row and scrolls it into view; false when the
// row is not there or the parent refused.
bool selectListRow(WindowHandle list, int row);
int selectedListRow(WindowHandle list); // -1 for none
int focusedListRow(WindowHandle list);  // -1 for none
bool setListChecked(WindowHandle list, int row, bool checked);
bool isListChecked(WindowHandle list, int row);

bool ensureListRowVisible(WindowHandle list, int row);
int listTopRow(WindowHandle list);
int listRowsPerPage(WindowHandle list);
std::optional<Rect> listRowRect(WindowHandle list, int row, int part = LVIR_BOUNDS);

// Sets an image list (LVSIL_SMALL or LVSIL_STATE); the one it replaces.
ImageListHandle setListImageList(WindowHandle list, uint32_t which, ImageListHandle images);
// Sets the extended styles in mask (0: all) to style; the old ones.
uint32_t setListExtendedStyle(WindowHandle list, uint32_t mask, uint32_t style);

} // namespace platform
