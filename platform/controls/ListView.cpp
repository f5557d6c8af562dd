// The list view control (see ListView.h): its messages, the geometry of
// its rows, what the pen and the keys do, and how it describes itself.
//
// Every notification hands control to the parent, which may change the
// rows (a view refills the list when the person moves past its ends) or
// destroy the control; after each one the control reads its rows afresh and
// stops when its window is gone.

#include "platform/controls/ListView.h"

#include "platform/ChangeNotice.h"
#include "platform/ControlRequest.h"
#include "platform/ScreenLayout.h"
#include "platform/Text.h"
#include "platform/WindowObject.h"
#include "platform/controls/ListViewRows.h"
#include "platform/controls/RequestArguments.h"
#include "platform/controls/RowMetrics.h"
#include "platform/controls/TapAndHold.h"
#include "platform/controls/TextBuffer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

constexpr int kCheckBoxWidth = 16; // at 96 dpi, when no state pictures are given

// Where things are in the control, from its size, styles and image lists.
struct ListGeometry {
    int width = 0;
    int rowHeight = 0;
    int headerHeight = 0;
    int perPage = 1;
    int stateWidth = 0;
    int imageWidth = 0;
};

std::u16string textOf(const char16_t* text) {
    return text ? std::u16string(text) : std::u16string();
}

const char* formatName(int format) {
    switch (format & 0x3) {
    case LVCFMT_RIGHT:
        return "right";
    case LVCFMT_CENTER:
        return "center";
    default:
        return "left";
    }
}

// A picture as the screen's image requests carry it: width and height as
// 4 little-endian bytes each, then RGBA.
std::vector<std::byte> pictureReply(const Bitmap& picture) {
    std::vector<std::byte> reply(8);
    for (int i = 0; i < 4; ++i) {
        reply[size_t(i)] = std::byte((uint32_t(picture.width) >> (8 * i)) & 0xFF);
        reply[size_t(4 + i)] = std::byte((uint32_t(picture.height) >> (8 * i)) & 0xFF);
    }
    auto pixels = std::as_bytes(std::span(picture.rgba));
    reply.insert(reply.end(), pixels.begin(), pixels.end());
    return reply;
}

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

int64_t ListView::handleMessage(WindowHandle list, uint32_t message, int64_t wParam,
                                int64_t lParam) {
    switch (message) {
    case LVM_INSERTCOLUMNW:
        return insertColumn(list, int(wParam), reinterpret_cast<const ListViewColumn*>(lParam));
    case LVM_DELETECOLUMN:
        if (!m_rows.eraseColumn(int(wParam)))
            return 0;
        noteWindowChanged();
        return 1;
    case LVM_SETCOLUMNWIDTH: {
        ListColumnData* column = m_rows.column(int(wParam));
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
        if (wParam == -1)
            return setEveryState(list, item->state, item->stateMask) ? 1 : 0;
        return setState(list, int(wParam), item->state, item->stateMask) ? 1 : 0;
    }
    case LVM_GETITEMSTATE: {
        const ListRow* row = m_rows.row(int(wParam));
        return row ? int64_t(row->state & uint32_t(lParam)) : 0;
    }
    case LVM_GETNEXTITEM: {
        if (wParam < -1 || wParam >= m_rows.count())
            return -1;
        uint32_t wanted = (lParam & LVNI_SELECTED ? LVIS_SELECTED : 0) |
                          (lParam & LVNI_FOCUSED ? LVIS_FOCUSED : 0);
        return m_rows.next(int(wParam), wanted);
    }
    case LVM_ENSUREVISIBLE:
        return ensureVisible(list, int(wParam)) ? 1 : 0;
    case LVM_SCROLL: {
        ListGeometry shape = geometry(list);
        int64_t rows = lParam / shape.rowHeight;
        if (rows == 0 && lParam != 0)
            rows = lParam > 0 ? 1 : -1;
        setTop(list, int(std::clamp<int64_t>(top(shape) + rows, 0, m_rows.count())));
        return 1;
    }
    case LVM_GETTOPINDEX:
        return top(geometry(list));
    case LVM_GETCOUNTPERPAGE:
        return geometry(list).perPage;
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<Rect*>(lParam);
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
        setTop(list, top(geometry(list)));
        return 0;
    case WM_CONTROLREQUEST: {
        auto* request = reinterpret_cast<ControlRequest*>(lParam);
        return request && answer(list, *request) ? 1 : 0;
    }
    case WM_DESTROY:
        if (!(windowStyle(list) & LVS_SHAREIMAGELISTS)) {
            destroyImageList(std::exchange(m_smallImages, 0));
            destroyImageList(std::exchange(m_stateImages, 0));
        }
        return 0;
    default:
        return defaultWindowProcedure(list, message, wParam, lParam);
    }
}

