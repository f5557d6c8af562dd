// The launcher panel run mode: one panel window listing the installed titles.
// Until the panel is part of the library the mode is not available and the
// run answers none.
#pragma once

#include <optional>
#include <string_view>

namespace panel {

// The quit code of the panel's loop, or none when the mode is not available.
std::optional<int> runLauncherPanel(std::u16string_view product);

} // namespace panel
