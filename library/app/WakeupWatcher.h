// The wake-up watcher: a thread that waits for the device's wake-up
// notification and tells the main window with one posted message.
//
//   start -> register "\\.\Notifications\NamedEvents\<product>_Wakeup"
//         -> wait on { stop event, wake-up event }
//              wake-up: post WM_USER + 713, reset, wait again
//              stop:    clear the notification, end
// A failed registration ends the thread at once.
#pragma once

#include "platform/Event.h"
#include "platform/Window.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace app {

constexpr uint32_t kWakeupMessage = 0x400 + 713;

class WakeupWatcher {
public:
    WakeupWatcher() = default;
    WakeupWatcher(const WakeupWatcher&) = delete;
    WakeupWatcher& operator=(const WakeupWatcher&) = delete;
    ~WakeupWatcher();

    void start(std::u16string product, platform::WindowHandle window);
    // Signals the stop event and waits for the thread at most timeout; a
    // thread still waiting then is left to end by itself.
    void stop(std::chrono::milliseconds timeout);

private:
    void watch(std::u16string product, platform::WindowHandle window);

    platform::Event m_stop;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_finished = false;
};

} // namespace app
