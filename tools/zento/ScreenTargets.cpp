// Finding what zento's screen commands act on (see ScreenTargets.h).

#include "tools/zento/ScreenTargets.h"

#include "platform/Text.h"
#include "platform/Window.h"

#include <charconv>
#include <iostream>

namespace zento {

namespace {

// Unsigned decimal only, with no sign, no 0x prefix and no trailing text; used for window handles
// and control ids, so "-3" and "0x10" are not numbers here.
std::optional<uint64_t> numberOf(std::string_view text) {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Looks only at direct children and returns the first with that id.
const nlohmann::json* childWithId(const nlohmann::json& node, int id) {
    for (const auto& child : node["children"])
        if (child["id"] == id)
            return &child;
    return nullptr;
}

// The node of a handle in a tree, pop-ups included.
const nlohmann::json* nodeOf(const nlohmann::json& node, uint64_t handle) {
    // Depth-first, children before popups at each node; a node without a handle compares as 0.
    if (node.value("handle", uint64_t(0)) == handle)
        return &node;
    for (const char* key : {"children", "popups"})
        if (node.contains(key))
            for (const auto& child : node[key])
                if (const nlohmann::json* found = nodeOf(child, handle))
                    return found;
    return nullptr;
}

// Drops every '&' and lowers only ASCII A to Z: "&Open" becomes "open", and every other byte is
// kept as it is.
std::string lowered(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '&')
            out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return out;
}

} // namespace

std::optional<ScreenTarget> topLevelTarget(const std::string& className,
                                           platform::screen::Timeout timeout) {
    platform::WindowHandle window = className.empty()
                                        ? platform::foregroundWindow()
                                        : platform::findWindow(platform::fromUtf8(className), {});
    if (!window) {
        std::cerr << (className.empty() ? "zento: no window is in the foreground\n"
                                        : "zento: no window of class " + className + "\n");
        return std::nullopt;
    }
    auto tree = platform::screen::fetchTree(window, timeout);
    if (!tree) {
        std::cerr << "zento: the window " << (className.empty() ? "in the foreground" : className)
                  << " did not answer\n";
        return std::nullopt;
    }
    // For a top-level target, tree and node both hold the whole tree.
    return ScreenTarget{window, *tree, *tree};
}

std::optional<ScreenTarget> findTarget(const std::string& target,
                                       platform::screen::Timeout timeout) {
    // A target made only of digits is a handle, looked for in the tree of each station window in
    // turn, pop-ups included; each fetch has its own time-out, and the first window holding the
    // handle wins.
    if (auto handle = numberOf(target)) {
        for (const auto& window : platform::stationWindows()) {
            auto tree = platform::screen::fetchTree(window.handle, timeout);
            if (const nlohmann::json* node = tree ? nodeOf(*tree, *handle) : nullptr)
                return ScreenTarget{window.handle, *tree, *node};
        }
        std::cerr << "zento: no window " << target << " on the device\n";
        return std::nullopt;
    }
    std::string_view rest = target;
    size_t slash = rest.find('/');
    // Otherwise the part before the first '/' is the class, empty meaning the foreground window,
    // so "/200" is control 200 of the foreground window.
    auto found = topLevelTarget(std::string(rest.substr(0, slash)), timeout);
    if (!found)
        return std::nullopt;
    // Each further step must be the numeric id of a direct child of the node before:
    // "GALLERY/10/3" goes to child 10, then to its child 3, while tree stays the top-level tree.
    while (slash != std::string_view::npos) {
        rest.remove_prefix(slash + 1);
        slash = rest.find('/');
        std::string_view step = rest.substr(0, slash);
        auto id = numberOf(step);
        const nlohmann::json* child = id ? childWithId(found->node, int(*id)) : nullptr;
        if (!child) {
            std::cerr << "zento: " << target << ": no control " << step << " there\n";
            return std::nullopt;
        }
        found->node = *child;
    }
    return found;
}

platform::Point pointIn(const nlohmann::json& node, std::optional<platform::Point> offset) {
    const auto& rect = node["rect"];
    // rect holds x, y, width and height: for [100, 50, 41, 20] the centre is (120, 60), with the
    // halves truncated, and an offset of (5, 5) gives (105, 55).
    int x = rect[0], y = rect[1], width = rect[2], height = rect[3];
    if (offset)
        return {x + offset->x, y + offset->y};
    return {x + width / 2, y + height / 2};
}

bool sameLabel(const std::string& shown, const std::string& wanted) {
    // Both sides go through lowered, so an '&' in the wanted text is ignored too.
    return lowered(shown) == lowered(wanted);
}

} // namespace zento
