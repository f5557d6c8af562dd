// Row heights of list views and tree views (see RowMetrics.h).

#include "platform/controls/RowMetrics.h"

#include "platform/ScreenLayout.h"
#include "platform/TextMeasure.h"

#include <algorithm>

namespace platform {

namespace {

constexpr int kTextPadding = 2; // at 96 dpi, above and below the text
constexpr int kImagePadding = 1;

} // namespace

TextFont rowFont() {
    return TextFont{u"Tahoma", 8, false, false};
}

int rowHeight(int imageHeight) {
    ScreenLayout layout = screenLayout();
    int textHeight = measureTextLine(rowFont(), u"Ag", layout.dpiX, layout.dpiY).height;
    int forText = textHeight + 2 * layout.scaleY(kTextPadding);
    int forImage = imageHeight > 0 ? imageHeight + 2 * layout.scaleY(kImagePadding) : 0;
    return std::max(forText, forImage);
}

int rowsThatFit(int height, int rowHeight) {
    if (rowHeight <= 0)
        return 1;
    return std::max(1, height / rowHeight);
}

} // namespace platform
