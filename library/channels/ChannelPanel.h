// The channel panel run mode of news-channel products. Until the panel is
// part of the library the mode is not available and the run answers none.
#pragma once

#include <optional>
#include <string_view>

namespace channels {

// The quit code of the panel's loop, or none when the mode is not available.
std::optional<int> runChannelPanel(std::u16string_view product);

} // namespace channels
