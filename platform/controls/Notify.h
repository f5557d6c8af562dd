// How a control tells its parent what happened, as on the handheld:
// WM_COMMAND with the control id in the low word of wParam, the
// notification code in the high word and the control in lParam (buttons,
// edits, combo boxes, static texts), or WM_NOTIFY with wParam the control
// id and lParam pointing to a structure that begins with a NotifyHeader
// (list views, tree views, the HTML viewer, the voice recorder).
#pragma once

#include "platform/Window.h"

namespace platform {

struct NotifyHeader {
    WindowHandle window = 0;
    int controlId = 0;
    int32_t code = 0;
};

// NM_CHAR: a character typed while the control had the focus (the
// handheld's NMCHAR, without the toolbar's item fields).
struct CharNotification {
    NotifyHeader header;
    uint32_t character = 0; // a UTF-16 unit, as WM_CHAR carries it
};

constexpr int64_t commandParameter(int controlId, uint32_t code) {
    return int64_t((uint32_t(code & 0xFFFF) << 16) | uint32_t(controlId & 0xFFFF));
}
constexpr int commandControlId(int64_t wParam) {
    return int(wParam & 0xFFFF);
}
constexpr uint32_t commandCode(int64_t wParam) {
    return uint32_t((wParam >> 16) & 0xFFFF);
}

// Sends WM_COMMAND with the code to the control's parent; the parent's
// answer.
int64_t notifyCommand(WindowHandle control, uint32_t code);

// Fills the header of a notification structure (window, control id and
// code) and sends it to the control's parent with WM_NOTIFY.
template <typename Notification>
int64_t notifyParent(WindowHandle control, int32_t code, Notification& notification) {
    NotifyHeader& header = notification.header;
    header = {control, controlId(control), code};
    return sendMessage(parentWindow(control), WM_NOTIFY, header.controlId,
                       reinterpret_cast<int64_t>(&notification));
}

} // namespace platform