// Geometry.

ListGeometry ListView::geometry(WindowHandle list) const {
    ScreenLayout layout = screenLayout();
    Rect client = windowRect(list);
    ImageSize small = imageListSize(m_smallImages);
    ImageSize state = imageListSize(m_stateImages);
    uint32_t style = windowStyle(list);
    ListGeometry shape;
    shape.width = client.width;
    shape.rowHeight = rowHeight(std::max(small.height, state.height));
    bool header = (style & LVS_REPORT) && !(style & LVS_NOCOLUMNHEADER);
    shape.headerHeight = header ? rowHeight() : 0;
    shape.perPage = rowsThatFit(client.height - shape.headerHeight, shape.rowHeight);
    shape.stateWidth = state.width > 0   ? state.width
                       : hasCheckBoxes() ? layout.scaleX(kCheckBoxWidth)
                                         : 0;
    shape.imageWidth = small.width;
    return shape;
}

// The first row shown: the one asked for, but never so far down that the
// last page is not full.
int ListView::top(const ListGeometry& shape) const {
    return std::clamp(m_top, 0, std::max(0, m_rows.count() - shape.perPage));
}

void ListView::setTop(WindowHandle list, int top) {
    ListGeometry shape = geometry(list);
    int shown = this->top(shape);
    m_top = top;
    m_top = this->top(shape);
    if (m_top != shown)
        noteWindowChanged();
}

bool ListView::ensureVisible(WindowHandle list, int row) {
    if (!m_rows.contains(row))
        return false;
    ListGeometry shape = geometry(list);
    int shown = top(shape);
    if (row < shown)
        setTop(list, row);
    else if (row >= shown + shape.perPage)
        setTop(list, row - shape.perPage + 1);
    return true;
}

int ListView::firstColumnWidth(const ListGeometry& shape) const {
    return m_rows.columns().empty() ? shape.width : m_rows.columns()[0].width;
}

Rect ListView::rowPart(const ListGeometry& shape, int row, int part) const {
    Rect rect{0, shape.headerHeight + (row - top(shape)) * shape.rowHeight, 0, shape.rowHeight};
    int labelStart = shape.stateWidth + shape.imageWidth;
    switch (part) {
    case LVIR_ICON:
        rect.x = shape.stateWidth;
        rect.width = shape.imageWidth;
        break;
    case LVIR_LABEL:
        rect.x = labelStart;
        rect.width = std::max(0, firstColumnWidth(shape) - labelStart);
        break;
    default: {
        int width = 0;
        for (const ListColumnData& column : m_rows.columns())
            width += column.width;
        rect.width = m_rows.columns().empty() ? shape.width : width;
        break;
    }
    }
    return rect;
}

ListViewHitTest ListView::hitTest(WindowHandle list, Point point) const {
    ListViewHitTest hit;
    hit.point = point;
    hit.flags = LVHT_NOWHERE;
    ListGeometry shape = geometry(list);
    Rect client = windowRect(list);
    if (point.x < 0 || point.x >= client.width || point.y < shape.headerHeight ||
        point.y >= client.height)
        return hit;
    int row = top(shape) + (point.y - shape.headerHeight) / shape.rowHeight;
    const ListRow* held = m_rows.row(row);
    if (!held)
        return hit;
    int columnStart = 0;
    for (size_t column = 0; column < m_rows.columns().size(); ++column) {
        int width = m_rows.columns()[column].width;
        if (point.x >= columnStart && point.x < columnStart + width)
            hit.subItem = int(column);
        columnStart += width;
    }
    if (point.x < shape.stateWidth) {
        if (stateImageOf(held->state) != 0)
            hit.flags = LVHT_ONITEMSTATEICON;
    } else if (point.x < shape.stateWidth + shape.imageWidth) {
        hit.flags = LVHT_ONITEMICON;
    } else if ((m_extended & LVS_EX_FULLROWSELECT) || point.x < firstColumnWidth(shape)) {
        hit.flags = LVHT_ONITEMLABEL;
    }
    if (hit.flags != LVHT_NOWHERE)
        hit.item = row;
    return hit;
}

// States.

