// Where things are on the device's screen. Its size and density come from
// the device settings (zento screen). A Pocket PC screen has the navigation
// bar at the top (it shows the foreground window's title), the band of the
// menu bar's soft keys at the bottom, and the work area between them, where
// top-level windows are placed unless they ask for another place. Lengths
// the handheld gives at 96 dots per inch are scaled as (length × dpi + 48)
// / 96.
#pragma once

#include "platform/Window.h"

namespace platform {

constexpr int kNavigationBarHeight = 26; // at 96 dpi
constexpr int kMenuBandHeight = 26;      // at 96 dpi

struct ScreenLayout {
    int dpiX = 96;
    int dpiY = 96;
    Rect screen;
    Rect navigationBar;
    Rect workArea;
    Rect menuBand;

    int scaleX(int length) const { return (length * dpiX + 48) / 96; }
    int scaleY(int length) const { return (length * dpiY + 48) / 96; }
};

// The layout for the device's current settings.
ScreenLayout screenLayout();

} // namespace platform
