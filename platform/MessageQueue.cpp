// The message queue of one thread (see MessageQueue.h).

#include "platform/MessageQueue.h"

#include "platform/Messages.h"
#include "platform/WindowRegistry.h"

#include <sys/eventfd.h>

namespace platform {

namespace {

// When its thread ends the queue is closed, so senders waiting on it get 0,
// and the thread's windows are forgotten.
struct ThreadQueue {
    std::shared_ptr<MessageQueue> queue;
    // Runs at thread exit for the thread_local below; a thread that never asked for its queue has
    // none, and nothing is done.
    ~ThreadQueue() {
        if (!queue)
            return;
        // Closing comes first, so senders blocked on this thread are answered 0 before its windows
        // are forgotten.
        queue->close();
        WindowRegistry::the().forgetWindowsOf(*queue);
    }
};

thread_local ThreadQueue t_queue;

// Any key other than Shift, Control or Alt maps to 0, which leaves m_modifiers unchanged in
// trackKeys.
uint32_t modifierOf(int64_t virtualKey) {
    switch (virtualKey) {
    case VK_SHIFT:
        return Accelerator::kShift;
    case VK_CONTROL:
        return Accelerator::kControl;
    case VK_MENU:
        return Accelerator::kAlt;
    default:
        return 0;
    }
}

} // namespace

void SentMessage::answer(int64_t value) {
    result = value;
    // result is written before the release store, so a sender that reads answered with acquire
    // ordering also sees the result; waking the sender lets its poll return.
    answered.store(true, std::memory_order_release);
    if (sender)
        sender->wake();
}

// Non-blocking, so clearWake's read returns at once when nothing has been written; repeated writes
// add up, and one read resets the counter.
MessageQueue::MessageQueue() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

std::shared_ptr<MessageQueue> MessageQueue::current() {
    if (!t_queue.queue)
        t_queue.queue = std::make_shared<MessageQueue>();
    return t_queue.queue;
}

void MessageQueue::replaceCurrentAfterFork() {
    // Not closed: closing would answer the parent's waiting senders through
    // descriptors the child shares with the parent.
    t_queue.queue = std::make_shared<MessageQueue>();
}

bool MessageQueue::post(const Message& message) {
    {
        std::lock_guard lock(m_mutex);
        // A closed queue refuses new messages and post answers false; postFront does not check,
        // since it only hands back the current thread's own WM_QUIT.
        if (m_closed)
            return false;
        m_posted.push_back(message);
    }
    wake();
    return true;
}

void MessageQueue::postFront(const Message& message) {
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_front(message);
    }
    wake();
}

bool MessageQueue::deliverSent(std::shared_ptr<SentMessage> sent) {
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_sent.push_back(std::move(sent));
    }
    wake();
    return true;
}

std::shared_ptr<SentMessage> MessageQueue::takeSent() {
    std::lock_guard lock(m_mutex);
    if (m_sent.empty())
        return nullptr;
    auto sent = std::move(m_sent.front());
    m_sent.pop_front();
    return sent;
}

std::optional<Message> MessageQueue::takePosted() {
    std::lock_guard lock(m_mutex);
    if (m_posted.empty())
        return std::nullopt;
    Message message = m_posted.front();
    m_posted.pop_front();
    // Modifier state follows key messages as the loop takes them, not as they are posted, so
    // translateAccelerator sees the state at that point in the stream.
    trackKeys(message);
    return message;
}

void MessageQueue::removePostedFor(WindowHandle window) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_posted, [&](const Message& message) { return message.window == window; });
}

void MessageQueue::setTimer(WindowHandle window, uintptr_t id, std::chrono::milliseconds interval) {
    {
        std::lock_guard lock(m_mutex);
        // The interval counts from now; waking lets a sleeping loop recompute its poll deadline
        // from nextTimerDue.
        m_timers.set(window, id, interval, TimerQueue::Clock::now());
    }
    wake();
}

bool MessageQueue::killTimer(WindowHandle window, uintptr_t id) {
    std::lock_guard lock(m_mutex);
    return m_timers.kill(window, id);
}

void MessageQueue::killTimersOf(WindowHandle window) {
    std::lock_guard lock(m_mutex);
    m_timers.killAllOf(window);
}

std::optional<Message> MessageQueue::takeDueTimer() {
    std::lock_guard lock(m_mutex);
    return m_timers.takeDue(TimerQueue::Clock::now());
}

std::optional<TimerQueue::Clock::time_point> MessageQueue::nextTimerDue() {
    std::lock_guard lock(m_mutex);
    return m_timers.nextDue();
}

uint32_t MessageQueue::modifiers() {
    std::lock_guard lock(m_mutex);
    return m_modifiers;
}

void MessageQueue::trackKeys(const Message& message) {
    uint32_t modifier = modifierOf(message.wParam);
    if (message.id == WM_KEYDOWN)
        m_modifiers |= modifier;
    else if (message.id == WM_KEYUP)
        m_modifiers &= ~modifier;
}

void MessageQueue::wake() {
    uint64_t one = 1;
    // Adds one to the eventfd counter, which makes the descriptor readable for poll.
    [[maybe_unused]] auto written = ::write(m_wake.get(), &one, sizeof(one));
}

void MessageQueue::clearWake() {
    uint64_t count;
    // Reads and resets the counter; when it is already zero the non-blocking read fails and the
    // result is ignored.
    [[maybe_unused]] auto got = ::read(m_wake.get(), &count, sizeof(count));
}

void MessageQueue::close() {
    std::deque<std::shared_ptr<SentMessage>> unanswered;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        // Pending sent messages are moved out under the lock and answered after it is released;
        // posted messages stay, but post and deliverSent refuse anything new.
        unanswered.swap(m_sent);
    }
    for (auto& sent : unanswered)
        sent->answer(0);
}

WindowHandle MessageQueue::focus() {
    std::lock_guard lock(m_mutex);
    return m_focus;
}

void MessageQueue::setFocus(WindowHandle window) {
    std::lock_guard lock(m_mutex);
    m_focus = window;
}

WindowHandle MessageQueue::capture() {
    std::lock_guard lock(m_mutex);
    return m_capture;
}

void MessageQueue::setCapture(WindowHandle window) {
    std::lock_guard lock(m_mutex);
    m_capture = window;
}

} // namespace platform
