// The timers of one thread (see TimerQueue.h).

#include "platform/TimerQueue.h"

#include "platform/Messages.h"

#include <algorithm>

namespace platform {

void TimerQueue::set(WindowHandle window, uintptr_t id, std::chrono::milliseconds interval,
                     Clock::time_point now) {
    // Removing any timer of the same window and id first keeps at most one per pair, so setting
    // again restarts it.
    kill(window, id);
    // A 0 ms request runs every 10 ms, first due 10 ms after now.
    interval = std::max(interval, kMinimumInterval);
    m_timers.push_back({window, id, interval, now + interval});
}

bool TimerQueue::kill(WindowHandle window, uintptr_t id) {
    // True when a timer was removed.
    return std::erase_if(m_timers, [&](const Timer& timer) {
               return timer.window == window && timer.id == id;
           }) > 0;
}

void TimerQueue::killAllOf(WindowHandle window) {
    std::erase_if(m_timers, [&](const Timer& timer) { return timer.window == window; });
}

std::optional<Message> TimerQueue::takeDue(Clock::time_point now) {
    // A linear scan; of timers due at the same time, the first set wins.
    auto earliest = std::min_element(m_timers.begin(), m_timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (earliest == m_timers.end() || earliest->due > now)
        return std::nullopt;
    // Rescheduled from now rather than from its old due time, so intervals missed by a slow loop
    // yield a single message.
    earliest->due = now + earliest->interval;
    return Message{earliest->window, WM_TIMER, static_cast<int64_t>(earliest->id), 0};
}

std::optional<TimerQueue::Clock::time_point> TimerQueue::nextDue() const {
    auto earliest = std::min_element(m_timers.begin(), m_timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (earliest == m_timers.end())
        return std::nullopt;
    return earliest->due;
}

} // namespace platform
