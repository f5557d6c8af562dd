// The requests the screen and zento make of the device's windows, each
// bounded by a time-out (StationProtocol.h says what each carries). They
// work on windows of any process, this one included. Each answers none (or
// false) when the window is gone, did not take the request or did not
// answer in time.
#pragma once

#include "platform/Bitmap.h"
#include "platform/Input.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace platform::screen {

using Timeout = std::chrono::milliseconds;

// The tree of a top-level window (WindowTree.h).
std::optional<nlohmann::json> fetchTree(WindowHandle topLevel, Timeout);
// The display lists of its windows that painted, by handle.
std::optional<nlohmann::json> fetchDisplayLists(WindowHandle topLevel, Timeout);
// Bitmap index of the display list of a window shown in topLevel.
std::optional<Bitmap> fetchBitmap(WindowHandle topLevel, WindowHandle window, int index, Timeout);
std::optional<uint64_t> fetchGeneration(WindowHandle topLevel, Timeout);

bool sendInput(WindowHandle topLevel, const InputEvent&, Timeout);
// Answers the newest message box or dialog with a button id.
bool answerPopup(WindowHandle topLevel, int buttonId, Timeout);
// Chooses an entry of the open menu (0 closes it).
bool chooseMenu(WindowHandle topLevel, uint32_t command, Timeout);

struct ControlAnswer {
    int64_t result = 0;
    std::vector<std::byte> reply;
};
// A request of one control shown in topLevel (ControlRequest.h): request
// is the JSON object with its "action".
std::optional<ControlAnswer> askControl(WindowHandle topLevel, WindowHandle control,
                                        const nlohmann::json& request,
                                        std::span<const std::byte> bytes, Timeout);

} // namespace platform::screen
