// The typed face of the list view's messages (see ListView.h): each call
// is one message, so that a view's code reads as what it does.

#include "platform/controls/ListView.h"

#include <algorithm>

namespace platform {

int insertListColumn(WindowHandle list, int index, std::u16string_view text, int width,
                     int format) {
    // The copy gives a mutable, zero-terminated text for ListViewColumn's non-const pointer. It
    // lives until sendMessage returns.
    std::u16string heading(text);
    ListViewColumn column{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT, format, width, heading.data()};
    return int(sendMessage(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<int64_t>(&column)));
}

bool deleteListColumn(WindowHandle list, int column) {
    return sendMessage(list, LVM_DELETECOLUMN, column, 0) != 0;
}

bool setListColumnWidth(WindowHandle list, int column, int width) {
    return sendMessage(list, LVM_SETCOLUMNWIDTH, column, width) != 0;
}

int listColumnWidth(WindowHandle list, int column) {
    return int(sendMessage(list, LVM_GETCOLUMNWIDTH, column, 0));
}

int insertListRow(WindowHandle list, int index, const std::vector<std::u16string>& texts, int image,
                  int64_t lParam) {
    // An empty vector inserts a row whose first text is empty. The copy gives the item a mutable,
    // zero-terminated string.
    std::u16string first = texts.empty() ? std::u16string() : texts[0];
    ListViewItem item;
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.item = index;
    item.text = first.data();
    item.image = image;
    item.lParam = lParam;
    int row = int(sendMessage(list, LVM_INSERTITEMW, 0, reinterpret_cast<int64_t>(&item)));
    // Other columns are set one at a time, only when the insert succeeded. A failed setListText is
    // not reported; the row index is still returned.
    for (size_t column = 1; row >= 0 && column < texts.size(); ++column)
        setListText(list, row, int(column), texts[column]);
    return row;
}

bool setListText(WindowHandle list, int row, int column, std::u16string_view text) {
    std::u16string copy(text);
    ListViewItem item;
    // No mask is needed: LVM_SETITEMTEXTW builds its own text-only item from wParam and subItem.
    item.subItem = column;
    item.text = copy.data();
    return sendMessage(list, LVM_SETITEMTEXTW, row, reinterpret_cast<int64_t>(&item)) != 0;
}

std::u16string listText(WindowHandle list, int row, int column) {
    // Grows the buffer until the text fits with room to spare.
    for (int units = 256;; units *= 4) {
        std::u16string buffer(size_t(units), u'\0');
        ListViewItem item;
        item.subItem = column;
        item.text = buffer.data();
        item.textMax = units;
        auto copied = sendMessage(list, LVM_GETITEMTEXTW, row, reinterpret_cast<int64_t>(&item));
        // At 1 << 24 units the loop stops even if the text was cut short. A negative answer is
        // clamped to an empty result.
        if (copied < units - 1 || units >= (1 << 24)) {
            buffer.resize(size_t(std::max<int64_t>(copied, 0)));
            return buffer;
        }
    }
}

bool setListImage(WindowHandle list, int row, int image) {
    ListViewItem item;
    item.mask = LVIF_IMAGE;
    item.item = row;
    item.image = image;
    // LVM_SETITEMW takes the row from item.item; wParam is unused.
    return sendMessage(list, LVM_SETITEMW, 0, reinterpret_cast<int64_t>(&item)) != 0;
}

std::optional<int64_t> listParam(WindowHandle list, int row) {
    ListViewItem item;
    item.mask = LVIF_PARAM;
    item.item = row;
    // nullopt separates a missing row from a row whose lParam is 0.
    if (!sendMessage(list, LVM_GETITEMW, 0, reinterpret_cast<int64_t>(&item)))
        return std::nullopt;
    return item.lParam;
}

bool deleteListRow(WindowHandle list, int row) {
    return sendMessage(list, LVM_DELETEITEM, row, 0) != 0;
}

bool deleteAllListRows(WindowHandle list) {
    return sendMessage(list, LVM_DELETEALLITEMS, 0, 0) != 0;
}

int listRowCount(WindowHandle list) {
    return int(sendMessage(list, LVM_GETITEMCOUNT, 0, 0));
}

bool selectListRow(WindowHandle list, int row) {
    ListViewItem item;
    // Selection and focus are set in one message. The row is scrolled into view only when the
    // state change succeeded, because && short-circuits.
    item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    return sendMessage(list, LVM_SETITEMSTATE, row, reinterpret_cast<int64_t>(&item)) != 0 &&
           ensureListRowVisible(list, row);
}

int selectedListRow(WindowHandle list) {
    // -1 searches from the first row. The answer is -1 when no row is selected.
    return int(sendMessage(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
}

int focusedListRow(WindowHandle list) {
    return int(sendMessage(list, LVM_GETNEXTITEM, -1, LVNI_FOCUSED));
}

bool setListChecked(WindowHandle list, int row, bool checked) {
    ListViewItem item;
    // The check box lives in the state image bits: image 2 is checked, image 1 unchecked.
    item.state = stateImageBits(checked ? kCheckedStateImage : kUncheckedStateImage);
    item.stateMask = LVIS_STATEIMAGEMASK;
    return sendMessage(list, LVM_SETITEMSTATE, row, reinterpret_cast<int64_t>(&item)) != 0;
}

bool isListChecked(WindowHandle list, int row) {
    // A row that is absent or has no check box reads as unchecked.
    return stateImageOf(uint32_t(sendMessage(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK))) ==
           kCheckedStateImage;
}

bool ensureListRowVisible(WindowHandle list, int row) {
    return sendMessage(list, LVM_ENSUREVISIBLE, row, 0) != 0;
}

int listTopRow(WindowHandle list) {
    return int(sendMessage(list, LVM_GETTOPINDEX, 0, 0));
}

int listRowsPerPage(WindowHandle list) {
    return int(sendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
}

std::optional<Rect> listRowRect(WindowHandle list, int row, int part) {
    // The part travels into the message in the x field; the message overwrites the rect.
    Rect rect{part, 0, 0, 0};
    if (!sendMessage(list, LVM_GETITEMRECT, row, reinterpret_cast<int64_t>(&rect)))
        return std::nullopt;
    return rect;
}

ImageListHandle setListImageList(WindowHandle list, uint32_t which, ImageListHandle images) {
    return ImageListHandle(sendMessage(list, LVM_SETIMAGELIST, which, int64_t(images)));
}

uint32_t setListExtendedStyle(WindowHandle list, uint32_t mask, uint32_t style) {
    return uint32_t(sendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, mask, style));
}

} // namespace platform
