// Notifications of controls to their parents (see Notify.h).

#include "platform/controls/Notify.h"

namespace platform {

int64_t notifyCommand(WindowHandle control, uint32_t code) {
    return sendMessage(parentWindow(control), WM_COMMAND,
                       commandParameter(controlId(control), code), int64_t(control));
}

} // namespace platform
