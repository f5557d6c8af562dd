// Events for threads and for the device's notifications.
//
// An Event is a manual-reset event of this process. A NamedEvent is one the
// whole device can reach by name (a FIFO in the window station that every
// process creating the same name shares, set while it holds a byte); the device's wake-up
// notification signals every named event registered for it (registerWakeupNotification), which is
// what `zento wake` does.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Event {
public:
    Event();
    Event(Event&&) noexcept;
    Event& operator=(Event&&) noexcept;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    virtual ~Event();
    virtual void set();
    virtual void reset();
    int descriptor() const { return m_fd; }

protected:
    explicit Event(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

class NamedEvent : public Event {
public:
    static std::optional<NamedEvent> create(std::u16string_view name);
    // Signals a named event of the device from any process.
    static bool signal(std::u16string_view name);
    NamedEvent(NamedEvent&&) noexcept;
    ~NamedEvent() override;
    void set() override;
    void reset() override;

private:
    explicit NamedEvent(int fd) : Event(fd) {}
};

// Waits until one of the events is set; returns its position, or -1 on
// time-out (no time-out when none is given) and at once for no events.
int waitForAny(const std::vector<const Event*>& events,
               std::optional<std::chrono::milliseconds> timeout = std::nullopt);

// The device's wake-up notification: "\\.\Notifications\NamedEvents\<name>"
// names the event that wake-up signals.
bool registerWakeupNotification(std::u16string_view application);
bool clearWakeupNotification(std::u16string_view application);
// Signals every registered wake-up event; returns how many were signalled.
int signalWakeup();

} // namespace platform
