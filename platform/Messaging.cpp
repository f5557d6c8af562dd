// Sending, posting and dispatching messages: the three roads to a window's
// procedure.
//
//   sendMessage   to a window of this thread: the procedure is called at once;
//                 of another thread: handed to that thread's queue, and this
//                 thread serves its own incoming sent messages until the
//                 answer is there; of another process: asked through the
//                 window station, likewise serving while it waits.
//                 sendMessageTimeout gives up waiting at a deadline.
//   postMessage   queued for the owning thread's loop (through the station
//                 for another process's window); safe from any thread.
//   dispatchMessage  calls the procedure of a message the loop took.

#include "platform/Dialog.h"
#include "platform/MessagePump.h"
#include "platform/StationConnection.h"
#include "platform/WindowRegistry.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// A message the receiving thread answers after the deadline is answered
// into a SentMessage nobody waits for any more; the shared ownership keeps
// that safe.
std::optional<int64_t> sendToOtherThread(MessageQueue& owner, const Message& message,
                                         Deadline deadline) {
    auto self = MessageQueue::current();
    auto sent = std::make_shared<SentMessage>();
    sent->message = message;
    sent->sender = self;
    if (!owner.deliverSent(sent))
        return std::nullopt;
    while (!sent->answered.load(std::memory_order_acquire)) {
        serviceIncoming(*self);
        if (sent->answered.load(std::memory_order_acquire))
            break;
        if (deadline && Clock::now() >= *deadline)
            return std::nullopt;
        waitForActivity(*self, deadline);
    }
    return sent->result;
}

std::optional<int64_t> send(WindowHandle window, uint32_t message, int64_t wParam, int64_t lParam,
                            Deadline deadline) {
    window = WindowRegistry::canonical(window);
    if (!window)
        return std::nullopt;
    if (!WindowRegistry::belongsToThisProcess(window)) {
        station::Request request{station::RequestKind::Send, {window, message, wParam, lParam}, {}};
        auto answer = station::ask(request, deadline);
        return answer ? std::optional<int64_t>(answer->result) : std::nullopt;
    }
    auto owner = WindowRegistry::the().queueOf(window);
    if (!owner)
        return std::nullopt;
    if (owner == MessageQueue::current())
        return callProcedure(window, message, wParam, lParam);
    return sendToOtherThread(*owner, {window, message, wParam, lParam}, deadline);
}

} // namespace

int64_t sendMessage(WindowHandle window, uint32_t message, int64_t wParam, int64_t lParam) {
    return send(window, message, wParam, lParam, std::nullopt).value_or(0);
}

std::optional<int64_t> sendMessageTimeout(WindowHandle window, uint32_t message, int64_t wParam,
                                          int64_t lParam, std::chrono::milliseconds timeout) {
    return send(window, message, wParam, lParam, Clock::now() + timeout);
}

bool postMessage(WindowHandle window, uint32_t message, int64_t wParam, int64_t lParam) {
    window = WindowRegistry::canonical(window);
    if (!window)
        return false;
    if (!WindowRegistry::belongsToThisProcess(window))
        return station::tell({station::RequestKind::Post, {window, message, wParam, lParam}, {}});
    auto owner = WindowRegistry::the().queueOf(window);
    return owner && owner->post({window, message, wParam, lParam});
}

int64_t dispatchMessage(const Message& message) {
    WindowHandle window = WindowRegistry::canonical(message.window);
    if (!window || !WindowRegistry::belongsToThisProcess(window))
        return 0;
    if (message.id == WM_PAINT) {
        paintWindow(window);
        return 0;
    }
    if (isDialogMessage(message))
        return 0;
    return callProcedure(window, message.id, message.wParam, message.lParam);
}

} // namespace platform
