// The tree view control (see TreeView.h): its messages, selection,
// opening and closing, scrolling, what the pen and the keys do, and how it
// describes itself.
//
// Every notification hands control to the parent, which may insert or
// delete items (it fills a level while it opens) or destroy the control;
// after each one the control looks its items up again and stops when its
// window is gone.

#include "platform/controls/TreeView.h"

#include "platform/ChangeNotice.h"
#include "platform/ControlRequest.h"
#include "platform/ScreenLayout.h"
#include "platform/Text.h"
#include "platform/WindowObject.h"
#include "platform/controls/RequestArguments.h"
#include "platform/controls/RowMetrics.h"
#include "platform/controls/TapAndHold.h"
#include "platform/controls/TextBuffer.h"
#include "platform/controls/TreeViewItems.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace platform {

namespace {

constexpr int kIndent = 16; // at 96 dpi: one level, and the width of a button

// Who asked for a change: the person's changes always notify the parent.
enum class Cause { Program, Person };

std::u16string textOf(const char16_t* text) {
    return text ? std::u16string(text) : std::u16string();
}

int rowOf(const std::vector<TreeItemHandle>& rows, TreeItemHandle item) {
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
    bool expand(WindowHandle tree, TreeItemHandle item, uint32_t how, Cause);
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

int64_t TreeView::handleMessage(WindowHandle tree, uint32_t message, int64_t wParam,
                                int64_t lParam) {
    switch (message) {
    case TVM_INSERTITEMW:
        return int64_t(insertItem(reinterpret_cast<const TreeViewInsert*>(lParam)));
    case TVM_DELETEITEM:
        return deleteItem(tree, TreeItemHandle(lParam)) ? 1 : 0;
    case TVM_EXPAND:
        return expand(tree, TreeItemHandle(lParam), uint32_t(wParam), Cause::Program) ? 1 : 0;
    case TVM_SELECTITEM:
        return selectItem(tree, uint32_t(wParam), TreeItemHandle(lParam)) ? 1 : 0;
    case TVM_GETNEXTITEM:
        return int64_t(nextItem(tree, uint32_t(wParam), TreeItemHandle(lParam)));
    case TVM_GETITEMW:
        return getItem(reinterpret_cast<TreeViewItem*>(lParam));
    case TVM_SETITEMW:
        return setItem(reinterpret_cast<const TreeViewItem*>(lParam));
    case TVM_ENSUREVISIBLE:
        return ensureVisible(tree, TreeItemHandle(lParam)) ? 1 : 0;
    case TVM_GETVISIBLECOUNT:
        return geometry(tree).visibleCount;
    case TVM_GETCOUNT:
        return int64_t(m_items.count());
    case TVM_HITTEST: {
        auto* hit = reinterpret_cast<TreeViewHitTest*>(lParam);
        if (!hit)
            return 0;
        *hit = hitTest(tree, hit->point);
        return int64_t(hit->item);
    }
    case WM_LBUTTONDOWN:
        penDown(tree, parameterPoint(lParam));
        return 0;
    case WM_MOUSEMOVE:
        if (m_penDown)
            m_hold.move(tree, parameterPoint(lParam));
        return 0;
    case WM_LBUTTONUP:
        penUp(tree, parameterPoint(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        doubleTap(tree, parameterPoint(lParam));
        return 0;
    case WM_TIMER:
        if (uintptr_t(wParam) == TapAndHold::kTimerId && m_hold.recognise(tree))
            offerContextMenu(tree);
        return 0;
    case WM_KEYDOWN:
        keyDown(tree, uint32_t(wParam));
        return 0;
    case WM_CHAR: {
        CharNotification typed;
        typed.character = uint32_t(wParam);
        notifyParent(tree, NM_CHAR, typed);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
        setFirstRow(tree, firstRow(geometry(tree), m_items.rows()));
        return 0;
    case WM_CONTROLREQUEST: {
        auto* request = reinterpret_cast<ControlRequest*>(lParam);
        return request && answer(tree, *request) ? 1 : 0;
    }
    default:
        return defaultWindowProcedure(tree, message, wParam, lParam);
    }
}

// Geometry and scrolling.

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
    int row = std::max(0, rowOf(rows, m_items.shownAs(m_firstVisible)));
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
    int row = rowOf(rows, item);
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
    int y = (rowOf(rows, item) - firstRow(shape, rows)) * shape.rowHeight;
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

// Changes.

TreeViewItem TreeView::itemInfo(TreeItemHandle item) const {
    TreeViewItem info;
    info.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_CHILDREN;
    const TreeNode* node = m_items.find(item);
    if (!node)
        return info;
    info.item = item;
    info.state = (item == m_selected ? TVIS_SELECTED : 0) | (node->expanded ? TVIS_EXPANDED : 0) |
                 (node->expandedOnce ? TVIS_EXPANDEDONCE : 0);
    info.stateMask = TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    info.children = m_items.hasChildren(item) ? 1 : 0;
    info.lParam = node->lParam;
    return info;
}

bool TreeView::select(WindowHandle tree, TreeItemHandle item, uint32_t action) {
    if (item && !m_items.contains(item))
        return false;
    if (item == m_selected)
        return !item || ensureVisible(tree, item);
    TreeViewNotification change;
    change.action = action;
    change.itemOld = itemInfo(m_selected);
    change.itemNew = itemInfo(item);
    if (notifyParent(tree, TVN_SELCHANGING, change) || !isWindow(tree) ||
        (item && !m_items.contains(item)))
        return false;
    TreeItemHandle old = m_selected;
    m_selected = item;
    noteWindowChanged();
    if (item && !ensureVisible(tree, item))
        return false;
    change.itemOld = itemInfo(old);
    change.itemNew = itemInfo(item);
    notifyParent(tree, TVN_SELCHANGED, change);
    return true;
}

// Opens or closes an item. The parent hears of it when the person does it,
// and when the program first opens the item.
bool TreeView::expand(WindowHandle tree, TreeItemHandle item, uint32_t how, Cause cause) {
    const TreeNode* node = m_items.find(item);
    if (!node || (how != TVE_EXPAND && how != TVE_COLLAPSE && how != TVE_TOGGLE))
        return false;
    bool open = how == TVE_TOGGLE ? !node->expanded : how == TVE_EXPAND;
    if (open == node->expanded)
        return true;
    if (open && !m_items.hasChildren(item))
        return false;
    bool told = cause == Cause::Person || !node->expandedOnce;
    TreeViewNotification change;
    change.action = open ? TVE_EXPAND : TVE_COLLAPSE;
    change.itemNew = itemInfo(item);
    if (told && (notifyParent(tree, TVN_ITEMEXPANDING, change) || !isWindow(tree)))
        return false;
    TreeNode* changed = m_items.find(item);
    if (!changed)
        return false;
    if (open && changed->children.empty()) {
        // Nothing was put under it: it has no button to open any more.
        changed->childrenAnnounced = false;
        noteWindowChanged();
        return false;
    }
    changed->expanded = open;
    changed->expandedOnce = changed->expandedOnce || open;
    noteWindowChanged();
    if (open && cause == Cause::Person) {
        // As many of the new rows as fit come into view, the item first.
        TreeItemHandle lastChild = changed->children.back();
        ensureVisible(tree, lastChild);
        ensureVisible(tree, item);
    }
    if (!open && m_selected != item && m_items.isInside(m_selected, item))
        select(tree, item, TVC_UNKNOWN);
    if (told) {
        change.itemNew = itemInfo(item);
        notifyParent(tree, TVN_ITEMEXPANDED, change);
    }
    return true;
}

bool TreeView::openParents(WindowHandle tree, TreeItemHandle item) {
    std::vector<TreeItemHandle> closed;
    for (const TreeNode* node = m_items.find(item); node && node->parent;
         node = m_items.find(node->parent))
        if (!m_items.find(node->parent)->expanded)
            closed.push_back(node->parent);
    for (auto parent = closed.rbegin(); parent != closed.rend(); ++parent)
        if (!expand(tree, *parent, TVE_EXPAND, Cause::Program))
            return false;
    return true;
}

// Deleting moves a selection inside the deleted items to the next sibling,
// else the previous one, else the parent; the parent hears TVN_SELCHANGED.
bool TreeView::deleteItem(WindowHandle tree, TreeItemHandle item) {
    bool everything = item == TVI_ROOT;
    const TreeNode* node = m_items.find(item);
    if (!everything && !node)
        return false;
    TreeItemHandle parent = everything ? 0 : node->parent;
    bool selectionGoes = m_selected && (everything || m_items.isInside(m_selected, item));
    TreeItemHandle heir = 0;
    if (selectionGoes && !everything) {
        heir = m_items.nextSibling(item);
        heir = heir ? heir : m_items.previousSibling(item);
        heir = heir ? heir : parent;
    }
    TreeViewItem old = itemInfo(m_selected);
    int first = firstRow(geometry(tree), m_items.rows());
    if (everything)
        m_items.clear();
    else
        m_items.remove(item);
    if (TreeNode* left = m_items.find(parent); left && left->children.empty())
        left->expanded = false;
    if (!m_items.contains(m_firstVisible)) {
        auto rows = m_items.rows();
        m_firstVisible = rows.empty() ? 0 : rows[std::min(size_t(first), rows.size() - 1)];
    }
    noteWindowChanged();
    if (selectionGoes) {
        m_selected = heir;
        TreeViewNotification change;
        change.action = TVC_UNKNOWN;
        change.itemOld = old;
        change.itemNew = itemInfo(heir);
        notifyParent(tree, TVN_SELCHANGED, change);
    }
    return true;
}

// Messages.

TreeItemHandle TreeView::insertItem(const TreeViewInsert* insert) {
    if (!insert)
        return 0;
    const TreeViewItem& given = insert->item;
    TreeNode node;
    if (given.mask & TVIF_TEXT)
        node.text = textOf(given.text);
    if (given.mask & TVIF_PARAM)
        node.lParam = given.lParam;
    if (given.mask & TVIF_CHILDREN)
        node.childrenAnnounced = given.children > 0;
    TreeItemHandle parent = insert->parent == TVI_ROOT ? 0 : insert->parent;
    TreeItemHandle item = m_items.insert(parent, insert->insertAfter, std::move(node));
    if (item)
        noteWindowChanged();
    return item;
}

TreeItemHandle TreeView::nextItem(WindowHandle tree, uint32_t relation, TreeItemHandle item) const {
    auto rows = m_items.rows();
    switch (relation) {
    case TVGN_ROOT:
        return rows.empty() ? 0 : rows.front();
    case TVGN_CHILD: {
        const auto& children = m_items.children(item == TVI_ROOT ? 0 : item);
        return children.empty() ? 0 : children.front();
    }
    case TVGN_NEXT:
        return m_items.nextSibling(item);
    case TVGN_PREVIOUS:
        return m_items.previousSibling(item);
    case TVGN_PARENT: {
        const TreeNode* node = m_items.find(item);
        return node ? node->parent : 0;
    }
    case TVGN_FIRSTVISIBLE:
        return rows.empty() ? 0 : rows[size_t(firstRow(geometry(tree), rows))];
    case TVGN_LASTVISIBLE:
        return rows.empty() ? 0 : rows.back();
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        int row = rowOf(rows, item);
        if (row < 0)
            return 0;
        row += relation == TVGN_NEXTVISIBLE ? 1 : -1;
        return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)] : 0;
    }
    case TVGN_CARET:
        return m_selected;
    default:
        return 0;
    }
}

bool TreeView::selectItem(WindowHandle tree, uint32_t how, TreeItemHandle item) {
    if (how == TVGN_CARET)
        return select(tree, item, TVC_UNKNOWN);
    if (how != TVGN_FIRSTVISIBLE || !m_items.contains(item) || !openParents(tree, item))
        return false;
    int row = rowOf(m_items.rows(), item);
    if (row < 0)
        return false;
    setFirstRow(tree, row);
    return true;
}

int64_t TreeView::getItem(TreeViewItem* item) const {
    if (!item || !m_items.contains(item->item))
        return 0;
    TreeViewItem info = itemInfo(item->item);
    if (item->mask & TVIF_TEXT)
        copyToBuffer(m_items.find(item->item)->text, item->text, item->textMax);
    if (item->mask & TVIF_STATE)
        item->state = info.state & item->stateMask;
    if (item->mask & TVIF_PARAM)
        item->lParam = info.lParam;
    if (item->mask & TVIF_CHILDREN)
        item->children = info.children;
    return 1;
}

int64_t TreeView::setItem(const TreeViewItem* item) {
    TreeNode* node = item ? m_items.find(item->item) : nullptr;
    if (!node)
        return 0;
    if (item->mask & TVIF_TEXT)
        node->text = textOf(item->text);
    if (item->mask & TVIF_PARAM)
        node->lParam = item->lParam;
    if (item->mask & TVIF_CHILDREN)
        node->childrenAnnounced = item->children > 0;
    if (item->mask & TVIF_STATE) {
        if (item->stateMask & TVIS_EXPANDED)
            node->expanded = (item->state & TVIS_EXPANDED) && m_items.hasChildren(item->item);
        if (item->stateMask & TVIS_EXPANDEDONCE)
            node->expandedOnce = (item->state & TVIS_EXPANDEDONCE) != 0;
    }
    noteWindowChanged();
    return 1;
}

// Input.

void TreeView::penDown(WindowHandle tree, Point where) {
    setFocus(tree);
    TreeViewHitTest hit = hitTest(tree, where);
    m_penDown = false;
    if (hit.flags == TVHT_ONITEMBUTTON) {
        expand(tree, hit.item, TVE_TOGGLE, Cause::Person);
        return;
    }
    if (!isWindow(tree))
        return;
    m_pressed = hit.flags == TVHT_ONITEMLABEL ? hit.item : 0;
    m_penDown = true;
    setCapture(tree);
    m_hold.start(tree, where);
}

void TreeView::penUp(WindowHandle tree, Point where) {
    if (!std::exchange(m_penDown, false))
        return;
    if (captureWindow() == tree)
        releaseCapture();
    m_hold.stop(tree);
    tap(tree, m_pressed, where);
}

// A tap on an item: NM_CLICK, then, unless the parent took the tap, the
// item is selected by the person.
void TreeView::tap(WindowHandle tree, TreeItemHandle item, Point where) {
    if (notifyItem(tree, NM_CLICK, item, where) || !isWindow(tree))
        return;
    if (item && m_items.contains(item))
        select(tree, item, TVC_BYMOUSE);
}

void TreeView::offerContextMenu(WindowHandle tree) {
    m_penDown = false;
    if (captureWindow() == tree)
        releaseCapture();
    notifyContextMenu(tree, m_hold.where(), m_pressed);
}

void TreeView::doubleTap(WindowHandle tree, Point where) {
    setFocus(tree);
    m_penDown = false;
    TreeViewHitTest hit = hitTest(tree, where);
    if (hit.flags == TVHT_ONITEMBUTTON) {
        expand(tree, hit.item, TVE_TOGGLE, Cause::Person);
        return;
    }
    TreeItemHandle item = hit.flags == TVHT_ONITEMLABEL ? hit.item : 0;
    if (notifyItem(tree, NM_DBLCLK, item, where) || !isWindow(tree))
        return;
    if (item && m_items.hasChildren(item))
        expand(tree, item, TVE_TOGGLE, Cause::Person);
}

void TreeView::keyDown(WindowHandle tree, uint32_t key) {
    TreeViewKeyDown press;
    press.key = key;
    notifyParent(tree, TVN_KEYDOWN, press);
    if (!isWindow(tree))
        return;
    if (key == VK_RETURN) {
        notifyItem(tree, NM_RETURN, m_selected, {});
        return;
    }
    const TreeNode* selected = m_items.find(m_selected);
    if (key == VK_LEFT && selected) {
        if (selected->expanded)
            expand(tree, m_selected, TVE_COLLAPSE, Cause::Person);
        else if (selected->parent)
            select(tree, selected->parent, TVC_BYKEYBOARD);
        return;
    }
    if (key == VK_RIGHT && selected) {
        if (!selected->expanded)
            expand(tree, m_selected, TVE_EXPAND, Cause::Person);
        else if (!selected->children.empty())
            select(tree, selected->children.front(), TVC_BYKEYBOARD);
        return;
    }
    auto rows = m_items.rows();
    if (rows.empty())
        return;
    int last = int(rows.size()) - 1;
    int current = rowOf(rows, m_items.shownAs(m_selected));
    int step = std::max(1, geometry(tree).visibleCount - 1);
    int target = current;
    switch (key) {
    case VK_UP:
        target = current < 0 ? 0 : std::max(0, current - 1);
        break;
    case VK_DOWN:
        target = current < 0 ? 0 : std::min(last, current + 1);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = last;
        break;
    case VK_PRIOR:
        target = std::max(0, current - step);
        break;
    case VK_NEXT:
        target = current < 0 ? 0 : std::min(last, current + step);
        break;
    default:
        return;
    }
    select(tree, rows[size_t(target)], TVC_BYKEYBOARD);
}

int64_t TreeView::notifyItem(WindowHandle tree, int32_t code, TreeItemHandle item, Point where) {
    TreeViewNotification notification;
    notification.action = TVC_BYMOUSE;
    notification.itemNew = itemInfo(item);
    notification.drag = where;
    return notifyParent(tree, code, notification);
}

// Requests of the screen.

TreeItemHandle TreeView::requestedItem(const nlohmann::json& arguments) const {
    if (auto text = textArgument(arguments, "text"))
        return m_items.findText(*text);
    if (auto row = integerArgument(arguments, "row")) {
        auto rows = m_items.rows();
        return *row >= 0 && size_t(*row) < rows.size() ? rows[size_t(*row)] : 0;
    }
    return 0;
}

bool TreeView::answer(WindowHandle tree, ControlRequest& request) {
    const nlohmann::json& arguments = request.arguments;
    if (request.action == "select") {
        TreeItemHandle item = requestedItem(arguments);
        if (!item)
            return true;
        if (flagArgument(arguments, "activate").value_or(false)) {
            setFocus(tree);
            if (!ensureVisible(tree, item))
                return true;
            Rect label = labelRect(tree, item);
            tap(tree, item, {label.x + label.width / 2, label.y + label.height / 2});
            request.result = m_selected == item ? 1 : 0;
        } else {
            request.result = select(tree, item, TVC_UNKNOWN) ? 1 : 0;
        }
        return true;
    }
    if (request.action == "expand") {
        TreeItemHandle item = requestedItem(arguments);
        auto expanded = flagArgument(arguments, "expanded");
        if (item && expanded) {
            expand(tree, item, *expanded ? TVE_EXPAND : TVE_COLLAPSE, Cause::Person);
            const TreeNode* node = m_items.find(item);
            request.result = node && node->expanded == *expanded ? 1 : 0;
        }
        return true;
    }
    if (request.action == "scroll") {
        if (auto row = integerArgument(arguments, "firstVisible")) {
            setFirstRow(tree, *row);
            request.result = 1;
        }
        return true;
    }
    return false;
}

nlohmann::json TreeView::describeItems(TreeItemHandle parent) const {
    nlohmann::json items = nlohmann::json::array();
    for (TreeItemHandle item : m_items.children(parent)) {
        const TreeNode& node = *m_items.find(item);
        items.push_back({{"text", toUtf8(node.text)},
                         {"expanded", node.expanded},
                         {"selected", item == m_selected},
                         {"hasChildren", m_items.hasChildren(item)},
                         {"items", describeItems(item)}});
    }
    return items;
}

void TreeView::describe(WindowHandle tree, nlohmann::json& node) const {
    TreeGeometry shape = geometry(tree);
    auto rows = m_items.rows();
    uint32_t style = windowStyle(tree);
    node["items"] = describeItems(0);
    node["count"] = m_items.count();
    node["rowCount"] = rows.size();
    node["firstVisible"] = firstRow(shape, rows);
    node["visibleCount"] = shape.visibleCount;
    node["rowHeight"] = shape.rowHeight;
    node["indent"] = shape.indent;
    node["buttons"] = (style & TVS_HASBUTTONS) != 0;
    node["lines"] = (style & TVS_HASLINES) != 0;
    node["linesAtRoot"] = (style & TVS_LINESATROOT) != 0;
    node["showSelectionAlways"] = (style & TVS_SHOWSELALWAYS) != 0;
}

bool g_registered = registerWindowClass(objectWindowClass<TreeView>(kTreeViewClass));

} // namespace

} // namespace platform
