// The serving side of the window station: one request that another process
// made of a top-level window of this thread, read from its connection,
// checked, carried out and answered (requests in StationProtocol.h).
#pragma once

#include "platform/Window.h"

namespace platform::station {

// Serves the connection accepted on window's socket. A request that names
// another window, is malformed or stalls is dropped unanswered.
void serveConnection(int connection, WindowHandle window);

} // namespace platform::station
