/*
 * Answers none for every product, so the launcher panel mode never runs.
 */
#include "library/panel/LauncherPanel.h"

namespace panel {

// The product is ignored, and the answer is the same for any input.
std::optional<int> runLauncherPanel(std::u16string_view)
{
    return std::nullopt;
}

} // namespace panel
