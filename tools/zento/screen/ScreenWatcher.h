// What the screen shows, kept up to date on a thread of its own: the
// device's foreground top-level window, its tree with the open pop-ups and
// its display lists, and the screen's layout. The page is only ever given
// the last state seen here, so a window that is stopped or busy never
// holds the server or the page: each request of a window has a deadline,
// and a window that missed it is shown as it was last, marked as not
// answering.
//
// The watcher looks again when a change notice arrives on the station's
// screen socket (ChangeNotice.h: a datagram of the sending process's id and
// change generation, two uint64), and every poll interval in any case: the
// foreground may move, the screen's settings may change, a notice may be
// lost. It then asks the foreground window for its generation and fetches
// the tree and display lists only when something moved.
//
// The same socket carries notices for the person in front of the screen, as
// one datagram of JSON (its first byte '{'), which the page receives as
// they come:
//   {"notice": "open", "address": "https://..."}   an address to open in
//                                                    the person's browser
//                                                    (http, https, mailto)
//   {"notice": "play", "path": "\\My Documents\\x.wav"}  a WAV file of the
//                                                    device to play
#pragma once

#include "platform/ScreenClient.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace zento::screen {

struct ScreenState {
    uint64_t sequence = 0;             // moves on with every state the watcher publishes
    platform::WindowHandle window = 0; // the foreground window, 0 for none
    uint64_t generation = 0;           // its process's change generation
    bool answering = true;
    nlohmann::json layout;
    nlohmann::json tree; // null without a window
    nlohmann::json lists;
    std::string text; // the page's JSON of all of it (GET /state)
};

// A notice for the page, numbered in arrival order.
struct PageNotice {
    uint64_t number = 0;
    nlohmann::json notice;
};

class ScreenWatcher {
public:
    struct Options {
        bool listenForNotices = true; // bind the station's screen socket
        std::chrono::milliseconds pollInterval{250};
        platform::screen::Timeout deadline{400}; // for each request of a window
        // Turns a notice into what the page gets (a device file into an
        // address the page can load); none drops it.
        std::function<std::optional<nlohmann::json>(const nlohmann::json&)> prepareNotice;
    };
    explicit ScreenWatcher(Options);
    ~ScreenWatcher();
    ScreenWatcher(const ScreenWatcher&) = delete;
    ScreenWatcher& operator=(const ScreenWatcher&) = delete;

    std::shared_ptr<const ScreenState> current() const;
    // Waits until a state after seen is published, a notice after
    // noticeSeen arrives, or the time is up.
    void waitForChange(uint64_t seen, uint64_t noticeSeen, std::chrono::milliseconds) const;
    std::vector<PageNotice> noticesAfter(uint64_t number) const;
    // Looks at the device again now (after input the page sent).
    void lookAgain();
    // Ends every wait, now and later (the server is stopping).
    void release();
    bool released() const;
    const Options& options() const { return m_options; }

private:
    void run();
    void takeDatagrams();
    void refresh();
    void publish(platform::WindowHandle, uint64_t generation, bool answering, nlohmann::json layout,
                 nlohmann::json tree, nlohmann::json lists);
    void addNotice(nlohmann::json);

    Options m_options;
    int m_noticeSocket = -1;
    int m_wakeup = -1; // eventfd: lookAgain and the destructor
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::shared_ptr<const ScreenState> m_state;
    std::deque<PageNotice> m_notices;
    uint64_t m_lastNotice = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

// A notice datagram read into what the page gets; none when it is not one
// of the notices above or names what the page may not have.
std::optional<nlohmann::json> pageNoticeOf(std::string_view datagram);

} // namespace zento::screen
