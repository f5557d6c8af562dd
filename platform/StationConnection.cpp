// The asking side of the window station (see StationConnection.h).

#include "platform/StationConnection.h"

#include "platform/LocalSocket.h"
#include "platform/MessagePump.h"
#include "platform/WindowStation.h"

#include <poll.h>

namespace platform::station {

namespace {

// How long one write or read of a request may block once the peer is there.
constexpr int kTransferTimeoutMs = 2000;

std::optional<UniqueFd> deliver(const Request& request) {
    auto station = WindowStation::current();
    Connection connection = connectTo(station.socketPath(request.message.window));
    if (connection.outcome == ConnectOutcome::NobodyListening)
        station.remove(request.message.window);
    if (connection.outcome != ConnectOutcome::Connected)
        return std::nullopt;
    setTransferTimeout(connection.socket.get(), kTransferTimeoutMs);
    if (!writeAll(connection.socket.get(), encodeRequest(request)))
        return std::nullopt;
    return std::move(connection.socket);
}

bool readable(int fd) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0;
}

} // namespace

std::optional<int64_t> ask(const Request& request) {
    auto socket = deliver(request);
    if (!socket)
        return std::nullopt;
    auto queue = MessageQueue::current();
    while (!readable(socket->get())) {
        serviceIncoming(*queue);
        waitForActivity(*queue, std::nullopt, socket->get());
    }
    std::array<std::byte, kAnswerSize> answer;
    if (!readAll(socket->get(), answer))
        return std::nullopt;
    return decodeAnswer(answer);
}

bool tell(const Request& request) {
    return deliver(request).has_value();
}

} // namespace platform::station
