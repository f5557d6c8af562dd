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
    // Example: with a deadline 5 s away the hand-over gets 2 s; 1 s away, it gets 1 s; with no
    // deadline, 2 s.
    auto limit = Clock::now() + kHandOverLimit;
    return deadline ? std::min(*deadline, limit) : limit;
}

std::optional<UniqueFd> deliver(const Request& request, Deadline deadline, WindowHandle topLevel) {
    auto station = WindowStation::current();
    Connection connection = connectTo(station.socketPath(topLevel));
    // Only nobody listening removes the entry; any other failed outcome leaves the station as it
    // is.
    if (connection.outcome == ConnectOutcome::NobodyListening)
        station.remove(topLevel);
    if (connection.outcome != ConnectOutcome::Connected)
        return std::nullopt;
    // The write is bounded even without a deadline, so a reader that stopped reading fails the
    // request within kHandOverLimit.
    if (!writeAll(connection.socket.get(), encodeRequest(request), handOverDeadline(deadline)))
        return std::nullopt;
    return std::move(connection.socket);
}

} // namespace

std::optional<Answer> ask(const Request& request, Deadline deadline, WindowHandle topLevel) {
    auto socket = deliver(request, deadline, topLevel ? topLevel : request.message.window);
    if (!socket)
        return std::nullopt;
    auto queue = MessageQueue::current();
    // Readability is polled without waiting; between polls this thread serves incoming sent
    // messages, so a send aimed at it while it waits is answered rather than stalled.
    while (!waitReadable(socket->get(), Clock::now())) {
        if (deadline && Clock::now() >= *deadline)
            return std::nullopt;
        serviceIncoming(*queue);
        // Sleeps until this queue has activity, the socket becomes readable or the deadline comes.
        waitForActivity(*queue, deadline, socket->get());
    }
    std::array<std::byte, kAnswerHeaderSize> header;
    uint32_t payloadSize = 0;
    std::optional<int64_t> result;
    // Once the answer has started, its header must arrive within the hand-over bound.
    if (!readAll(socket->get(), header, handOverDeadline(deadline)) ||
        !(result = decodeAnswerHeader(header, payloadSize)))
        return std::nullopt;
    // The length is already capped at kMaxAnswerPayload by decodeAnswerHeader before this buffer
    // is allocated.
    Answer answer{*result, std::vector<std::byte>(payloadSize)};
    // A long answer keeps coming as long as its bytes keep coming.
    if (!readAll(socket->get(), answer.payload,
                 deadline ? Deadline(std::max(*deadline, Clock::now() + kHandOverLimit))
                          : Deadline(Clock::now() + kHandOverLimit)))
        return std::nullopt;
    return answer;
}

bool tell(const Request& request) {
    // No deadline: success means only that the request was written; the socket closes as soon as
    // the returned value is dropped.
    return deliver(request, std::nullopt, request.message.window).has_value();
}

} // namespace platform::station
