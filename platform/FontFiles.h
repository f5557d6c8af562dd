// The font files text is measured (and drawn by the browser screen) with:
// the Liberation fonts, metric-compatible stand-ins for the handheld's.
// - "Courier New", "Courier", "Lucida Console", "Consolas", "Fixedsys",
//   "Terminal" and "monospace" are Liberation Mono; "Times New Roman",
//   "Times", "Georgia" and "serif" are Liberation Serif; every other face
//   ("Arial", "Tahoma", "System", "Verdana", unknown ones) is Liberation
//   Sans. Names compare without regard to case. A list ("Verdana, Arial,
//   sans-serif", as <font face> gives it) takes its first Mono or Serif
//   name, else Sans.
// - The files are looked for in /usr/share/fonts/truetype/liberation2/
//   (Debian's fonts-liberation2), else anywhere under /usr/share/fonts; a
//   Mono or Serif file that cannot be found falls back to Sans in the same
//   style, a missing style to Regular. Each file name is searched once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct FontSpec {
    std::u16string face = u"Tahoma";
    int pointSize = 9; // 1/72 inch
    bool bold = false;
    bool italic = false;
    bool operator==(const FontSpec&) const = default;
};

enum class FontFamily { Sans, Serif, Mono };

FontFamily familyOfFace(std::u16string_view face);

// The .ttf file for a font; none when no Liberation Sans file is found.
std::optional<std::filesystem::path> fontFileFor(const FontSpec& spec);

} // namespace platform
