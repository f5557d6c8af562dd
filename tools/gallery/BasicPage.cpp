// The gallery's first page: buttons of every kind and a painted canvas.

#include "tools/gallery/GalleryPages.h"

#include "platform/Paint.h"
#include "platform/ScreenLayout.h"
#include "platform/Text.h"
#include "platform/controls/Button.h"
#include "platform/controls/Notify.h"

#include <string>

using namespace platform;

namespace gallery {

namespace {

// Registered in fill, before the canvas control is created.
constexpr const char16_t* kCanvasClass = u"GALLERYCANVAS";

// Control ids on the panel. command reports kPushId as "pushed" and any other clicked id by its
// number.
enum : int {
    kPushId = 11,
    kCheckId = 12,
    kRadioOneId = 13,
    kRadioTwoId = 14,
    kCanvasId = 20,
};

// The canvas draws a frame, a filled band, a diagonal, a polyline and text:
// one of each drawing command.
int64_t canvasProcedure(WindowHandle canvas, uint32_t message, int64_t wParam, int64_t lParam) {
    // Only painting is handled here; every other message goes to the default procedure.
    if (message != WM_PAINT)
        return defaultWindowProcedure(canvas, message, wParam, lParam);
    PaintContext paint(canvas);
    Rect client = paint.clientRect();
    paint.fillRect(client, rgb(255, 255, 255));
    // The band covers the top quarter; a 60-pixel-high canvas, for example, gets a 15-pixel band.
    paint.fillRect({0, 0, client.width, client.height / 4}, rgb(255, 255, 204));
    paint.frameRect(client, rgb(0, 0, 128));
    // A diagonal from the bottom-left corner to the top-right, 2 pixels wide.
    paint.line({0, client.height}, {client.width, 0}, rgb(153, 0, 0), 2);
    paint.polyline({{4, client.height - 4},
                    {client.width / 3, client.height / 2},
                    {client.width / 2, client.height - 4}},
                   rgb(0, 128, 0));
    // Centred in the same top-quarter band that was filled above.
    paint.drawText({0, 0, client.width, client.height / 4}, u"Canvas",
                   TextFont{u"Arial", 10, true, false}, rgb(112, 0, 0), DT_CENTER | DT_VCENTER);
    return 0;
}

void fill(WindowHandle panel) {
    registerWindowClass({kCanvasClass, canvasProcedure});
    ScreenLayout layout = screenLayout();
    Rect area = windowRect(panel);
    // Leaves 8 scaled units of margin on each side, since x starts at 8 and the width loses 16.
    int width = area.width - layout.scaleX(16);
    int x = layout.scaleX(8);
    int row = layout.scaleY(22);
    int y = layout.scaleY(4);
    addControl(panel, kButtonClass, u"Push me", kPushId, WS_TABSTOP | BS_PUSHBUTTON,
               {x, y, width / 2, row});
    y += row;
    addControl(panel, kButtonClass, u"Check me", kCheckId, WS_TABSTOP | BS_AUTOCHECKBOX,
               {x, y, width, row});
    y += row;
    // WS_GROUP on "One" starts the radio group that "Two" joins, so the two automatic radio
    // buttons exclude each other.
    addControl(panel, kButtonClass, u"One", kRadioOneId, WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON,
               {x, y, width / 2, row});
    addControl(panel, kButtonClass, u"Two", kRadioTwoId, BS_AUTORADIOBUTTON,
               {x + width / 2, y, width / 2, row});
    // An extra 4 scaled units of gap separates the canvas from the last row of buttons.
    y += row + layout.scaleY(4);
    addControl(panel, kCanvasClass, u"", kCanvasId, 0, {x, y, width, layout.scaleY(60)});
}

int64_t command(WindowHandle, uint32_t message, int64_t wParam, int64_t) {
    // Other notifications and messages are ignored and return 0.
    if (message != WM_COMMAND || commandCode(wParam) != BN_CLICKED)
        return 0;
    int id = commandControlId(wParam);
    // The check box, for example, gives "clicked 12" and the second radio button "clicked 14".
    say(id == kPushId ? u"pushed" : u"clicked " + fromUtf8(std::to_string(id)));
    return 0;
}

} // namespace

// Its name, fill and command are what the gallery uses for this entry of its page list.
const Page kBasicPage{u"Buttons", fill, command};

} // namespace gallery
