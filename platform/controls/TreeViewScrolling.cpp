// Where a tree view's rows and their parts are, and which rows it shows
// (see TreeViewControl.h).

#include "platform/controls/TreeViewControl.h"

#include "platform/ChangeNotice.h"
#include "platform/ScreenLayout.h"
#include "platform/controls/RowMetrics.h"

namespace platform {

namespace {

constexpr int kIndent = 16; // at 96 dpi: one level, and the width of a button

} // namespace

TreeGeometry TreeView::geometry(WindowHandle tree) const {
    ScreenLayout layout = screenLayout();
    uint32_t style = windowStyle(tree);
    TreeGeometry shape;
    shape.rowHeight = rowHeight();
    shape.visibleCount = rowsThatFit(windowRect(tree).height, shape.rowHeight);
    shape.indent = layout.scaleX(kIndent);
    shape.rootLevel =
        (style & TVS_LINESATROOT) && (style & (TVS_HASBUTTONS | TVS_HASLINES)) ? 1 : 0;
    return shape;
}

// The first row shown: the row of the first visible item (or of the closed
// item it is hidden in), never so far down that the last page is not full.
int TreeView::firstRow(const TreeGeometry& shape, const std::vector<TreeItemHandle>& rows) const {
    int row = std::max(0, itemRow(rows, m_items.shownAs(m_firstVisible)));
    return std::clamp(row, 0, std::max(0, int(rows.size()) - shape.visibleCount));
}

void TreeView::setFirstRow(WindowHandle tree, int row) {
    auto rows = m_items.rows();
    TreeGeometry shape = geometry(tree);
    int shown = firstRow(shape, rows);
    row = std::clamp(row, 0, std::max(0, int(rows.size()) - shape.visibleCount));
    m_firstVisible = rows.empty() ? 0 : rows[size_t(row)];
    if (row != shown)
        noteWindowChanged();
}

bool TreeView::ensureVisible(WindowHandle tree, TreeItemHandle item) {
    if (!m_items.contains(item) || !openParents(tree, item) || !m_items.contains(item))
        return false;
    auto rows = m_items.rows();
    TreeGeometry shape = geometry(tree);
    int row = itemRow(rows, item);
    int first = firstRow(shape, rows);
    if (row < first)
        setFirstRow(tree, row);
    else if (row >= first + shape.visibleCount)
        setFirstRow(tree, row - shape.visibleCount + 1);
    return true;
}

// Where an item's text is, in client pixels (its row may be scrolled out).
Rect TreeView::labelRect(WindowHandle tree, TreeItemHandle item) const {
    TreeGeometry shape = geometry(tree);
    auto rows = m_items.rows();
    int x = (m_items.depth(item) + shape.rootLevel) * shape.indent;
    int y = (itemRow(rows, item) - firstRow(shape, rows)) * shape.rowHeight;
    return {x, y, std::max(0, windowRect(tree).width - x), shape.rowHeight};
}

TreeViewHitTest TreeView::hitTest(WindowHandle tree, Point point) const {
    TreeViewHitTest hit;
    hit.point = point;
    hit.flags = TVHT_NOWHERE;
    Rect client = windowRect(tree);
    if (point.x < 0 || point.y < 0 || point.x >= client.width || point.y >= client.height)
        return hit;
    TreeGeometry shape = geometry(tree);
    auto rows = m_items.rows();
    size_t row = size_t(firstRow(shape, rows) + point.y / shape.rowHeight);
    if (row >= rows.size())
        return hit;
    hit.item = rows[row];
    int textStart = (m_items.depth(hit.item) + shape.rootLevel) * shape.indent;
    bool buttoned = (windowStyle(tree) & TVS_HASBUTTONS) && m_items.hasChildren(hit.item) &&
                    textStart >= shape.indent;
    if (point.x >= textStart)
        hit.flags = TVHT_ONITEMLABEL;
    else if (buttoned && point.x >= textStart - shape.indent)
        hit.flags = TVHT_ONITEMBUTTON;
    else
        hit.flags = TVHT_ONITEMINDENT;
    return hit;
}

} // namespace platform
