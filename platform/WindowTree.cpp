// Describing a top-level window's tree (see WindowTree.h).

#include "platform/WindowTree.h"

#include "platform/Paint.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "platform/WindowObject.h"
#include "platform/WindowRegistry.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

// Describes one window and then recurses into each child, so "children" holds the whole subtree;
// the same focus handle is passed down, so only the window equal to it gets "focus": true.
nlohmann::json describeNode(WindowHandle window, WindowHandle focus) {
    WindowRecord copy;
    bool painted = false;
    // The record's fields are copied inside the registry callback and used after it returns;
    // "painted" is true only when a painted list exists and holds at least one command.
    WindowRegistry::the().change(window, [&](const WindowRecord& record) {
        copy.className = record.className;
        copy.title = record.title;
        copy.controlId = record.controlId;
        copy.style = record.style;
        copy.object = record.object;
        painted = record.painted && !record.painted->commands.empty();
    });
    Rect rect = screenRect(window);
    nlohmann::json node = {
        {"handle", window},
        {"class", toUtf8(copy.className)},
        {"text", toUtf8(copy.title)},
        {"id", copy.controlId},
        {"rect", {rect.x, rect.y, rect.width, rect.height}},
        {"visible", (copy.style & WS_VISIBLE) != 0},
        {"enabled", (copy.style & WS_DISABLED) == 0},
        {"focus", window == focus},
        {"painted", painted},
    };
    nlohmann::json children = nlohmann::json::array();
    for (WindowHandle child : WindowRegistry::the().childrenOf(window))
        children.push_back(describeNode(child, focus));
    node["children"] = std::move(children);
    // The window object's describe runs after the generic keys and "children" are set, so it can
    // add its own keys or overwrite generic ones (a password edit replaces "text" with bullets).
    if (copy.object)
        copy.object->describe(window, node);
    return node;
}

// Adds the painted list of every window in the subtree that has commands, keyed by its handle as a
// decimal string; windows with no commands get no entry.
void collectLists(WindowHandle window, nlohmann::json& lists) {
    auto list = paintedList(window);
    if (!list->commands.empty())
        lists[std::to_string(window)] = displayListJson(*list);
    for (WindowHandle child : WindowRegistry::the().childrenOf(window))
        collectLists(child, lists);
}

} // namespace

std::optional<nlohmann::json> describeTree(WindowHandle topLevel) {
    // The handle is made canonical first, then rejected when it is null, belongs to another
    // process or is not in the registry.
    topLevel = WindowRegistry::canonical(topLevel);
    if (!topLevel || !WindowRegistry::belongsToThisProcess(topLevel) ||
        !WindowRegistry::the().contains(topLevel))
        return std::nullopt;
    WindowHandle focus = focusWindow();
    nlohmann::json node = describeNode(topLevel, focus);
    nlohmann::json popups = nlohmann::json::array();
    for (WindowHandle popup : WindowRegistry::the().ownedBy(topLevel)) {
        nlohmann::json described = describeNode(popup, focus);
        // Only an object whose describe set "kind" has one; any other owned window is labeled
        // "window".
        if (!described.contains("kind"))
            described["kind"] = "window";
        popups.push_back(std::move(described));
    }
    node["popups"] = std::move(popups);
    node["busy"] = waitCursorShown();
    return node;
}

std::optional<nlohmann::json> paintedLists(WindowHandle topLevel) {
    topLevel = WindowRegistry::canonical(topLevel);
    if (!topLevel || !WindowRegistry::belongsToThisProcess(topLevel) ||
        !WindowRegistry::the().contains(topLevel))
        return std::nullopt;
    nlohmann::json lists = nlohmann::json::object();
    collectLists(topLevel, lists);
    // The owned pop-ups' subtrees add their lists to the same object that holds the top-level
    // tree's lists.
    for (WindowHandle popup : WindowRegistry::the().ownedBy(topLevel))
        collectLists(popup, lists);
    return lists;
}

} // namespace platform
