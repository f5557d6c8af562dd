// The Pocket PC menu bar: soft keys in the band at the bottom of the
// screen, each a command or a pop-up menu. A window may have several bars
// (class "MENUBAR", children of the window with the bar's id as control
// id), made hidden; the window shows one at a time with showWindow.
//
// A command key posts WM_COMMAND (its id) to the window; a menu key opens
// its menu above the key (Menu.h), the window getting WM_INITMENUPOPUP
// first and WM_COMMAND for the entry chosen. Messages a bar answers:
//   SHCMBM_OVERRIDEKEY   wParam VK_TBACK: the hardware Back key reaches the
//                        window as WM_HOTKEY while this bar is shown
//   SHCMBM_GETSUBMENU    lParam: a key's command id; answers its menu
//   TB_ENABLEBUTTON      wParam: a key's command id, lParam: enable
#pragma once

#include "platform/Menu.h"

#include <string>
#include <vector>

namespace platform {

struct MenuBarButton {
    std::u16string text;
    uint32_t command = 0; // the key's command id (also names a menu key)
    MenuHandle menu = 0;  // a menu key's menu, which the bar then owns
};

// Makes a hidden bar for owner, a top-level window of this thread; 0 when
// it cannot be made.
WindowHandle createMenuBar(WindowHandle owner, int barId, std::vector<MenuBarButton> buttons);

// The bar a window shows (the last visible one), or 0.
WindowHandle shownMenuBar(WindowHandle topLevel);
// Whether that bar overrides the hardware Back key.
bool backKeyOverridden(WindowHandle topLevel);

} // namespace platform
