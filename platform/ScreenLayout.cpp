// The screen's layout from the device settings (see ScreenLayout.h).

#include "platform/ScreenLayout.h"

#include "platform/Device.h"

#include <algorithm>

namespace platform {

ScreenLayout screenLayout() {
    ScreenSettings settings = Device::current().screen();
    ScreenLayout layout;
    layout.dpiX = settings.dpiX;
    layout.dpiY = settings.dpiY;
    layout.screen = {0, 0, settings.width, settings.height};
    // The navigation bar never exceeds the screen, and the band gets at most what the bar leaves.
    // Example at dpiY 192 and height 640: scaleY(26) = (4992 + 48) / 96 = 52, so the work area
    // starts at 52 and is 536 high.
    int navigation = std::min(layout.scaleY(kNavigationBarHeight), settings.height);
    int band = std::min(layout.scaleY(kMenuBandHeight), settings.height - navigation);
    layout.navigationBar = {0, 0, settings.width, navigation};
    layout.menuBand = {0, settings.height - band, settings.width, band};
    layout.workArea = {0, navigation, settings.width, settings.height - navigation - band};
    return layout;
}

} // namespace platform
