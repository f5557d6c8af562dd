// A message box shown on the device's screen: a pop-up (class
// "#MessageBox") of its owner's top-level window, or standing on its own
// when there is none, described as {"kind": "box", "caption", "text",
// "buttons": ["yes", "no"], "default": "yes"}. The owner is disabled while
// it is up. It is answered by the screen or zento (WM_ANSWERPOPUP with a
// button id), by Enter (the default button) or by Escape and the Back key
// (cancel, else no, else the default).
#pragma once

#include "platform/Window.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct BoxButton {
    std::string_view word; // "ok", "cancel", "yes", "no", "retry", "abort", "ignore"
    int id = 0;
};

// Shows the box and waits for its answer; none when it cannot be shown.
std::optional<int> showMessageBoxWindow(WindowHandle owner, std::u16string_view text,
                                        std::u16string_view caption,
                                        std::span<const BoxButton> buttons, size_t defaultButton);

} // namespace platform
