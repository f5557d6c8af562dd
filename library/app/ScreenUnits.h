// Lengths between the 96-dots-per-inch units that layouts and the registry
// use and the device pixels of the screen.
#pragma once

namespace app {

// A layout length at 96 dpi scaled to the screen: (length * dpi + 48) / 96.
int scaleToScreen(int length, int dpi);
// A width stored in the registry (96-dpi units, signed) as device pixels:
// (|v| * dpi + 48) / 96 with the sign of v.
int storedWidthToDevice(int stored, int dpi);
// A device width as stored in the registry: w / ((dpi + 48) / 96). At
// densities below 48 dpi that divisor would be 0; it never falls below 1.
int deviceWidthToStored(int width, int dpi);

} // namespace app
