// A parent window for tests of a control: a top-level window of this
// process that hands every WM_NOTIFY it gets to the test's listener, which
// keeps what it needs and answers for the parent (TRUE refuses a change
// that can be refused). It also runs the thread's loop for what a control
// does later (timers), with a bound.
#pragma once

#include "platform/Messages.h"
#include "platform/Window.h"
#include "platform/controls/Notify.h"

#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

class NotifyRecorder {
public:
    using Listener = std::function<int64_t(const platform::NotifyHeader&)>;

    explicit NotifyRecorder(Listener listener) : m_listener(std::move(listener)) {
        static bool registered = platform::registerWindowClass(
            {u"NOTIFYPARENT",
             [](platform::WindowHandle window, uint32_t message, int64_t wParam,
                int64_t lParam) -> int64_t {
                 if (message == platform::WM_NOTIFY && s_current && lParam)
                     return s_current->m_listener(
                         *reinterpret_cast<const platform::NotifyHeader*>(lParam));
                 return platform::defaultWindowProcedure(window, message, wParam, lParam);
             }});
        (void)registered;
        s_current = this;
        m_window = platform::createWindow(
            {u"NOTIFYPARENT", u"parent", platform::WS_VISIBLE, {0, 0, 240, 320}});
    }
    ~NotifyRecorder() {
        platform::destroyWindow(m_window);
        platform::Message leftover;
        while (platform::peekMessage(leftover))
            platform::dispatchMessage(leftover);
        s_current = nullptr;
    }
    NotifyRecorder(const NotifyRecorder&) = delete;
    NotifyRecorder& operator=(const NotifyRecorder&) = delete;

    platform::WindowHandle window() const { return m_window; }

    // A child control of the parent.
    platform::WindowHandle control(const char16_t* className, uint32_t style, platform::Rect rect,
                                   int id = 100) const {
        return platform::createWindow({className, u"",
                                       platform::WS_CHILD | platform::WS_VISIBLE | style, rect,
                                       m_window, id});
    }

    // Dispatches this thread's messages until done() holds or the limit
    // passes; answers done().
    static bool pumpUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            platform::Message message;
            if (platform::peekMessage(message))
                platform::dispatchMessage(message);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

private:
    static inline NotifyRecorder* s_current = nullptr;
    Listener m_listener;
    platform::WindowHandle m_window = 0;
};

} // namespace testing_support
