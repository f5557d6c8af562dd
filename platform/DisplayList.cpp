// Display lists as JSON (see DisplayList.h).

#include "platform/DisplayList.h"

#include "platform/Text.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace platform {

namespace {

// A rectangle becomes a four-element array: [x, y, width, height].
nlohmann::json rectJson(const Rect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

nlohmann::json pointsJson(const std::vector<Point>& points) {
    nlohmann::json list = nlohmann::json::array();
    for (const Point& point : points)
        list.push_back({point.x, point.y});
    return list;
}

// DT_CENTER wins when both the centre and right bits are set. With neither bit the text is
// left-aligned, which is why DT_LEFT is zero.
const char* alignmentOf(uint32_t format) {
    if (format & DT_CENTER)
        return "center";
    if (format & DT_RIGHT)
        return "right";
    return "left";
}

// DT_VCENTER wins over DT_BOTTOM. With neither bit the text sits at the top.
const char* verticalAlignmentOf(uint32_t format) {
    if (format & DT_VCENTER)
        return "middle";
    if (format & DT_BOTTOM)
        return "bottom";
    return "top";
}

// Wrap is on only with DT_WORDBREAK and without DT_SINGLELINE. Clip is the reverse of DT_NOCLIP. A
// background key is added only for opaque text, so readers must treat it as optional.
nlohmann::json textJson(const DrawCommand& command) {
    nlohmann::json text = {
        {"op", "text"},
        {"rect", rectJson(command.rect)},
        {"text", toUtf8(command.text)},
        {"font",
         {{"face", toUtf8(command.font.face)},
          {"size", command.font.pointSize},
          {"bold", command.font.bold},
          {"italic", command.font.italic}}},
        {"color", colorText(command.color)},
        {"align", alignmentOf(command.format)},
        {"valign", verticalAlignmentOf(command.format)},
        {"wrap", (command.format & DT_WORDBREAK) != 0 && !(command.format & DT_SINGLELINE)},
        {"clip", (command.format & DT_NOCLIP) == 0},
        {"ellipsis", (command.format & DT_END_ELLIPSIS) != 0},
    };
    if (command.opaqueBackground)
        text["background"] = colorText(command.background);
    return text;
}

nlohmann::json commandJson(const DrawCommand& command, const DisplayList& list) {
    switch (command.kind) {
    case DrawKind::FillRect:
        return {
            {"op", "fill"}, {"rect", rectJson(command.rect)}, {"color", colorText(command.color)}};
    case DrawKind::FrameRect:
        return {{"op", "frame"},
                {"rect", rectJson(command.rect)},
                {"color", colorText(command.color)},
                {"width", command.lineWidth}};
    case DrawKind::Line:
    case DrawKind::Polyline:
        return {{"op", command.kind == DrawKind::Line ? "line" : "polyline"},
                {"points", pointsJson(command.points)},
                {"color", colorText(command.color)},
                {"width", command.lineWidth}};
    case DrawKind::Text:
        return textJson(command);
    case DrawKind::Bitmap: {
        // at() throws std::out_of_range for an index outside the list, including the default -1,
        // which converts to a huge size_t.
        const auto& bitmap = list.bitmaps.at(size_t(command.bitmap));
        return {{"op", "bitmap"},
                {"rect", rectJson(command.rect)},
                {"index", command.bitmap},
                {"width", bitmap->width},
                {"height", bitmap->height}};
    }
    }
    // A kind outside the enumeration yields a JSON null in the command array.
    return nullptr;
}

} // namespace

// COLORREF keeps red in the low byte, so the bytes are printed in reverse order: rgb(255, 128, 0)
// is 0x0080FF and prints as #ff8000. Eight characters hold the seven of the text plus the
// terminator.
std::string colorText(ColorRef color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", color & 0xFF, (color >> 8) & 0xFF,
                  (color >> 16) & 0xFF);
    return text;
}

// Commands keep their recorded order, so later ones draw over earlier ones.
nlohmann::json displayListJson(const DisplayList& list) {
    nlohmann::json commands = nlohmann::json::array();
    for (const DrawCommand& command : list.commands)
        commands.push_back(commandJson(command, list));
    return {{"commands", std::move(commands)}};
}

} // namespace platform
