// Dialogs made from templates written in code. A template places controls
// in dialog units (a quarter of the dialog font's average character width
// across, an eighth of its height down, so that a layout follows the font
// and the screen's density). A dialog is a pop-up window (class "#32770")
// of its owner's top-level window; without an owner it stands on its own
// on the device.
//
// The dialog procedure gets the dialog's messages first (WM_INITDIALOG
// after the controls exist, with the caller's parameter in lParam) and
// answers true for those it handled. After WM_INITDIALOG the focus goes to
// the first control with WS_TABSTOP unless the procedure put it in the
// dialog itself. Left to the dialog: WM_CLOSE becomes
// WM_COMMAND IDCANCEL. Keys in any window of a dialog are its own before
// they reach the control: Tab and Shift+Tab move the focus between the
// controls with WS_TABSTOP, Enter presses the default button (DM_SETDEFID,
// else the BS_DEFPUSHBUTTON, else IDOK), Escape sends IDCANCEL — unless the
// focused control asks for the key in its WM_GETDLGCODE answer.
//
// dialogBox is modal: the owner is disabled and a nested loop runs until
// endDialog, whose result it answers. createDialog is modeless.
#pragma once

#include "platform/Window.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct DialogItem {
    std::u16string className;
    std::u16string text;
    int id = 0;
    Rect units; // x, y, width, height in dialog units, from the dialog's corner
    uint32_t style = WS_CHILD | WS_VISIBLE;
};

enum class DialogPlace {
    Centered,   // its own size, centred in the work area
    WorkArea,   // the work area, between navigation bar and menu band
    FullScreen, // the whole screen but the menu band, over the navigation bar
};

struct DialogTemplate {
    std::u16string title;
    Rect units; // width and height used when Centered
    uint32_t style = 0;
    DialogPlace place = DialogPlace::WorkArea;
    std::vector<DialogItem> items;
};

using DialogProcedure =
    std::function<bool(WindowHandle dialog, uint32_t message, int64_t wParam, int64_t lParam)>;

int64_t dialogBox(const DialogTemplate&, WindowHandle owner, DialogProcedure,
                  int64_t parameter = 0);
WindowHandle createDialog(const DialogTemplate&, WindowHandle owner, DialogProcedure,
                          int64_t parameter = 0);
// Ends a modal dialog with a result (a modeless one is destroyed).
bool endDialog(WindowHandle dialog, int64_t result);

// Dialog units to screen pixels, at the device's density.
Rect dialogUnitsToPixels(const Rect& units);

// The keyboard of a dialog (see above): true when the message was used.
bool isDialogMessage(const Message&);

// The dialog a window belongs to (itself or an ancestor), or 0.
WindowHandle dialogOf(WindowHandle);

} // namespace platform
