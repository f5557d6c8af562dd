// Menus: pop-up menus made in code, their entries (text, command id, check
// mark, greyed, separator, sub-menu, owner-drawn), and tracking one at a
// point of the screen until the person chooses an entry or closes it.
//
// A menu is a process-wide object named by a MenuHandle; entries are named
// by command id (MF_BYCOMMAND, searching sub-menus too) or by position
// (MF_BYPOSITION). Destroying a menu destroys its sub-menus; removing an
// entry keeps its sub-menu, deleting it destroys it.
//
// While a menu is tracked it is shown as a pop-up window (class "#Menu") of
// its owner's top-level window, described with its entries (WindowTree.h);
// the screen or zento chooses an entry with chooseOpenMenu. Before it
// opens, the owner gets WM_INITMENUPOPUP for the menu and each sub-menu
// (wParam: the menu, lParam: its position), and for owner-drawn entries
// WM_MEASUREITEM and WM_DRAWITEM (lParam points to MeasureItem / DrawItem).
#pragma once

#include "platform/DisplayList.h"
#include "platform/Window.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using MenuHandle = uint64_t; // 0 is no menu

MenuHandle createPopupMenu();
bool destroyMenu(MenuHandle);
bool isMenu(MenuHandle);

// flags: MF_STRING, MF_SEPARATOR, MF_POPUP (idOrMenu is then a MenuHandle),
// MF_GRAYED, MF_CHECKED, MF_OWNERDRAW. An owner-drawn entry's text is its
// item data for the owner.
bool appendMenu(MenuHandle, uint32_t flags, uint64_t idOrMenu, std::u16string_view text);
// Inserts before the entry named by item (by command or by position, per
// flags); at the end when there is none.
bool insertMenu(MenuHandle, uint32_t item, uint32_t flags, uint64_t idOrMenu,
                std::u16string_view text);
bool removeMenu(MenuHandle, uint32_t item, uint32_t flags);
bool deleteMenu(MenuHandle, uint32_t item, uint32_t flags);
// Changes the entry's kind, id and text (renames it).
bool modifyMenu(MenuHandle, uint32_t item, uint32_t flags, uint64_t idOrMenu,
                std::u16string_view text);
// Both answer the previous state (MF_CHECKED / MF_GRAYED bits) or -1 when
// the entry does not exist.
int checkMenuItem(MenuHandle, uint32_t item, uint32_t flags);
int enableMenuItem(MenuHandle, uint32_t item, uint32_t flags);

int menuItemCount(MenuHandle);
// The entry's command id; 0xFFFFFFFF for a sub-menu or no entry.
uint32_t menuItemId(MenuHandle, int position);
MenuHandle subMenu(MenuHandle, int position);
std::optional<std::u16string> menuItemText(MenuHandle, uint32_t item, uint32_t flags);
// MF_CHECKED, MF_GRAYED, MF_SEPARATOR, MF_POPUP, MF_OWNERDRAW bits; -1 for none.
int menuItemState(MenuHandle, uint32_t item, uint32_t flags);

// What WM_MEASUREITEM's lParam points to: the owner fills width and height.
struct MeasureItem {
    uint32_t itemId = 0;
    std::u16string itemData;
    int width = 0;
    int height = 0;
};

// What WM_DRAWITEM's lParam points to: the owner draws the entry into
// canvas, a display list of the entry's own rectangle (0, 0, width, height).
struct DrawItem {
    uint32_t itemId = 0;
    std::u16string itemData;
    uint32_t state = 0; // ODS_SELECTED when drawn highlighted
    Rect rect;
    class PaintContext* canvas = nullptr;
};

// Shows the menu with its top-left corner at point (kept on the screen) and
// waits for the person. With TPM_RETURNCMD the chosen command is answered
// (0 when the menu was closed); otherwise it is posted to owner as
// WM_COMMAND and the answer is nonzero when one was chosen.
uint32_t trackPopupMenu(MenuHandle, uint32_t flags, Point, WindowHandle owner);

// Chooses an entry of the newest menu open above a top-level window of this
// process: its command id, or 0 to close the menu; false when no menu is
// open or the entry is not an enabled command of it.
bool chooseOpenMenu(WindowHandle topLevel, uint32_t command);

} // namespace platform
