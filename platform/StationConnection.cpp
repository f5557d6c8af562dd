// The asking side of the window station (see StationConnection.h).

#include "platform/StationConnection.h"

#include "platform/MessagePump.h"
#include "platform/WindowStation.h"

#include <algorithm>

namespace platform::station {

namespace {

using Clock = std::chrono::steady_clock;

// The earlier of a deadline and the hand-over limit from now.
Clock::time_point handOverDeadline(Deadline deadline) {
    auto limit = Clock::now() + kHandOverLimit;
    return deadline ? std::min(*deadline, limit) : limit;
}

std::optional<UniqueFd> deliver(const Request& request, Deadline deadline) {
    auto station = WindowStation::current();
    Connection connection = connectTo(station.socketPath(request.message.window));
    if (connection.outcome == ConnectOutcome::NobodyListening)
        station.remove(request.message.window);
    if (connection.outcome != ConnectOutcome::Connected)
        return std::nullopt;
    if (!writeAll(connection.socket.get(), encodeRequest(request), handOverDeadline(deadline)))
        return std::nullopt;
    return std::move(connection.socket);
}

} // namespace

std::optional<int64_t> ask(const Request& request, Deadline deadline) {
    auto socket = deliver(request, deadline);
    if (!socket)
        return std::nullopt;
    auto queue = MessageQueue::current();
    while (!waitReadable(socket->get(), Clock::now())) {
        if (deadline && Clock::now() >= *deadline)
            return std::nullopt;
        serviceIncoming(*queue);
        waitForActivity(*queue, deadline, socket->get());
    }
    std::array<std::byte, kAnswerSize> answer;
    if (!readAll(socket->get(), answer, handOverDeadline(deadline)))
        return std::nullopt;
    return decodeAnswer(answer);
}

bool tell(const Request& request) {
    return deliver(request, std::nullopt).has_value();
}

} // namespace platform::station
