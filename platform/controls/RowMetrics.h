// How tall the rows of list views and tree views are, and how many fit.
// Both controls draw their rows in the handheld's system font (8-point
// Tahoma, which the screen draws with the same font files as the other
// faces); a row is one line of that font with a little space above and
// below, and never lower than the pictures shown beside the text. Lengths
// follow the screen's density, so a row at 192 dpi is twice as tall as at
// 96 dpi.
#pragma once

#include "platform/DisplayList.h"

namespace platform {

// The font of rows, column headers and tree items.
TextFont rowFont();

// The height of a row in screen pixels at the screen's current density,
// for pictures imageHeight pixels high (0 without pictures).
int rowHeight(int imageHeight = 0);

// Whole rows of rowHeight that fit in height pixels; at least one, so that
// a control squeezed to nothing still moves by a row and pages by one.
int rowsThatFit(int height, int rowHeight);

} // namespace platform