bool ListView::changeState(WindowHandle list, int row, uint32_t state, uint32_t mask) {
    const ListRow* held = m_rows.row(row);
    if (!held)
        return false;
    ListViewNotification change;
    change.item = row;
    change.changed = LVIF_STATE;
    change.oldState = held->state;
    change.newState = (held->state & ~mask) | (state & mask);
    change.lParam = held->lParam;
    if (change.newState == change.oldState)
        return true;
    if (notifyParent(list, LVN_ITEMCHANGING, change))
        return false;
    ListRow* changed = m_rows.row(row);
    if (!changed)
        return false;
    change.oldState = changed->state;
    change.newState = (changed->state & ~mask) | (state & mask);
    changed->state = change.newState;
    noteWindowChanged();
    notifyParent(list, LVN_ITEMCHANGED, change);
    return true;
}

// One row's states, keeping one selected row (with LVS_SINGLESEL) and one
// focused row: the others give theirs up first.
bool ListView::setState(WindowHandle list, int row, uint32_t state, uint32_t mask) {
    if (!m_rows.contains(row))
        return false;
    uint32_t taken = state & mask & LVIS_FOCUSED;
    if ((windowStyle(list) & LVS_SINGLESEL) && (state & mask & LVIS_SELECTED))
        taken |= LVIS_SELECTED;
    for (uint32_t single : {uint32_t(LVIS_SELECTED), uint32_t(LVIS_FOCUSED)}) {
        if (!(taken & single))
            continue;
        for (int other = m_rows.next(-1, single); other >= 0; other = m_rows.next(other, single))
            if (other != row && !changeState(list, other, 0, single))
                return false;
    }
    return changeState(list, row, state, mask);
}

// Every row's states at once (LVM_SETITEMSTATE with -1): taking the focus,
// or with LVS_SINGLESEL the selection, for several rows is refused.
bool ListView::setEveryState(WindowHandle list, uint32_t state, uint32_t mask) {
    uint32_t taken = state & mask;
    bool single = (windowStyle(list) & LVS_SINGLESEL) != 0;
    if (m_rows.count() > 1 && ((taken & LVIS_FOCUSED) || ((taken & LVIS_SELECTED) && single)))
        return false;
    bool all = true;
    for (int row = 0; row < m_rows.count(); ++row)
        all = changeState(list, row, state, mask) && all;
    return all;
}

// What the person's choice of a row does: it is selected, focused and
// shown.
bool ListView::choose(WindowHandle list, int row) {
    uint32_t chosen = LVIS_SELECTED | LVIS_FOCUSED;
    if (!setState(list, row, chosen, chosen))
        return false;
    ensureVisible(list, row);
    return true;
}

bool ListView::isChecked(int row) const {
    const ListRow* held = m_rows.row(row);
    return held && stateImageOf(held->state) == kCheckedStateImage;
}

bool ListView::toggleCheck(WindowHandle list, int row) {
    if (!hasCheckBoxes() || !m_rows.contains(row))
        return false;
    int next = isChecked(row) ? kUncheckedStateImage : kCheckedStateImage;
    return changeState(list, row, stateImageBits(next), LVIS_STATEIMAGEMASK);
}

// Messages.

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
    if (hasCheckBoxes() && stateImageOf(row.state) == 0)
        row.state |= stateImageBits(kUncheckedStateImage);
    int index = m_rows.insert(item->item, std::move(row));
    if (index < 0)
        return -1;
    noteWindowChanged();
    if (uint32_t chosen = given & (LVIS_SELECTED | LVIS_FOCUSED))
        setState(list, index, chosen, chosen);
    return index;
}

int64_t ListView::setItem(WindowHandle list, const ListViewItem* item) {
    ListRow* row = m_rows.row(item->item);
    if (!row || item->subItem < 0 || item->subItem >= m_rows.textCount())
        return 0;
    if (item->mask & LVIF_TEXT)
        m_rows.setText(item->item, item->subItem, textOf(item->text));
    if (item->subItem == 0) {
        if (item->mask & LVIF_IMAGE)
            row->image = item->image;
        if (item->mask & LVIF_PARAM)
            row->lParam = item->lParam;
    }
    noteWindowChanged();
    if (item->subItem == 0 && (item->mask & LVIF_STATE))
        return setState(list, item->item, item->state, item->stateMask) ? 1 : 0;
    return 1;
}

int64_t ListView::getItem(ListViewItem* item) const {
    if (!item)
        return 0;
    const ListRow* row = m_rows.row(item->item);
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
    return text ? copyToBuffer(*text, item->text, item->textMax) : 0;
}

