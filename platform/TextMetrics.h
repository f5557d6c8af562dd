// Text measured the way the browser screen draws it: FreeType reading the
// same Liberation files (FontFiles.h) that the screen serves as web fonts.
// Sizes are in device pixels: a font of p points on a screen of dpi dots
// per inch is p × dpi / 72 pixels high (its em).
//
// How widths are taken, and what the screen's CSS must say to draw the same:
// - Each character advances by its unhinted advance in the font, scaled to
//   the em exactly (no rounding per character); a line's width is the sum,
//   rounded up to whole pixels. No kerning and no ligatures: Chromium kerns
//   and joins ligatures by default, so the screen sets
//     font-kerning: none; font-variant-ligatures: none;
//     font-feature-settings: "kern" 0, "liga" 0; font-synthesis: none;
//     text-rendering: geometricPrecision;
//   (the last asks Blink for unhinted, fractional advances as here) and
//   font-size in px as pixelSize() gives (it may be fractional).
// - A character the font lacks takes the font's missing-glyph width (the
//   browser would draw it from another font: such text is not measured
//   exactly). '\t' is as wide as a space; other control characters, '\n'
//   included, have no width.
// - Ascent and descent are the font's (hhea) rounded to pixels, and the line
//   height is their sum plus the font's line gap, rounded: what the browser
//   takes for "line-height: normal". The screen sets line-height in px to
//   lineHeight so both agree exactly.
// Checked against headless Chromium 156 with the Liberation files as web
// fonts: 40 strings (kerning pairs, ligature pairs, dashes and quotes, bold,
// 12 to 24 px, 13.5 px included) measured alike to the pixel with the CSS
// above, and up to 13 px apart without it; line-height: normal gave 14, 15,
// 18 and 28 px at 12, 13.5, 16 and 24 px, as lineHeight does.
// Faces are loaded once per process and shared between threads (a mutex
// guards FreeType).
#pragma once

#include "platform/FontFiles.h"
#include "platform/LineWrap.h"

#include <optional>
#include <string_view>
#include <vector>

namespace platform {

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int lineHeight = 0;
};

struct TextSize {
    int width = 0;
    int height = 0; // the line height
};

double pixelSize(const FontSpec& spec, int dpi);

// None when no font file is found or FreeType cannot read it, or the size
// or density is not positive.
std::optional<FontMetrics> measureFont(const FontSpec& spec, int dpi);
std::optional<TextSize> measureText(const FontSpec& spec, int dpi, std::u16string_view text);
// The text broken into lines of at most maxWidth pixels (LineWrap.h).
std::optional<std::vector<TextLine>> wrapText(const FontSpec& spec, int dpi,
                                              std::u16string_view text, int maxWidth);

} // namespace platform
