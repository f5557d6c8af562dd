// The serving side of the window station: requests that other processes make
// of the top-level windows of this thread (requests in StationProtocol.h).
//
// Connections accepted on the windows' sockets wait in this thread's inbox
// and are read without ever blocking, as their bytes arrive, while the loop
// goes on with everything else. A request is carried out once it has
// arrived whole, and its answer is written as the peer takes it, again
// without blocking. A request that has not arrived whole within
// kRequestDeadline of its connection being accepted, an answer not taken
// within kRequestDeadline, a malformed request and one naming a window not
// shown in the listening window are dropped. At most kMostWaitingConnections
// wait at once (a new connection pushes out the oldest), holding at most
// kMostWaitingBytes between them (a request that would pass it is
// dropped). So no peer (slow, idle, stopped or hostile) can hold this
// thread's loop or its memory.
#pragma once

#include "platform/MessageQueue.h"

#include <chrono>
#include <optional>
#include <poll.h>
#include <vector>

namespace platform::station {

constexpr std::chrono::milliseconds kRequestDeadline{2000};
constexpr size_t kMostWaitingConnections = 32;
constexpr size_t kMostWaitingBytes = 32u << 20;

// Accepts the connections waiting on the sockets of the queue's windows,
// reads what has arrived on those accepted before, and carries out the first
// request that is whole; true when one was carried out.
bool serveArrivedRequest(MessageQueue&);

// The accepted connections still waiting for bytes, for the loop's poll().
void addWaitingConnections(std::vector<pollfd>&);
// When the oldest waiting connection runs out of time.
std::optional<std::chrono::steady_clock::time_point> nextRequestDeadline();

} // namespace platform::station