bool ListView::deleteItem(WindowHandle list, int row) {
    if (!m_rows.erase(row))
        return false;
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
    setTop(list, m_top);
    noteWindowChanged();
    return previous;
}

uint32_t ListView::setExtendedStyle(uint32_t mask, uint32_t style) {
    if (mask == 0)
        mask = ~0u;
    uint32_t old = m_extended;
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

// Input.

void ListView::penDown(WindowHandle list, Point where) {
    setFocus(list);
    ListViewHitTest hit = hitTest(list, where);
    m_penDown = false;
    if (hasCheckBoxes() && (hit.flags & LVHT_ONITEMSTATEICON)) {
        toggleCheck(list, hit.item);
        return;
    }
    if (hit.item >= 0)
        choose(list, hit.item);
    else
        setEveryState(list, 0, LVIS_SELECTED);
    if (!isWindow(list))
        return;
    m_pressed = hit;
    m_penDown = true;
    setCapture(list);
    m_hold.start(list, where);
}

void ListView::penUp(WindowHandle list, Point where) {
    if (!std::exchange(m_penDown, false))
        return;
    if (captureWindow() == list)
        releaseCapture();
    m_hold.stop(list);
    notifyRow(list, NM_CLICK, m_pressed.item, m_pressed.subItem, where);
}

// The pen was held: the parent offers its context menu, and the pen's
// release is no tap.
void ListView::offerContextMenu(WindowHandle list) {
    m_penDown = false;
    if (captureWindow() == list)
        releaseCapture();
    notifyContextMenu(list, m_hold.where(), uint64_t(int64_t(m_pressed.item)));
}

void ListView::doubleTap(WindowHandle list, Point where) {
    setFocus(list);
    m_penDown = false;
    ListViewHitTest hit = hitTest(list, where);
    if (hasCheckBoxes() && (hit.flags & LVHT_ONITEMSTATEICON)) {
        toggleCheck(list, hit.item);
        return;
    }
    if (hit.item >= 0)
        choose(list, hit.item);
    if (!isWindow(list))
        return;
    notifyRow(list, NM_DBLCLK, hit.item, hit.subItem, where);
    if (hit.item >= 0 && m_rows.contains(hit.item) && isWindow(list))
        notifyRow(list, LVN_ITEMACTIVATE, hit.item, hit.subItem, where);
}

void ListView::keyDown(WindowHandle list, uint32_t key) {
    ListViewKeyDown press;
    press.key = key;
    notifyParent(list, LVN_KEYDOWN, press);
    if (!isWindow(list) || m_rows.count() == 0)
        return;
    int current = m_rows.next(-1, LVIS_FOCUSED);
    if (current < 0)
        current = m_rows.next(-1, LVIS_SELECTED);
    if (key == VK_SPACE) {
        if (current >= 0)
            toggleCheck(list, current);
        return;
    }
    if (key == VK_RETURN) {
        if (current >= 0)
            notifyRow(list, LVN_ITEMACTIVATE, current, 0, {});
        return;
    }
    if (auto target = keyTarget(list, key, current))
        choose(list, *target);
}

// Where a moving key takes the focus: inside the rows held, never past
// their ends. Page keys go to the edge of the rows shown first, then a
// page further.
std::optional<int> ListView::keyTarget(WindowHandle list, uint32_t key, int current) const {
    ListGeometry shape = geometry(list);
    int last = m_rows.count() - 1;
    int step = std::max(1, shape.perPage - 1);
    int shownTop = top(shape);
    int shownBottom = std::min(last, shownTop + shape.perPage - 1);
    switch (key) {
    case VK_UP:
        return current < 0 ? 0 : std::max(0, current - 1);
    case VK_DOWN:
        return current < 0 ? 0 : std::min(last, current + 1);
    case VK_HOME:
        return 0;
    case VK_END:
        return last;
    case VK_PRIOR:
        return current < 0 ? 0 : current > shownTop ? shownTop : std::max(0, current - step);
    case VK_NEXT:
        return current < 0             ? 0
               : current < shownBottom ? shownBottom
                                       : std::min(last, current + step);
    default:
        return std::nullopt;
    }
}

int64_t ListView::notifyRow(WindowHandle list, int32_t code, int row, int subItem, Point where) {
    ListViewNotification notification;
    notification.item = row;
    notification.subItem = subItem;
    notification.action = where;
    if (const ListRow* held = m_rows.row(row))
        notification.lParam = held->lParam;
    return notifyParent(list, code, notification);
}

// Requests of the screen.

int ListView::requestedRow(const nlohmann::json& arguments) const {
    if (auto row = integerArgument(arguments, "row"))
        return m_rows.contains(*row) ? *row : -1;
    if (auto text = textArgument(arguments, "text"))
        return m_rows.find(*text);
    return -1;
}

// As a tap on the row's text.
void ListView::tapText(WindowHandle list, int row) {
    setFocus(list);
    if (!choose(list, row) || !isWindow(list) || !m_rows.contains(row))
        return;
    Rect label = rowPart(geometry(list), row, LVIR_LABEL);
    notifyRow(list, NM_CLICK, row, 0, {label.x + label.width / 2, label.y + label.height / 2});
}

bool ListView::answer(WindowHandle list, ControlRequest& request) {
    const nlohmann::json& arguments = request.arguments;
    if (request.action == "select") {
        int row = requestedRow(arguments);
        if (row < 0)
            return true;
        if (flagArgument(arguments, "activate").value_or(false)) {
            tapText(list, row);
            request.result = 1;
        } else {
            request.result = choose(list, row) ? 1 : 0;
        }
        return true;
    }
    if (request.action == "check") {
        int row = requestedRow(arguments);
        auto checked = flagArgument(arguments, "checked");
        if (row >= 0 && checked && hasCheckBoxes()) {
            if (isChecked(row) != *checked)
                toggleCheck(list, row);
            request.result = m_rows.contains(row) && isChecked(row) == *checked ? 1 : 0;
        }
        return true;
    }
    if (request.action == "scroll") {
        if (auto row = integerArgument(arguments, "top")) {
            setTop(list, *row);
            request.result = 1;
        }
        return true;
    }
    if (request.action == "image") {
        auto index = integerArgument(arguments, "index");
        auto which = textArgument(arguments, "list").value_or(u"small");
        ImageListHandle images = which == u"state"   ? m_stateImages
                                 : which == u"small" ? m_smallImages
                                                     : 0;
        if (auto picture = index ? imageAt(images, *index) : nullptr) {
            request.reply = pictureReply(*picture);
            request.result = 1;
        }
        return true;
    }
    return false;
}

void ListView::describe(WindowHandle list, nlohmann::json& node) const {
    ListGeometry shape = geometry(list);
    uint32_t style = windowStyle(list);
    nlohmann::json columns = nlohmann::json::array();
    for (const ListColumnData& column : m_rows.columns())
        columns.push_back({{"text", toUtf8(column.text)},
                           {"width", column.width},
                           {"format", formatName(column.format)}});
    int images = m_smallImages ? imageCount(m_smallImages) : 0;
    nlohmann::json rows = nlohmann::json::array();
    for (int index = 0; index < m_rows.count(); ++index) {
        const ListRow& row = *m_rows.row(index);
        nlohmann::json texts = nlohmann::json::array();
        for (const std::u16string& text : row.texts)
            texts.push_back(toUtf8(text));
        nlohmann::json described = {
            {"text", std::move(texts)},
            {"image", row.image >= 0 && row.image < images ? row.image : -1},
            {"selected", (row.state & LVIS_SELECTED) != 0},
            {"focused", (row.state & LVIS_FOCUSED) != 0},
        };
        if (hasCheckBoxes())
            described["checked"] = stateImageOf(row.state) == kCheckedStateImage;
        else if (m_stateImages)
            described["stateImage"] = stateImageOf(row.state);
        rows.push_back(std::move(described));
    }
    node["columns"] = std::move(columns);
    node["count"] = m_rows.count();
    node["top"] = top(shape);
    node["perPage"] = shape.perPage;
    node["rowHeight"] = shape.rowHeight;
    node["headerHeight"] = shape.headerHeight;
    node["header"] = shape.headerHeight > 0;
    node["checkboxes"] = hasCheckBoxes();
    node["fullRowSelect"] = (m_extended & LVS_EX_FULLROWSELECT) != 0;
    node["showSelectionAlways"] = (style & LVS_SHOWSELALWAYS) != 0;
    node["stateWidth"] = shape.stateWidth;
    node["imageWidth"] = shape.imageWidth;
    node["rows"] = std::move(rows);
}

bool g_registered = registerWindowClass(objectWindowClass<ListView>(kListViewClass));

} // namespace

} // namespace platform
