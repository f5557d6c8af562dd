// The serving side of the window station: requests that other processes make
// of the top-level windows of this thread (requests in StationProtocol.h).
//
// Connections accepted on the windows' sockets wait in this thread's inbox
// and are read without ever blocking, as their bytes arrive, while the loop
// goes on with everything else. A request is carried out and answered once
// it has arrived whole; one that has not arrived whole within
// kRequestDeadline of its connection being accepted, is malformed, or names
// another window is dropped unanswered. At most kMostWaitingConnections wait
// at once: a new connection pushes out the oldest. So no peer (slow, idle,
// stopped or hostile) can hold this thread's loop.
#pragma once

#include "platform/MessageQueue.h"

#include <chrono>
#include <optional>
#include <poll.h>
#include <vector>

namespace platform::station {

constexpr std::chrono::milliseconds kRequestDeadline{2000};
constexpr size_t kMostWaitingConnections = 32;

// Accepts the connections waiting on the sockets of the queue's windows,
// reads what has arrived on those accepted before, and carries out the first
// request that is whole; true when one was carried out.
bool serveArrivedRequest(MessageQueue&);

// The accepted connections still waiting for bytes, for the loop's poll().
void addWaitingConnections(std::vector<pollfd>&);
// When the oldest waiting connection runs out of time.
std::optional<std::chrono::steady_clock::time_point> nextRequestDeadline();

} // namespace platform::station
