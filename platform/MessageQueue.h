// The message queue of one thread: what other threads and processes hand
// to it, and the wake-up descriptor its loop sleeps on.
//
// It holds, each under one mutex so any thread may add to it:
//   - sent messages from other threads, each waiting for its answer;
//   - posted messages, first in first out (WM_QUIT among them);
//   - the thread's timers;
//   - the state of the modifier keys as the loop has taken key messages;
//   - the window with the keyboard focus and the one capturing the pen.
// Adding anything writes the eventfd, so a loop asleep in poll() wakes.
// A queue whose thread has ended is closed: sent messages are answered 0,
// nothing more is accepted, and the thread's windows are forgotten.
#pragma once

#include "platform/SentMessage.h"
#include "platform/TimerQueue.h"
#include "platform/UniqueFd.h"

#include <deque>
#include <memory>
#include <mutex>

namespace platform {

class MessageQueue {
public:
    MessageQueue();
    // The queue of the calling thread, made on its first use.
    static std::shared_ptr<MessageQueue> current();
    // Gives the forking thread of a new child process a queue of its own:
    // the parent's was copied, with descriptors the parent still uses.
    static void replaceCurrentAfterFork();

    bool post(const Message&);
    // Puts a message before all posted ones (WM_QUIT handed back by a
    // nested loop).
    void postFront(const Message&);
    bool deliverSent(std::shared_ptr<SentMessage>);
    std::shared_ptr<SentMessage> takeSent();
    std::optional<Message> takePosted();
    void removePostedFor(WindowHandle);

    void setTimer(WindowHandle, uintptr_t id, std::chrono::milliseconds interval);
    bool killTimer(WindowHandle, uintptr_t id);
    void killTimersOf(WindowHandle);
    std::optional<Message> takeDueTimer();
    std::optional<TimerQueue::Clock::time_point> nextTimerDue();

    uint32_t modifiers();

    // The thread's keyboard focus and pen capture (0 for none).
    WindowHandle focus();
    void setFocus(WindowHandle);
    WindowHandle capture();
    void setCapture(WindowHandle);

    int wakeDescriptor() const { return m_wake.get(); }
    void wake();
    void clearWake();
    void close();

private:
    void trackKeys(const Message&);

    std::mutex m_mutex;
    std::deque<std::shared_ptr<SentMessage>> m_sent;
    std::deque<Message> m_posted;
    TimerQueue m_timers;
    uint32_t m_modifiers = 0;
    WindowHandle m_focus = 0;
    WindowHandle m_capture = 0;
    bool m_closed = false;
    UniqueFd m_wake;
};

} // namespace platform
