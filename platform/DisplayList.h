// What a window drew in its last WM_PAINT: a list of drawing commands in
// the window's client coordinates, kept by the window system and drawn by
// the screen (on a canvas) exactly as recorded. Colours are the handheld's
// COLORREF values, 0x00BBGGRR, so that a colour value of 153 is dark red.
#pragma once

#include "platform/Bitmap.h"
#include "platform/FontFiles.h"
#include "platform/Window.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using ColorRef = uint32_t;

constexpr ColorRef rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return ColorRef(red) | (ColorRef(green) << 8) | (ColorRef(blue) << 16);
}

// A face the handheld names ("Arial", "Tahoma") at a size; the screen draws
// and the platform measures every face with the same font files.
using TextFont = FontSpec;

// How text sits in its rectangle (the handheld's DT_ flags).
enum : uint32_t {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_END_ELLIPSIS = 0x8000,
};

enum class DrawKind { FillRect, FrameRect, Line, Polyline, Text, Bitmap };

struct DrawCommand {
    DrawKind kind = DrawKind::FillRect;
    Rect rect;                 // fill, frame, text box, bitmap place
    std::vector<Point> points; // line (two) and polyline
    ColorRef color = 0;
    int lineWidth = 1;
    std::u16string text;
    TextFont font;
    uint32_t format = DT_LEFT;
    ColorRef background = 0; // text: the colour behind it when opaque
    bool opaqueBackground = false;
    int bitmap = -1; // index into DisplayList::bitmaps
};

struct DisplayList {
    std::vector<DrawCommand> commands;
    std::vector<std::shared_ptr<const Bitmap>> bitmaps;
};

// The list as JSON: {"commands": [{"op": "fill", "rect": [x, y, w, h],
// "color": "#rrggbb"}, {"op": "frame", ..., "width"}, {"op": "line", "points":
// [[x, y], ...], "color", "width"}, {"op": "polyline", ...}, {"op": "text",
// "rect", "text", "font": {"face", "size", "bold", "italic"}, "color",
// "align": "left"|"center"|"right", "valign": "top"|"middle"|"bottom",
// "wrap", "clip", "ellipsis", "background"?}, {"op": "bitmap", "rect",
// "index", "width", "height"}]}.
nlohmann::json displayListJson(const DisplayList&);
std::string colorText(ColorRef); // "#rrggbb"

} // namespace platform
