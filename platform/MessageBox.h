// Message boxes. Until the device screen shows them, each box is answered by
// the next word of ZENTO_ANSWERS (a comma list such as "no,yes,ok", read by
// each process for itself and consumed in order) or, when none is queued, by
// its default button. Every box is traced with its caption, text and answer.
#pragma once

#include "platform/Window.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

enum : uint32_t {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
};

enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

int messageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption,
               uint32_t type);

// The screen installs a presenter that shows the box and answers it (it may
// run a modal loop); without one, boxes are answered as above.
using MessageBoxPresenter = std::function<int(WindowHandle owner, std::u16string_view text,
                                              std::u16string_view caption, uint32_t type)>;
void setMessageBoxPresenter(MessageBoxPresenter);

} // namespace platform
