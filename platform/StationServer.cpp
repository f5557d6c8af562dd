// The serving side of the window station (see StationServer.h).

#include "platform/StationServer.h"

#include "platform/LocalSocket.h"
#include "platform/MessagePump.h"
#include "platform/StationProtocol.h"
#include "platform/WindowRegistry.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>

namespace platform::station {

namespace {

using Clock = std::chrono::steady_clock;

// One accepted connection and the bytes of its request so far.
struct WaitingConnection {
    UniqueFd socket;
    WindowHandle window = 0; // whose socket accepted it
    Clock::time_point deadline;
    std::vector<std::byte> bytes;  // what has arrived
    size_t expected = kHeaderSize; // the header, then the header and the text
};

enum class Progress { Waiting, Whole, Dropped };

// The connections of this thread's windows. Serving a request may run a
// nested loop that serves others, so a request is taken out of the inbox
// before it is carried out, and no iterator is held across a request.
thread_local std::vector<WaitingConnection> t_inbox;

void acceptWaiting(const ListeningWindow& listening) {
    for (size_t accepted = 0; accepted < kMostWaitingConnections; ++accepted) {
        UniqueFd connection(
            ::accept4(listening.socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!connection)
            return;
        if (t_inbox.size() == kMostWaitingConnections)
            t_inbox.erase(t_inbox.begin());
        WaitingConnection waiting;
        waiting.socket = std::move(connection);
        waiting.window = listening.handle;
        waiting.deadline = Clock::now() + kRequestDeadline;
        t_inbox.push_back(std::move(waiting));
    }
}

// Reads what has arrived on the connection without blocking.
Progress readArrived(WaitingConnection& waiting) {
    while (waiting.bytes.size() < waiting.expected) {
        size_t have = waiting.bytes.size();
        waiting.bytes.resize(waiting.expected);
        ssize_t got = ::recv(waiting.socket.get(), waiting.bytes.data() + have,
                             waiting.expected - have, MSG_DONTWAIT);
        waiting.bytes.resize(have + std::max<ssize_t>(got, 0));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Clock::now() < waiting.deadline ? Progress::Waiting : Progress::Dropped;
        if (got <= 0)
            return Progress::Dropped;
        if (waiting.bytes.size() == kHeaderSize && waiting.expected == kHeaderSize) {
            uint32_t textUnits = 0;
            std::span<const std::byte, kHeaderSize> header(waiting.bytes.data(), kHeaderSize);
            if (!decodeHeader(header, textUnits))
                return Progress::Dropped;
            waiting.expected = kHeaderSize + 2 * size_t(textUnits);
        }
    }
    return Progress::Whole;
}

std::optional<Request> decodeRequest(const std::vector<std::byte>& bytes) {
    uint32_t textUnits = 0;
    auto request =
        decodeHeader(std::span<const std::byte, kHeaderSize>(bytes.data(), kHeaderSize), textUnits);
    if (request)
        request->text = decodeText(std::span(bytes).subspan(kHeaderSize));
    return request;
}

std::optional<ShowCommand> showCommandOf(int64_t value) {
    switch (value) {
    case static_cast<int64_t>(ShowCommand::Hide):
    case static_cast<int64_t>(ShowCommand::ShowNormal):
    case static_cast<int64_t>(ShowCommand::Show):
        return static_cast<ShowCommand>(value);
    default:
        return std::nullopt;
    }
}

std::optional<int64_t> carryOut(const Request& request, WindowHandle window) {
    const Message& message = request.message;
    switch (request.kind) {
    case RequestKind::Send:
        return callProcedure(window, message.id, message.wParam, message.lParam);
    case RequestKind::Post:
        postMessage(window, message.id, message.wParam, message.lParam);
        return std::nullopt;
    case RequestKind::Show: {
        auto command = showCommandOf(message.id);
        return command && showWindow(window, *command) ? 1 : 0;
    }
    case RequestKind::SetText:
        return setWindowText(window, request.text) ? 1 : 0;
    }
    return std::nullopt;
}

// The answer is 8 bytes on a fresh connection: it fits the socket's buffer,
// and a peer that no longer reads simply loses it.
void serve(const WaitingConnection& whole) {
    auto request = decodeRequest(whole.bytes);
    if (!request || WindowRegistry::canonical(request->message.window) != whole.window)
        return;
    if (auto answer = carryOut(*request, whole.window)) {
        auto bytes = encodeAnswer(*answer);
        ssize_t sent =
            ::send(whole.socket.get(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        (void)sent;
    }
}

} // namespace

bool serveArrivedRequest(MessageQueue& queue) {
    for (const ListeningWindow& listening : WindowRegistry::the().listenersOf(queue))
        acceptWaiting(listening);
    for (size_t i = 0; i < t_inbox.size();) {
        Progress progress = readArrived(t_inbox[i]);
        if (progress == Progress::Waiting) {
            ++i;
            continue;
        }
        WaitingConnection taken = std::move(t_inbox[i]);
        t_inbox.erase(t_inbox.begin() + static_cast<ptrdiff_t>(i));
        if (progress == Progress::Whole) {
            serve(taken);
            return true;
        }
    }
    return false;
}

void addWaitingConnections(std::vector<pollfd>& watched) {
    for (const WaitingConnection& waiting : t_inbox)
        watched.push_back({waiting.socket.get(), POLLIN, 0});
}

std::optional<Clock::time_point> nextRequestDeadline() {
    std::optional<Clock::time_point> next;
    for (const WaitingConnection& waiting : t_inbox)
        next = next ? std::min(*next, waiting.deadline) : waiting.deadline;
    return next;
}

} // namespace platform::station
