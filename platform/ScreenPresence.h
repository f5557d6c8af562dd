// Whether a screen serves the device: `zento serve` leaves a note in the
// station folder (station/screen.json: its process id and start time, and
// the address it serves) while it runs. Message boxes then wait for the
// screen's answer instead of answering themselves.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Leaves the note for this process; false when it cannot be written.
bool announceScreen(const std::string& address);
// Takes the note away when it is this process's.
void withdrawScreen();
// The address of the screen serving the device, when one runs.
std::optional<std::string> servingScreen();

} // namespace platform
