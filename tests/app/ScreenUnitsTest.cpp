// Lengths between 96-dpi units and device pixels.

#include "library/app/ScreenUnits.h"

#include <gtest/gtest.h>

TEST(ScreenUnits, ConversionsAtEveryDensity)
{
    struct Case {
        int dpi, stored, device, storedBack;
    } cases[] = {
        {96, 25, 25, 25},
        {192, 25, 50, 25},
        {131, 25, 34, 34},
        {96, -30, -30, -30},
        // Low densities: scaling rounds, storing never divides by zero.
        {40, 25, 10, 10},
        {0, 25, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(app::storedWidthToDevice(c.stored, c.dpi), c.device);
        EXPECT_EQ(app::deviceWidthToStored(c.device, c.dpi), c.storedBack);
    }
    EXPECT_EQ(app::scaleToScreen(26, 96), 26);
    EXPECT_EQ(app::scaleToScreen(26, 192), 52);
}
