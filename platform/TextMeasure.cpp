// Measuring text (see TextMeasure.h). Until the font files are read here,
// a line is measured by the average proportions of a sans-serif face:
// characters half as wide as the font is high, bold a tenth wider.

#include "platform/TextMeasure.h"

namespace platform {

TextExtent measureTextLine(const TextFont& font, std::u16string_view text, int dpiX, int dpiY) {
    int pixelHeight = (font.pointSize * dpiY + 36) / 72;
    int averageWidth = (font.pointSize * dpiX + 72) / 144;
    int width = int(text.size()) * averageWidth;
    if (font.bold)
        width += width / 10;
    return {width, pixelHeight + pixelHeight / 4};
}

} // namespace platform
