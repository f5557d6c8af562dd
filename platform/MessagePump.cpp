// The work a thread's loop does between messages (see MessagePump.h).

#include "platform/MessagePump.h"

#include "platform/ChangeNotice.h"
#include "platform/Messages.h"
#include "platform/StationServer.h"
#include "platform/Trace.h"
#include "platform/WindowRegistry.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace platform {

namespace {

bool traced(uint32_t message) {
    // Messages numbered WM_USER and above are all traced, as well as WM_CLOSE and WM_COMMAND.
    return message == WM_CLOSE || message == WM_COMMAND || message >= WM_USER;
}

void serviceSentMessages(MessageQueue& queue) {
    // The procedure's result is handed to answer, which also wakes the sending thread waiting on
    // it.
    while (auto sent = queue.takeSent()) {
        const Message& message = sent->message;
        sent->answer(callProcedure(message.window, message.id, message.wParam, message.lParam));
    }
}

// -1 makes poll wait with no time limit; rounding up means the wait never ends early, so 2.3 ms
// left waits 3 ms. A passed deadline gives 0.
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
    // The eventfd is cleared before serving, so a wake written while serving stays pending and the
    // next poll returns at once instead of missing it.
    queue.clearWake();
    // Repeats because serving one request can bring more sent messages, until serveArrivedRequest
    // reports nothing served.
    do
        serviceSentMessages(queue);
    while (station::serveArrivedRequest(queue));
}

void paintWindow(WindowHandle window) {
    callProcedure(window, WM_PAINT, 0, 0);
    // Runs after the procedure, so needsPaint is cleared even when the procedure drew nothing.
    WindowRegistry::the().change(window, [](WindowRecord& record) { record.needsPaint = false; });
}

void waitForActivity(MessageQueue& queue, std::optional<TimerQueue::Clock::time_point> deadline,
                     int extraDescriptor) {
    // Changes made while serving are sent to the screen before sleeping, so none wait until the
    // next wake.
    flushChangeNotice();
    std::vector<pollfd> watched{{queue.wakeDescriptor(), POLLIN, 0}};
    for (const ListeningWindow& listening : WindowRegistry::the().listenersOf(queue))
        watched.push_back({listening.socket, POLLIN, 0});
    station::addWaitingConnections(watched);
    if (extraDescriptor >= 0)
        watched.push_back({extraDescriptor, POLLIN, 0});
    // A request still arriving is dropped at its deadline, so the wait ends
    // then at the latest.
    if (auto requestDue = station::nextRequestDeadline())
        deadline = deadline ? std::min(*deadline, *requestDue) : *requestDue;
    // An interrupted poll is retried with the timeout worked out again from the same deadline; any
    // other failure simply ends the wait.
    while (::poll(watched.data(), watched.size(), timeoutUntil(deadline)) < 0 && errno == EINTR) {
    }
}

} // namespace platform
