// Message boxes. Until the device screen shows them, each box is answered by
// the next word of ZENTO_ANSWERS (a comma list such as "no,yes,ok", read by
// each process for itself and consumed in order) or, when none is queued, by
// its default button. Every box is traced with its caption, text and answer.
#pragma once

#include "platform/Messages.h"
#include "platform/Window.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

int messageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption,
               uint32_t type);

// The screen installs a presenter that shows the box and answers it (it may
// run a modal loop); without one, boxes are answered as above.
using MessageBoxPresenter = std::function<int(WindowHandle owner, std::u16string_view text,
                                              std::u16string_view caption, uint32_t type)>;
void setMessageBoxPresenter(MessageBoxPresenter);

} // namespace platform
