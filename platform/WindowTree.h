// A top-level window of this process described whole, as the screen draws
// it and as `zento tree` prints it: every window of its tree, then its open
// pop-ups (menus, message boxes, dialogs), each as a node:
//
//   {"handle": N, "class": "...", "text": "...", "id": CONTROL_ID,
//    "rect": [x, y, width, height] (screen pixels), "visible": bool,
//    "enabled": bool, "focus": bool, "painted": bool, "children": [...],
//    ...keys of its kind (WindowObject::describe)}
//
// The top-level node adds "popups": [nodes], oldest first, each with a
// "kind" ("menu", "box", "dialog", or "window").
#pragma once

#include "platform/Window.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace platform {

// None when the window is not a window of this process.
std::optional<nlohmann::json> describeTree(WindowHandle topLevel);

// The display lists of the windows of the tree that painted, as
// {"HANDLE": list} (DisplayList.h), for the screen's canvases.
std::optional<nlohmann::json> paintedLists(WindowHandle topLevel);

} // namespace platform
