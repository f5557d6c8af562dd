// The timers of one thread. A timer belongs to a window and an id; once due
// it yields one WM_TIMER (wParam = id) and is due again one interval after
// it was taken, so a slow loop sees no burst of timer messages.
#pragma once

#include "platform/Window.h"

#include <chrono>
#include <optional>
#include <vector>

namespace platform {

class TimerQueue {
public:
    using Clock = std::chrono::steady_clock;
    // Intervals below this are raised to it, so a zero interval cannot
    // keep the loop spinning.
    static constexpr std::chrono::milliseconds kMinimumInterval{10};

    // Starts or restarts the timer (window, id).
    void set(WindowHandle, uintptr_t id, std::chrono::milliseconds interval, Clock::time_point now);
    bool kill(WindowHandle, uintptr_t id);
    void killAllOf(WindowHandle);

    // The WM_TIMER of the earliest due timer, which is rescheduled.
    std::optional<Message> takeDue(Clock::time_point now);
    std::optional<Clock::time_point> nextDue() const;

private:
    struct Timer {
        WindowHandle window = 0;
        uintptr_t id = 0;
        std::chrono::milliseconds interval{};
        Clock::time_point due;
    };
    std::vector<Timer> m_timers;
};

} // namespace platform
