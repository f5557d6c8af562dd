/*
 * Always answers none, as the channel panel mode is unavailable.
 */
#include "library/channels/ChannelPanel.h"

namespace channels {

std::optional<int> runChannelPanel(std::u16string_view)
{
    return std::nullopt;
}

} // namespace channels
