// The HTML viewer's document as the screen's frame shows it. The viewer
// control renders its document as safe HTML (links and images already
// pointing at capability addresses); the screen adds in front of it the
// viewer's zoom (text size 0 to 4) and shrink-to-fit as CSS, and a marker
// at the viewer's scroll position that the frame's address (#zento-scroll)
// brings into view, so that no script is needed in the frame. The frame's
// answer forbids every script and sandboxes the document.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace zento::screen {

// The Content-Security-Policy of a viewer's document served to host (the
// request's Host, already checked to be loopback): sandboxed, no script,
// pictures from the screen only. The screen's origin is named as it is,
// since 'self' of a sandboxed document is an opaque origin.
std::string viewerDocumentPolicy(std::string_view host);

// viewer is the viewer's node in the tree ("zoom", "shrink", "scroll").
std::string framedDocument(std::string_view document, const nlohmann::json& viewer);

} // namespace zento::screen
