/*
 * Runs a thread that posts kWakeupMessage to a window each time the product's named wake-up event
 * fires, until stop signals m_stop; m_finished, guarded by m_mutex and announced on m_ended, lets
 * stop wait with a timeout.
 */
#include "library/app/WakeupWatcher.h"

namespace app {

WakeupWatcher::~WakeupWatcher()
{
    // Destruction waits up to a minute.
    stop(std::chrono::milliseconds(60000));
}

void WakeupWatcher::start(std::u16string product, platform::WindowHandle window)
{
    m_finished = false;
    m_thread = std::thread(&WakeupWatcher::watch, this, std::move(product), window);
}

void WakeupWatcher::watch(std::u16string product, platform::WindowHandle window)
{
    std::u16string eventName = product + u"_Wakeup";
    std::u16string application = u"\\\\.\\Notifications\\NamedEvents\\" + eventName;
    auto wakeup = platform::registerWakeupNotification(application)
        ? platform::NamedEvent::create(eventName)
        : std::nullopt;
    // Any result other than 1, the wake-up event's index, ends the loop, including the stop event
    // at 0.
    while (wakeup && platform::waitForAny({&m_stop, &*wakeup}) == 1) {
        platform::postMessage(window, kWakeupMessage, 0, 0);
        wakeup->reset();
    }
    if (wakeup)
        platform::clearWakeupNotification(application);
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_ended.notify_all();
}

void WakeupWatcher::stop(std::chrono::milliseconds timeout)
{
    if (!m_thread.joinable())
        return;
    m_stop.set();
    std::unique_lock lock(m_mutex);
    bool ended = m_ended.wait_for(lock, timeout, [this] { return m_finished; });
    lock.unlock();
    if (ended)
        m_thread.join();
    else
        m_thread.detach();
}

} // namespace app
