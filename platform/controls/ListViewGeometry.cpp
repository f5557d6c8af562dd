// Where a list view's rows and their parts are, and which rows it shows
// (see ListViewControl.h).

#include "platform/controls/ListViewControl.h"

#include "platform/ChangeNotice.h"
#include "platform/ScreenLayout.h"
#include "platform/controls/RowMetrics.h"

#include <algorithm>

namespace platform {

namespace {

constexpr int kCheckBoxWidth = 16; // at 96 dpi, when no state pictures are given

} // namespace

// Everything is worked out afresh on each call from the window's size and style and the two image
// lists, so a resize or a new image list counts from the next call. The row height fits the taller
// of the small and state pictures, or the text. perPage counts whole rows under the header and is
// at least one: a 100-pixel client with a 20-pixel header and 16-pixel rows gives 80 / 16 = 5.
ListGeometry ListView::geometry(WindowHandle list) const {
    ScreenLayout layout = screenLayout();
    Rect client = windowRect(list);
    ImageSize small = imageListSize(m_smallImages);
    ImageSize state = imageListSize(m_stateImages);
    uint32_t style = windowStyle(list);
    ListGeometry shape;
    shape.width = client.width;
    shape.rowHeight = rowHeight(std::max(small.height, state.height));
    // Only report view has a header, and LVS_NOCOLUMNHEADER takes it away; the header is one text
    // row tall.
    bool header = (style & LVS_REPORT) && !(style & LVS_NOCOLUMNHEADER);
    shape.headerHeight = header ? rowHeight() : 0;
    shape.perPage = rowsThatFit(client.height - shape.headerHeight, shape.rowHeight);
    // The state pictures' own width comes first, then the scaled check box width; with neither,
    // the state column has no width and takes no taps.
    shape.stateWidth = state.width > 0   ? state.width
                       : hasCheckBoxes() ? layout.scaleX(kCheckBoxWidth)
                                         : 0;
    shape.imageWidth = small.width;
    return shape;
}

// The first row shown: the one asked for, but never so far down that the
// last page is not full.
int ListView::top(const ListGeometry& shape) const {
    // For example, with 10 rows and 4 per page, an m_top of 8 shows row 6 first. With fewer rows
    // than a page, the top is always 0.
    return std::clamp(m_top, 0, std::max(0, m_rows.count() - shape.perPage));
}

// m_top keeps the clamped value, so it never rests past the last full page. The window is marked
// changed only when the first row shown actually moves.
void ListView::setTop(WindowHandle list, int top) {
    ListGeometry shape = geometry(list);
    int shown = this->top(shape);
    m_top = top;
    m_top = this->top(shape);
    if (m_top != shown)
        noteWindowChanged();
}

// Scrolls as little as it can. A row above the page becomes the top, and a row below it becomes
// the bottom: with 5 per page and top 2, row 9 gives top 5, showing rows 5 to 9.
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
    // Without columns, the label may use the whole client width.
    return m_rows.columns().empty() ? shape.width : m_rows.columns()[0].width;
}

Rect ListView::rowPart(const ListGeometry& shape, int row, int part) const {
    // y counts from the header's bottom and from the first row shown, so rows scrolled off above
    // get a negative y. Only the rows scroll; the columns do not.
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
        // Any other part means the whole row: the columns' widths added up, or the client width
        // when there are no columns.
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
    // The header and points outside the client hit nothing.
    if (point.x < 0 || point.x >= client.width || point.y < shape.headerHeight ||
        point.y >= client.height)
        return hit;
    // Integer division picks the row under the point; a row past the last one held hits nothing.
    int row = top(shape) + (point.y - shape.headerHeight) / shape.rowHeight;
    const ListRow* held = m_rows.row(row);
    if (!held)
        return hit;
    int columnStart = 0;
    // subItem names the column under x even when the flags later stay LVHT_NOWHERE; past every
    // column, it keeps its default.
    for (size_t column = 0; column < m_rows.columns().size(); ++column) {
        int width = m_rows.columns()[column].width;
        if (point.x >= columnStart && point.x < columnStart + width)
            hit.subItem = int(column);
        columnStart += width;
    }
    // The state column counts only for a row that has a state picture. Past the first column, only
    // LVS_EX_FULLROWSELECT makes the point count as the label.
    if (point.x < shape.stateWidth) {
        if (stateImageOf(held->state) != 0)
            hit.flags = LVHT_ONITEMSTATEICON;
    } else if (point.x < shape.stateWidth + shape.imageWidth) {
        hit.flags = LVHT_ONITEMICON;
    } else if ((m_extended & LVS_EX_FULLROWSELECT) || point.x < firstColumnWidth(shape)) {
        hit.flags = LVHT_ONITEMLABEL;
    }
    // The row is named only for one of the three parts, so a tap on a row's empty space past its
    // label names no row.
    if (hit.flags != LVHT_NOWHERE)
        hit.item = row;
    return hit;
}

} // namespace platform
