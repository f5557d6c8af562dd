// The button control (class "BUTTON"): a push button (BS_PUSHBUTTON, or
// BS_DEFPUSHBUTTON for a dialog's default), a check box (BS_CHECKBOX, or
// BS_AUTOCHECKBOX, which checks itself) or a radio button (BS_RADIOBUTTON,
// or BS_AUTORADIOBUTTON, which checks itself and unchecks the other auto
// radio buttons of its group: the siblings from the nearest WS_GROUP at or
// before it up to the next WS_GROUP). Its text is the window's text.
//
// A tap (pen down and up on the button), BM_CLICK, or Space or Enter while
// it has the focus clicks it: BN_CLICKED goes to the parent as WM_COMMAND.
// BM_GETCHECK and BM_SETCHECK read and set the check state. Described with
// "text", "kind" ("push", "default", "checkbox" or "radio") and "checked".
#pragma once

#include "platform/Window.h"

namespace platform {

inline constexpr char16_t kButtonClass[] = u"BUTTON";

inline bool isButtonChecked(WindowHandle button) {
    return sendMessage(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
inline void setButtonChecked(WindowHandle button, bool checked) {
    sendMessage(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

} // namespace platform
