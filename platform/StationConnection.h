// The asking side of the window station: a request to a window of another
// process (or of this one), made on a fresh connection to the socket of the
// top-level window it concerns (requests in StationProtocol.h). A window
// whose socket is gone or refuses connections belongs to a dead process;
// its station entry is removed. Connecting never waits: a process that has
// stopped accepting fails the request at once.
#pragma once

#include "platform/LocalSocket.h"
#include "platform/StationProtocol.h"

#include <optional>

namespace platform::station {

// A "=>" request to the socket of topLevel (the request's window, unless it
// names a window shown in another): waits for the answer until the
// deadline (without one, for as long as the window takes), serving this
// thread's incoming sent messages meanwhile. None when the window or its
// process is gone, or the deadline passed first.
std::optional<Answer> ask(const Request&, Deadline = std::nullopt, WindowHandle topLevel = 0);
// A "=|" request: hands it over and returns; false when nobody listens or
// the request could not be handed over within kHandOverLimit.
bool tell(const Request&);

constexpr std::chrono::milliseconds kHandOverLimit{2000};

} // namespace platform::station
