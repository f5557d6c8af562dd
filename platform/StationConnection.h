// The asking side of the window station: a request to a top-level window of
// another process, made on a fresh connection to the window's socket
// (requests in StationProtocol.h). A window whose socket is gone or refuses
// connections belongs to a dead process; its station entry is removed.
#pragma once

#include "platform/StationProtocol.h"

#include <optional>

namespace platform::station {

// A "=>" request: waits for the answer, serving this thread's incoming sent
// messages meanwhile. None when the window or its process is gone.
std::optional<int64_t> ask(const Request&);
// A "=|" request: hands it over and returns; false when nobody listens.
bool tell(const Request&);

} // namespace platform::station
