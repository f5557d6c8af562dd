// Scaling a bitmap down to fit a box, keeping its aspect ratio. Each new
// pixel is the average of the source pixels it covers (weighted by alpha,
// so a transparent pixel lends no colour to its neighbours).
#pragma once

#include "platform/Bitmap.h"

namespace platform {

// The bitmap itself when it already fits; otherwise the largest size that
// fits maxWidth × maxHeight with the same proportions (at least 1 × 1).
Bitmap scaleToFit(Bitmap bitmap, int maxWidth, int maxHeight);

} // namespace platform
