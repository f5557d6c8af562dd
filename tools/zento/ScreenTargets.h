// How zento's screen commands name what they act on. A TARGET is a window
// handle (a number), or the class of a top-level window followed by control
// ids, each step a child of the one before ("Tavrex/200", "GALLERY/10/3").
// With no target the foreground window is meant. Every look at a window is
// bounded by the command's time-out.
#pragma once

#include "platform/ScreenClient.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace zento {

struct ScreenTarget {
    platform::WindowHandle topLevel = 0;
    nlohmann::json tree; // the top-level window's whole tree
    nlohmann::json node; // the target's node in it
};

// The top-level window of a class, or the foreground window for an empty
// class, with its tree; none after saying what is missing on stderr.
std::optional<ScreenTarget> topLevelTarget(const std::string& className, platform::screen::Timeout);
// A TARGET as above; none after saying what is missing on stderr.
std::optional<ScreenTarget> findTarget(const std::string& target, platform::screen::Timeout);

// The centre of a node's rect, or a point relative to its top-left corner.
platform::Point pointIn(const nlohmann::json& node, std::optional<platform::Point> offset = {});

// Text as the menus and lists show it, compared without '&' marks and
// without regard to case.
bool sameLabel(const std::string& shown, const std::string& wanted);

} // namespace zento
