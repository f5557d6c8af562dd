// How the screen learns that something on the device changed. Every change
// a person could see (a window made, moved, shown, renamed or destroyed, a
// control's state, a new drawing, a pop-up) moves this process's change
// generation on. When the thread's loop next goes idle it tells the screen,
// if one serves the device, with one datagram on the station's screen
// socket; changes in between are told once. The screen then asks the
// foreground window for what it shows now.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>

namespace platform {

void noteWindowChanged();
uint64_t changeGeneration();

// Sends the pending notice, if any (called by a loop about to sleep).
void flushChangeNotice();

// The datagram socket the screen listens on. A change notice is 16 bytes,
// the process id and the generation (uint64 each); a request to the screen
// (Shell.h) is a JSON object.
std::filesystem::path screenNoticeSocket();

// Sends a JSON request to the screen; false when no screen listens.
bool askScreen(const nlohmann::json& request);

} // namespace platform
