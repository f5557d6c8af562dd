// How a tree view meets the screen: its description and the screen's
// requests (see TreeView.h and TreeViewControl.h).

#include "platform/controls/TreeViewControl.h"

#include "platform/Text.h"
#include "platform/controls/RequestArguments.h"

#include <nlohmann/json.hpp>

namespace platform {

// "text" wins over "row". A row counts from 0 over all rows, scrolled out or not: with 5 rows, row
// 5 gives 0.
TreeItemHandle TreeView::requestedItem(const nlohmann::json& arguments) const {
    if (auto text = textArgument(arguments, "text"))
        return m_items.findText(*text);
    if (auto row = integerArgument(arguments, "row")) {
        auto rows = m_items.rows();
        return *row >= 0 && size_t(*row) < rows.size() ? rows[size_t(*row)] : 0;
    }
    return 0;
}

// True means the action is this control's, even when result is left unset. False leaves other
// actions to the caller.
bool TreeView::answer(WindowHandle tree, ControlRequest& request) {
    const nlohmann::json& arguments = request.arguments;
    if (request.action == "select") {
        TreeItemHandle item = requestedItem(arguments);
        if (!item)
            return true;
        // Acts like a person's tap: parents open and the row scrolls into view first. Then
        // NM_CLICK lets the parent refuse, which is why the result checks the selection
        // afterwards. A label at x 32, y 40, 168 by 20 is tapped at (116, 50).
        if (flagArgument(arguments, "activate").value_or(false)) {
            setFocus(tree);
            if (!ensureVisible(tree, item))
                return true;
            Rect label = labelRect(tree, item);
            tap(tree, item, {label.x + label.width / 2, label.y + label.height / 2});
            request.result = m_selected == item ? 1 : 0;
        } else {
            // Without "activate", the item is selected with TVC_UNKNOWN and no NM_CLICK is sent.
            request.result = select(tree, item, TVC_UNKNOWN) ? 1 : 0;
        }
        return true;
    }
    if (request.action == "expand") {
        TreeItemHandle item = requestedItem(arguments);
        auto expanded = flagArgument(arguments, "expanded");
        if (item && expanded) {
            // This counts as the person's doing, so the parent hears every time. The result reads
            // the state afterwards because the parent may refuse, or delete the item (then 0).
            expand(tree, item, *expanded ? TVE_EXPAND : TVE_COLLAPSE, ExpandedBy::Person);
            const TreeNode* node = m_items.find(item);
            request.result = node && node->expanded == *expanded ? 1 : 0;
        }
        return true;
    }
    if (request.action == "scroll") {
        if (auto row = integerArgument(arguments, "firstVisible")) {
            // setFirstRow clamps the row, so the answer is 1 even when a different first row
            // results.
            setFirstRow(tree, *row);
            request.result = 1;
        }
        return true;
    }
    return false;
}

// Recurses into closed items too, so the description holds the whole tree, not just the rows.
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
    // count is every item held, while rowCount is only those a person can scroll to.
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

} // namespace platform
