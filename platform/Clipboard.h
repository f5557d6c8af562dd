// The clipboard: one text that the edit controls of a process cut and copy
// to and paste from, as the handheld's clipboard holds text between
// controls. It holds text only; the screen may later carry it to and from
// the browser's clipboard through clipboardText and setClipboardText.
// Any thread may use it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

void setClipboardText(std::u16string_view);
// None when nothing was put on the clipboard since it was emptied.
std::optional<std::u16string> clipboardText();
void emptyClipboard();

} // namespace platform
