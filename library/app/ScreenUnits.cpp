/*
 * Converts lengths between 96-dpi units and device pixels.
 */
#include "library/app/ScreenUnits.h"

#include <cstdlib>

namespace app {

int scaleToScreen(int length, int dpi)
{
    // Adding 48 rounds halves up: 10 at 120 dpi gives 1248 / 96 = 13.
    return (length * dpi + 48) / 96;
}

int storedWidthToDevice(int stored, int dpi)
{
    int pixels = scaleToScreen(std::abs(stored), dpi);
    return stored < 0 ? -pixels : pixels;
}

int deviceWidthToStored(int width, int dpi)
{
    int divisor = (dpi + 48) / 96;
    return width / (divisor < 1 ? 1 : divisor);
}

} // namespace app
