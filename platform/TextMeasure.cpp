// Measuring text (see TextMeasure.h): FreeType on the screen's own font
// files (TextMetrics.h), at the vertical density, widths scaled to the
// horizontal one. A font that cannot be read measures as nothing.

#include "platform/TextMeasure.h"

#include "platform/TextMetrics.h"

namespace platform {

TextExtent measureTextLine(const TextFont& font, std::u16string_view text, int dpiX, int dpiY) {
    auto size = measureText(font, dpiY, text);
    if (!size || dpiY <= 0)
        return {};
    return {int((int64_t(size->width) * dpiX + dpiY - 1) / dpiY), size->height};
}

} // namespace platform
