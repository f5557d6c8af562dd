/*
 * Registers a window class named after the current product and creates the reader's main window
 * from it; the window's procedure turns destruction into a quit.
 */
#include "library/app/ReaderWindow.h"

#include "library/app/RunState.h"
#include "library/app/ScreenUnits.h"
#include "platform/Messages.h"

namespace app {

namespace {

int64_t readerWindowProcedure(platform::WindowHandle window, uint32_t message, int64_t wParam,
                              int64_t lParam)
{
    switch (message) {
    case platform::WM_DESTROY:
        platform::postQuitMessage(0);
        return 0;
    // The two private messages are answered with 0 and do nothing else here; all other messages go
    // to the default procedure.
    case kReactivateMessage:
    case kDayChangeMessage:
        return 0;
    default:
        return platform::defaultWindowProcedure(window, message, wParam, lParam);
    }
}

} // namespace

platform::WindowHandle createReaderWindow(RunState& state)
{
    // The class is registered again on every call, because its name follows the current product.
    platform::registerWindowClass({state.currentProduct, readerWindowProcedure, 0xFFFFFF});
    platform::WindowCreation creation;
    creation.className = state.currentProduct;
    creation.title = state.currentProduct;
    creation.style = platform::WS_VISIBLE | platform::WS_CLIPSIBLINGS | platform::WS_BORDER;
    creation.rect.y = scaleToScreen(26, state.dpiY);
    return platform::createWindow(creation);
}

} // namespace app
