// The loop of a thread: taking messages, timers, accelerators and nested
// modal loops.
//
// getMessage serves, in this order, until it has a message to return:
//   1. sent messages from other threads and requests from other processes,
//      dispatched or answered at once (they never reach the caller);
//   2. the oldest posted message (WM_QUIT ends the loop: getMessage answers
//      false with the exit code in wParam);
//   3. WM_PAINT for a window of the thread marked to be painted, only when
//      nothing is posted;
//   4. the WM_TIMER of the earliest due timer, likewise;
//   5. otherwise it sleeps until something arrives or a timer falls due.

#include "platform/MessagePump.h"
#include "platform/Messages.h"
#include "platform/WindowRegistry.h"

namespace platform {

namespace {

std::optional<Message> takeReadyMessage(MessageQueue& queue) {
    serviceIncoming(queue);
    if (auto posted = queue.takePosted())
        return posted;
    if (WindowHandle window = WindowRegistry::the().takeWindowNeedingPaint(queue))
        return Message{window, WM_PAINT, 0, 0};
    return queue.takeDueTimer();
}

} // namespace

bool getMessage(Message& message) {
    auto queue = MessageQueue::current();
    for (;;) {
        if (auto ready = takeReadyMessage(*queue)) {
            message = *ready;
            return message.id != WM_QUIT;
        }
        waitForActivity(*queue, queue->nextTimerDue());
    }
}

bool peekMessage(Message& message) {
    auto ready = takeReadyMessage(*MessageQueue::current());
    if (ready)
        message = *ready;
    return ready.has_value();
}

void postQuitMessage(int exitCode) {
    MessageQueue::current()->post({0, WM_QUIT, exitCode, 0});
}

// The condition is checked again after every message and every request
// served, since a request from another process (an answer to a message box,
// say) may be what ends the loop.
void runModalLoop(const std::function<bool()>& done) {
    auto queue = MessageQueue::current();
    while (!done()) {
        auto ready = takeReadyMessage(*queue);
        if (!ready) {
            if (!done())
                waitForActivity(*queue, queue->nextTimerDue());
            continue;
        }
        if (ready->id == WM_QUIT) {
            queue->postFront(*ready);
            return;
        }
        dispatchMessage(*ready);
    }
}

bool setTimer(WindowHandle window, uintptr_t timerId, uint32_t milliseconds) {
    window = WindowRegistry::canonical(window);
    auto owner = window ? WindowRegistry::the().queueOf(window) : nullptr;
    if (!owner)
        return false;
    owner->setTimer(window, timerId, std::chrono::milliseconds(milliseconds));
    return true;
}

bool killTimer(WindowHandle window, uintptr_t timerId) {
    window = WindowRegistry::canonical(window);
    auto owner = window ? WindowRegistry::the().queueOf(window) : nullptr;
    return owner && owner->killTimer(window, timerId);
}

bool translateAccelerator(WindowHandle window, const AcceleratorTable& table,
                          const Message& message) {
    if (message.id != WM_KEYDOWN || !isWindow(window))
        return false;
    uint32_t modifiers = MessageQueue::current()->modifiers();
    for (const Accelerator& accelerator : table) {
        if (accelerator.key == static_cast<uint64_t>(message.wParam) &&
            accelerator.modifiers == modifiers) {
            sendMessage(window, WM_COMMAND, accelerator.command, 0);
            return true;
        }
    }
    return false;
}

} // namespace platform
