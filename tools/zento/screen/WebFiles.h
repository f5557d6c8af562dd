// The page's own files (web/ in the source tree: HTML, CSS, scripts),
// built into zento so that the screen serves them wherever zento runs.
#pragma once

#include <span>
#include <string_view>

namespace zento::screen {

struct WebFile {
    std::string_view name; // "index.html", "screen.js", ...
    std::string_view bytes;
};

std::span<const WebFile> webFiles();

} // namespace zento::screen
