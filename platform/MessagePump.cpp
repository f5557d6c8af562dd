// The work a thread's loop does between messages (see MessagePump.h).

#include "platform/MessagePump.h"

#include "platform/Messages.h"
#include "platform/StationServer.h"
#include "platform/Trace.h"
#include "platform/WindowRegistry.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace platform {

namespace {

bool traced(uint32_t message) {
    return message == WM_CLOSE || message == WM_COMMAND || message >= WM_USER;
}

void serviceSentMessages(MessageQueue& queue) {
    while (auto sent = queue.takeSent()) {
        const Message& message = sent->message;
        sent->answer(callProcedure(message.window, message.id, message.wParam, message.lParam));
    }
}

// Accepts and serves one waiting connection; false when none was waiting.
// The sockets are looked up afresh each time, since serving a request may
// destroy a window and close its socket.
bool serviceOneConnection(MessageQueue& queue) {
    for (const ListeningWindow& listening : WindowRegistry::the().listenersOf(queue)) {
        UniqueFd connection(::accept4(listening.socket, nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection)
            continue;
        station::serveConnection(connection.get(), listening.handle);
        return true;
    }
    return false;
}

int timeoutUntil(std::optional<TimerQueue::Clock::time_point> deadline) {
    if (!deadline)
        return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - TimerQueue::Clock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT32_MAX));
}

} // namespace

int64_t callProcedure(WindowHandle window, uint32_t message, int64_t wParam, int64_t lParam) {
    auto target = WindowRegistry::the().procedureTarget(window);
    if (!target)
        return 0;
    if (target->topLevel && traced(message))
        trace::message(target->className, message, wParam, lParam);
    if (!target->procedure)
        return defaultWindowProcedure(window, message, wParam, lParam);
    return target->procedure(window, message, wParam, lParam);
}

void serviceIncoming(MessageQueue& queue) {
    queue.clearWake();
    do
        serviceSentMessages(queue);
    while (serviceOneConnection(queue));
}

void waitForActivity(MessageQueue& queue, std::optional<TimerQueue::Clock::time_point> deadline,
                     int extraDescriptor) {
    std::vector<pollfd> watched{{queue.wakeDescriptor(), POLLIN, 0}};
    for (const ListeningWindow& listening : WindowRegistry::the().listenersOf(queue))
        watched.push_back({listening.socket, POLLIN, 0});
    if (extraDescriptor >= 0)
        watched.push_back({extraDescriptor, POLLIN, 0});
    while (::poll(watched.data(), watched.size(), timeoutUntil(deadline)) < 0 && errno == EINTR) {
    }
}

} // namespace platform
