// The list view's messages, and the rows they insert, change and read
// (see ListView.h and ListViewControl.h).

#include "platform/controls/ListViewControl.h"

#include "platform/ChangeNotice.h"
#include "platform/controls/TextBuffer.h"

#include <utility>

namespace platform {

namespace {

// A null pointer becomes an empty text instead of being read.
std::u16string textOf(const char16_t* text) {
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

int64_t ListView::handleMessage(WindowHandle list, uint32_t message, int64_t wParam,
                                int64_t lParam) {
    switch (message) {
    case LVM_INSERTCOLUMNW:
        return insertColumn(list, int(wParam), reinterpret_cast<const ListViewColumn*>(lParam));
    case LVM_DELETECOLUMN:
        // A column the control does not hold answers 0 and leaves the window unchanged.
        if (!m_rows.eraseColumn(int(wParam)))
            return 0;
        noteWindowChanged();
        return 1;
    case LVM_SETCOLUMNWIDTH: {
        ListColumnData* column = m_rows.column(int(wParam));
        // lParam is checked before narrowing, so int(lParam) is exact and the width is never
        // negative.
        if (!column || lParam < 0 || lParam > INT32_MAX)
            return 0;
        column->width = int(lParam);
        noteWindowChanged();
        return 1;
    }
    case LVM_GETCOLUMNWIDTH: {
        ListColumnData* column = m_rows.column(int(wParam));
        return column ? column->width : 0;
    }
    case LVM_INSERTITEMW:
        return insertItem(list, reinterpret_cast<const ListViewItem*>(lParam));
    case LVM_SETITEMW:
    case LVM_SETITEMTEXTW: {
        auto* item = reinterpret_cast<const ListViewItem*>(lParam);
        if (!item)
            return 0;
        if (message == LVM_SETITEMW)
            return setItem(list, item);
        // The row comes from wParam, not from the caller's item field. A text-only item is built
        // so that the message shares setItem's row and column checks.
        ListViewItem text{LVIF_TEXT, int(wParam), item->subItem};
        text.text = item->text;
        return setItem(list, &text);
    }
    case LVM_GETITEMW:
        return getItem(reinterpret_cast<ListViewItem*>(lParam));
    case LVM_GETITEMTEXTW:
        return getItemText(int(wParam), reinterpret_cast<ListViewItem*>(lParam));
    case LVM_DELETEITEM:
        return deleteItem(list, int(wParam)) ? 1 : 0;
    case LVM_DELETEALLITEMS:
        m_rows.clear();
        m_top = 0;
        noteWindowChanged();
        return 1;
    case LVM_GETITEMCOUNT:
        return m_rows.count();
    case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const ListViewItem*>(lParam);
        if (!item)
            return 0;
        // A wParam of -1 applies the state to every row.
        if (wParam == -1)
            return setEveryState(list, item->state, item->stateMask) ? 1 : 0;
        return setState(list, int(wParam), item->state, item->stateMask) ? 1 : 0;
    }
    case LVM_GETITEMSTATE: {
        const ListRow* row = m_rows.row(int(wParam));
        return row ? int64_t(row->state & uint32_t(lParam)) : 0;
    }
    case LVM_GETNEXTITEM: {
        // -1 means start before the first row. Any other value outside 0..count-1 answers -1
        // without searching.
        if (wParam < -1 || wParam >= m_rows.count())
            return -1;
        // LVNI flags become LVIS state bits. With LVNI_ALL neither flag is set and wanted is 0.
        uint32_t wanted = (lParam & LVNI_SELECTED ? LVIS_SELECTED : 0) |
                          (lParam & LVNI_FOCUSED ? LVIS_FOCUSED : 0);
        return m_rows.next(int(wParam), wanted);
    }
    case LVM_ENSUREVISIBLE:
        return ensureVisible(list, int(wParam)) ? 1 : 0;
    case LVM_SCROLL: {
        ListGeometry shape = geometry(list);
        // Pixels become whole rows, truncated toward zero, and any nonzero amount moves at least
        // one row. With a row height of 20: 45 gives 2, 5 gives 1 and -5 gives -1.
        int64_t rows = lParam / shape.rowHeight;
        if (rows == 0 && lParam != 0)
            rows = lParam > 0 ? 1 : -1;
        // The new top is clamped to 0..count before setTop takes it.
        setTop(list, int(std::clamp<int64_t>(top(shape) + rows, 0, m_rows.count())));
        return 1;
    }
    case LVM_GETTOPINDEX:
        return top(geometry(list));
    case LVM_GETCOUNTPERPAGE:
        return geometry(list).perPage;
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<Rect*>(lParam);
        // rect->x carries the requested part in. Parts outside LVIR_BOUNDS..LVIR_LABEL are
        // refused, and on success the whole Rect is overwritten.
        if (!rect || !m_rows.contains(int(wParam)) || rect->x < LVIR_BOUNDS || rect->x > LVIR_LABEL)
            return 0;
        *rect = rowPart(geometry(list), int(wParam), rect->x);
        return 1;
    }
    case LVM_HITTEST: {
        auto* hit = reinterpret_cast<ListViewHitTest*>(lParam);
        if (!hit)
            return -1;
        *hit = hitTest(list, hit->point);
        return hit->item;
    }
    case LVM_SETIMAGELIST:
        return int64_t(setImageList(list, uint32_t(wParam), ImageListHandle(lParam)));
    case LVM_GETIMAGELIST:
        // Any other list kind answers 0.
        return int64_t(wParam == LVSIL_SMALL   ? m_smallImages
                       : wParam == LVSIL_STATE ? m_stateImages
                                               : 0);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        uint32_t old = setExtendedStyle(uint32_t(wParam), uint32_t(lParam));
        noteWindowChanged();
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return m_extended;
    case WM_LBUTTONDOWN:
        penDown(list, parameterPoint(lParam));
        return 0;
    case WM_MOUSEMOVE:
        // Moves count only while the pen is down, so hovering does nothing.
        if (m_penDown)
            m_hold.move(list, parameterPoint(lParam));
        return 0;
    case WM_LBUTTONUP:
        penUp(list, parameterPoint(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        doubleTap(list, parameterPoint(lParam));
        return 0;
    case WM_TIMER:
        // Only the hold timer is considered, and the menu is offered only when the hold is
        // recognised.
        if (uintptr_t(wParam) == TapAndHold::kTimerId && m_hold.recognise(list))
            offerContextMenu(list);
        return 0;
    case WM_KEYDOWN:
        keyDown(list, uint32_t(wParam));
        return 0;
    case WM_CHAR: {
        CharNotification typed;
        typed.character = uint32_t(wParam);
        notifyParent(list, NM_CHAR, typed);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
        // The top is recomputed for the new size and applied again.
        setTop(list, top(geometry(list)));
        return 0;
    case WM_CONTROLREQUEST: {
        auto* request = reinterpret_cast<ControlRequest*>(lParam);
        return request && answer(list, *request) ? 1 : 0;
    }
    case WM_DESTROY:
        // Without LVS_SHAREIMAGELISTS the lists belong to the control. exchange zeroes the fields,
        // so no destroyed handle stays stored.
        if (!(windowStyle(list) & LVS_SHAREIMAGELISTS)) {
            destroyImageList(std::exchange(m_smallImages, 0));
            destroyImageList(std::exchange(m_stateImages, 0));
        }
        return 0;
    default:
        return defaultWindowProcedure(list, message, wParam, lParam);
    }
}

// Only the fields named in the mask are copied; the others keep ListColumnData's defaults. The
// answer is m_rows' index, or a negative value on failure.
int64_t ListView::insertColumn(WindowHandle, int index, const ListViewColumn* given) {
    if (!given)
        return -1;
    ListColumnData column;
    if (given->mask & LVCF_TEXT)
        column.text = textOf(given->text);
    if (given->mask & LVCF_WIDTH)
        column.width = given->width;
    if (given->mask & LVCF_FMT)
        column.format = given->format;
    int inserted = m_rows.insertColumn(index, std::move(column));
    if (inserted >= 0)
        noteWindowChanged();
    return inserted;
}

int64_t ListView::insertItem(WindowHandle list, const ListViewItem* item) {
    // Only subItem 0 can create a row; other columns are filled afterwards with LVM_SETITEMTEXTW.
    if (!item || item->subItem != 0)
        return -1;
    ListRow row;
    if (item->mask & LVIF_TEXT)
        row.texts = {textOf(item->text)};
    if (item->mask & LVIF_IMAGE)
        row.image = item->image;
    if (item->mask & LVIF_PARAM)
        row.lParam = item->lParam;
    // Selection and focus are taken from other rows, with notifications,
    // once the row is in.
    uint32_t given = item->mask & LVIF_STATE ? item->state & item->stateMask : 0;
    row.state = given & ~(LVIS_SELECTED | LVIS_FOCUSED);
    // Under LVS_EX_CHECKBOXES a new row without a state image starts unchecked, matching
    // setExtendedStyle.
    if (hasCheckBoxes() && stateImageOf(row.state) == 0)
        row.state |= stateImageBits(kUncheckedStateImage);
    int index = m_rows.insert(item->item, std::move(row));
    if (index < 0)
        return -1;
    noteWindowChanged();
    // Selection and focus go through setState after insertion so the notifications carry the row's
    // real index. Its result is not checked: a refusal still leaves the row inserted.
    if (uint32_t chosen = given & (LVIS_SELECTED | LVIS_FOCUSED))
        setState(list, index, chosen, chosen);
    return index;
}

int64_t ListView::setItem(WindowHandle list, const ListViewItem* item) {
    ListRow* row = m_rows.row(item->item);
    // The column must be one whose text the rows keep. A null item is already rejected by the
    // caller.
    if (!row || item->subItem < 0 || item->subItem >= m_rows.textCount())
        return 0;
    if (item->mask & LVIF_TEXT)
        m_rows.setText(item->item, item->subItem, textOf(item->text));
    // The image and lParam belong to the row, so only subItem 0 changes them.
    if (item->subItem == 0) {
        if (item->mask & LVIF_IMAGE)
            row->image = item->image;
        if (item->mask & LVIF_PARAM)
            row->lParam = item->lParam;
    }
    noteWindowChanged();
    // Text, image and lParam are already stored when the state change may be refused. The answer
    // reports only the state change.
    if (item->subItem == 0 && (item->mask & LVIF_STATE))
        return setState(list, item->item, item->state, item->stateMask) ? 1 : 0;
    return 1;
}

int64_t ListView::getItem(ListViewItem* item) const {
    if (!item)
        return 0;
    const ListRow* row = m_rows.row(item->item);
    // Both must exist: the row, and the text for that subItem.
    auto text = m_rows.text(item->item, item->subItem);
    if (!row || !text)
        return 0;
    if (item->mask & LVIF_TEXT)
        copyToBuffer(*text, item->text, item->textMax);
    if (item->mask & LVIF_IMAGE)
        item->image = row->image;
    if (item->mask & LVIF_PARAM)
        item->lParam = row->lParam;
    if (item->mask & LVIF_STATE)
        item->state = row->state & item->stateMask;
    return 1;
}

int64_t ListView::getItemText(int row, ListViewItem* item) const {
    if (!item)
        return 0;
    auto text = m_rows.text(row, item->subItem);
    // The answer is the number of units copied, or 0 when the row or column is absent.
    return text ? copyToBuffer(*text, item->text, item->textMax) : 0;
}

bool ListView::deleteItem(WindowHandle list, int row) {
    if (!m_rows.erase(row))
        return false;
    // The current top is applied again, since the row count has shrunk.
    setTop(list, m_top);
    noteWindowChanged();
    return true;
}

ImageListHandle ListView::setImageList(WindowHandle list, uint32_t which, ImageListHandle images) {
    ImageListHandle* slot = which == LVSIL_SMALL   ? &m_smallImages
                            : which == LVSIL_STATE ? &m_stateImages
                                                   : nullptr;
    if (!slot)
        return 0;
    ImageListHandle previous = std::exchange(*slot, images);
    // The top is applied again after the image list changes.
    setTop(list, m_top);
    noteWindowChanged();
    return previous;
}

uint32_t ListView::setExtendedStyle(uint32_t mask, uint32_t style) {
    // A mask of 0 means every style bit, as in the message's contract.
    if (mask == 0)
        mask = ~0u;
    uint32_t old = m_extended;
    // Bits outside the mask keep their old values.
    m_extended = (m_extended & ~mask) | (style & mask);
    // Check boxes appear unchecked on every row that had no state picture.
    if (hasCheckBoxes() && !(old & LVS_EX_CHECKBOXES))
        for (int index = 0; index < m_rows.count(); ++index) {
            ListRow* row = m_rows.row(index);
            if (stateImageOf(row->state) == 0)
                row->state |= stateImageBits(kUncheckedStateImage);
        }
    return old;
}

namespace {

// Registration happens during static initialisation. The flag is kept only so that the call runs.
bool g_registered = registerWindowClass(objectWindowClass<ListView>(kListViewClass));

} // namespace

} // namespace platform
