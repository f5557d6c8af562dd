// The viewer's framed document (see ViewerFrame.h).

#include "tools/zento/screen/ViewerFrame.h"

#include <algorithm>
#include <array>

namespace zento::screen {

std::string viewerDocumentPolicy(std::string_view host) {
    std::string origin = "http://" + std::string(host);
    return "sandbox; default-src 'none'; img-src " + origin +
           "; style-src 'unsafe-inline'; script-src 'none'; form-action 'none'; base-uri 'none'; "
           "frame-ancestors " +
           origin;
}

namespace {

// Text sizes from smallest to largest, as a percentage of the normal one.
constexpr std::array<int, 5> kZoomPercent = {70, 85, 100, 120, 145};

// Only integer values count; a missing key, a float or a string yields fallback.
int integerOf(const nlohmann::json& node, const char* key, int fallback) {
    auto field = node.find(key);
    return field != node.end() && field->is_number_integer() ? field->get<int>() : fallback;
}

// The scroll position as [x, y] or {"x", "y"}.
std::pair<int, int> scrollOf(const nlohmann::json& viewer) {
    auto field = viewer.find("scroll");
    if (field == viewer.end())
        return {0, 0};
    if (field->is_array() && field->size() == 2 && (*field)[0].is_number_integer() &&
        (*field)[1].is_number_integer())
        return {(*field)[0].get<int>(), (*field)[1].get<int>()};
    if (field->is_object())
        return {integerOf(*field, "x", 0), integerOf(*field, "y", 0)};
    // A bare number is taken as the vertical scroll alone.
    if (field->is_number_integer())
        return {0, field->get<int>()};
    return {0, 0};
}

} // namespace

std::string framedDocument(std::string_view document, const nlohmann::json& viewer) {
    // Zoom defaults to index 2 (100%) and is clamped into the table, so a zoom of 7 gives 145%.
    int zoom = std::clamp(integerOf(viewer, "zoom", 2), 0, 4);
    auto shrinkField = viewer.find("shrink");
    bool shrink =
        shrinkField != viewer.end() && shrinkField->is_boolean() && shrinkField->get<bool>();
    auto [x, y] = scrollOf(viewer);
    std::string page = "<!DOCTYPE html><meta charset=\"utf-8\"><style>"
                       "html{font-family:'Liberation Sans',sans-serif;font-size:" +
                       std::to_string(kZoomPercent[size_t(zoom)]) +
                       "%}body{margin:2px;position:relative}";
    if (shrink)
        page += "body{overflow-wrap:anywhere}img,table{max-width:100%;height:auto}";
    page += "#zento-scroll{position:absolute;width:1px;height:1px;left:" +
            std::to_string(std::max(x, 0)) + "px;top:" + std::to_string(std::max(y, 0)) +
            "px}</style>";
    page.append(document);
    // The marker comes after the document, so the document's own markup cannot come before the
    // style.
    page += "<div id=\"zento-scroll\"></div>";
    return page;
}

} // namespace zento::screen
