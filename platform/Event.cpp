// Manual-reset events of this process, and waiting for any of several
// events. An Event is an eventfd: set while its counter is above zero, which
// poll() reports as readable; reset reads the counter back to zero.

#include "platform/Event.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace platform {

// Starts reset, with a counter of 0. The descriptor is non-blocking, so reset on an unset event
// returns at once instead of waiting. If eventfd fails, the descriptor is -1.
Event::Event() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// The moved-from event holds -1, so its destructor closes nothing.
Event::Event(Event&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

Event& Event::operator=(Event&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

Event::~Event() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// Adds one to the counter. Setting an already-set event leaves it set.
void Event::set() {
    uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(m_fd, &one, sizeof(one));
}

// One read zeroes the counter however many sets came before it. On an unset event the read fails
// without blocking.
void Event::reset() {
    uint64_t count;
    [[maybe_unused]] auto got = ::read(m_fd, &count, sizeof(count));
}

int waitForAny(const std::vector<const Event*>& events,
               std::optional<std::chrono::milliseconds> timeout) {
    if (events.empty())
        return -1;
    std::vector<pollfd> watched;
    // A null entry is watched as descriptor -1, which poll ignores, so it never reports as set.
    for (const Event* event : events)
        watched.push_back({event ? event->descriptor() : -1, POLLIN, 0});
    // The deadline is fixed once, and each pass recomputes the time left, so a poll interrupted by
    // a signal does not restart the full timeout. Timeouts are capped at INT32_MAX milliseconds.
    constexpr std::chrono::milliseconds kLongest{INT32_MAX};
    auto deadline = std::chrono::steady_clock::now() +
                    std::min(timeout.value_or(std::chrono::milliseconds(0)), kLongest);
    for (;;) {
        int waitMs = -1;
        if (timeout) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            waitMs = static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT32_MAX));
        }
        int ready = ::poll(watched.data(), watched.size(), waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        // When several events are set, the lowest position wins.
        for (size_t i = 0; i < watched.size(); ++i)
            if (watched[i].revents & POLLIN)
                return static_cast<int>(i);
        return -1;
    }
}

} // namespace platform
