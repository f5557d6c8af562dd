// Keeping the screen's state (see ScreenWatcher.h).

#include "tools/zento/screen/ScreenWatcher.h"

#include "platform/ChangeNotice.h"
#include "platform/ScreenLayout.h"
#include "platform/Window.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace zento::screen {

namespace {

// addNotice keeps only this many of the newest notices, so a page further behind than that never
// sees the older ones.
constexpr size_t kKeptNotices = 32;
// takeDatagrams reads into a buffer one byte larger, so a longer datagram arrives cut to 4097
// bytes and this limit rejects it rather than parsing a truncated text.
constexpr size_t kLongestNotice = 4096;

// A rectangle goes to the page as the array [x, y, width, height].
nlohmann::json rectJson(const platform::Rect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

nlohmann::json layoutJson() {
    platform::ScreenLayout layout = platform::screenLayout();
    return {{"width", layout.screen.width},
            {"height", layout.screen.height},
            {"dpiX", layout.dpiX},
            {"dpiY", layout.dpiY},
            {"navigationBar", rectJson(layout.navigationBar)},
            {"workArea", rectJson(layout.workArea)},
            {"menuBand", rectJson(layout.menuBand)}};
}

// The station's screen socket, bound afresh: a file left by a screen that
// ended without removing it is taken away first.
int bindNoticeSocket() {
    std::string path = platform::screenNoticeSocket().string();
    sockaddr_un address{};
    // sun_path must hold the path and its NUL, which the memcpy below copies as size + 1 bytes.
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::error_code ignored;
    // Errors here are ignored because a missing folder also makes bind fail, and that failure is
    // reported.
    std::filesystem::create_directories(platform::screenNoticeSocket().parent_path(), ignored);
    ::unlink(path.c_str());
    // Non-blocking, so the recv loop in takeDatagrams ends once the queue is empty instead of
    // waiting.
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

std::optional<nlohmann::json> pageNoticeOf(std::string_view datagram) {
    // The '{' check turns away the binary change notices early; parsing with exceptions off turns
    // bad JSON into a discarded value that fails is_object.
    if (datagram.empty() || datagram.front() != '{' || datagram.size() > kLongestNotice)
        return std::nullopt;
    auto notice = nlohmann::json::parse(datagram.begin(), datagram.end(), nullptr, false);
    if (!notice.is_object() || !notice.contains("notice") || !notice["notice"].is_string())
        return std::nullopt;
    std::string kind = notice["notice"];
    // A fresh object is built for each accepted kind, so any other field of the datagram never
    // reaches the page.
    if (kind == "open" && notice.contains("address") && notice["address"].is_string()) {
        std::string address = notice["address"];
        if (startsWith(address, "http://") || startsWith(address, "https://") ||
            startsWith(address, "mailto:"))
            return nlohmann::json{{"notice", "open"}, {"address", address}};
    }
    if (kind == "play" && notice.contains("path") && notice["path"].is_string())
        return nlohmann::json{{"notice", "play"}, {"path", notice["path"]}};
    return std::nullopt;
}

ScreenWatcher::ScreenWatcher(Options options) : m_options(std::move(options)) {
    // Both descriptors exist before the thread starts, because run reads them from that thread.
    if (m_options.listenForNotices)
        m_noticeSocket = bindNoticeSocket();
    m_wakeup = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // An initial state with sequence 0 means current() never returns null, and refresh's check of
    // sequence 0 always publishes the first real state.
    auto empty = std::make_shared<ScreenState>();
    empty->answering = false;
    empty->text = R"({"sequence":0,"window":0,"answering":false})";
    m_state = std::move(empty);
    refresh();
    // refresh has run once on this thread before the watcher thread starts, so publish has a
    // single caller at a time.
    m_thread = std::thread([this] { run(); });
}

ScreenWatcher::~ScreenWatcher() {
    // release wakes the poll through the eventfd; joining before closing keeps the thread from
    // touching closed descriptors.
    release();
    m_thread.join();
    if (m_noticeSocket >= 0) {
        ::close(m_noticeSocket);
        ::unlink(platform::screenNoticeSocket().c_str());
    }
    if (m_wakeup >= 0)
        ::close(m_wakeup);
}

std::shared_ptr<const ScreenState> ScreenWatcher::current() const {
    std::lock_guard lock(m_mutex);
    // Callers get a shared pointer that stays valid and unchanged while later states replace
    // m_state.
    return m_state;
}

void ScreenWatcher::waitForChange(uint64_t seen, uint64_t noticeSeen,
                                  std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, limit, [&] {
        // m_stopping in the predicate makes every wait after release return at once.
        return m_stopping || m_state->sequence > seen || m_lastNotice > noticeSeen;
    });
}

std::vector<PageNotice> ScreenWatcher::noticesAfter(uint64_t number) const {
    std::lock_guard lock(m_mutex);
    std::vector<PageNotice> after;
    for (const PageNotice& notice : m_notices)
        if (notice.number > number)
            after.push_back(notice);
    return after;
}

void ScreenWatcher::release() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    // The eventfd write wakes run's poll, which then sees m_stopping and returns.
    lookAgain();
}

bool ScreenWatcher::released() const {
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

void ScreenWatcher::lookAgain() {
    uint64_t one = 1;
    // eventfd adds to a counter, so several calls before run reads it lead to a single refresh.
    if (m_wakeup >= 0) [[maybe_unused]]
        auto written = ::write(m_wakeup, &one, sizeof one);
}

void ScreenWatcher::run() {
    for (;;) {
        std::array<pollfd, 2> watched{{{m_wakeup, POLLIN, 0}, {m_noticeSocket, POLLIN, 0}}};
        ::poll(watched.data(), m_noticeSocket >= 0 ? 2 : 1, int(m_options.pollInterval.count()));
        uint64_t count = 0;
        // The read empties the eventfd counter; when it is already zero the non-blocking read
        // fails, which is harmless.
        [[maybe_unused]] auto drained = ::read(m_wakeup, &count, sizeof count);
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        takeDatagrams();
        refresh();
    }
}

// Reads every datagram waiting: a change notice only asks for the look
// that follows (the generation is asked of the foreground window itself);
// the others are notices for the page.
void ScreenWatcher::takeDatagrams() {
    if (m_noticeSocket < 0)
        return;
    std::array<char, kLongestNotice + 1> buffer;
    for (;;) {
        ssize_t length = ::recv(m_noticeSocket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (length < 0)
            return;
        // Datagrams of exactly two uint64 are change notices; skipping them is enough, since the
        // refresh after this call looks at the window anyway.
        if (size_t(length) == 2 * sizeof(uint64_t))
            continue;
        auto notice = pageNoticeOf(std::string_view(buffer.data(), size_t(length)));
        // prepareNotice may return none, which drops the notice.
        if (notice && m_options.prepareNotice)
            notice = m_options.prepareNotice(*notice);
        if (notice)
            addNotice(std::move(*notice));
    }
}

void ScreenWatcher::refresh() {
    auto last = current();
    nlohmann::json layout = layoutJson();
    platform::WindowHandle window = platform::foregroundWindow();
    if (!window) {
        // With no foreground window, a state is published only when a window disappeared, the
        // layout changed or nothing real has been published yet.
        if (last->window != 0 || last->layout != layout || last->sequence == 0)
            publish(0, 0, true, std::move(layout), nullptr, nlohmann::json::object());
        return;
    }
    auto generation = platform::screen::fetchGeneration(window, m_options.deadline);
    bool sameWindow = window == last->window;
    if (!generation) {
        // Not answering: the last state stays, marked; a window never seen
        // is shown empty with its title from the station.
        if (sameWindow && last->answering)
            publish(window, last->generation, false, std::move(layout), last->tree, last->lists);
        else if (!sameWindow)
            publish(window, 0, false, std::move(layout), nullptr, nlohmann::json::object());
        return;
    }
    // Same window, still answering, same generation and same layout means nothing moved, so the
    // tree and display lists are not fetched.
    if (sameWindow && last->answering && *generation == last->generation && last->layout == layout)
        return;
    auto tree = platform::screen::fetchTree(window, m_options.deadline);
    // Display lists are asked for only when the tree came, so a window that missed the first
    // deadline is not asked again.
    auto lists =
        tree ? platform::screen::fetchDisplayLists(window, m_options.deadline) : std::nullopt;
    if (!tree || !lists) {
        // A failed fetch keeps the last generation, so the next look with the same generation
        // fetches again rather than skipping.
        publish(window, last->generation, false, std::move(layout),
                sameWindow ? last->tree : nullptr,
                sameWindow ? last->lists : nlohmann::json::object());
        return;
    }
    publish(window, *generation, true, std::move(layout), std::move(*tree), std::move(*lists));
}

void ScreenWatcher::publish(platform::WindowHandle window, uint64_t generation, bool answering,
                            nlohmann::json layout, nlohmann::json tree, nlohmann::json lists) {
    // Reading last here and storing the new state later under the lock is consistent only because
    // refresh, the sole caller, never runs on two threads at once.
    auto last = current();
    auto state = std::make_shared<ScreenState>();
    state->window = window;
    state->generation = generation;
    state->answering = answering;
    state->layout = std::move(layout);
    state->tree = std::move(tree);
    state->lists = std::move(lists);
    // A change of the process that left this window as it was (a timer, a
    // window of another thread) is no new state for the page.
    bool same = last->sequence != 0 && last->window == window && last->answering == answering &&
                last->layout == state->layout && last->tree == state->tree &&
                last->lists == state->lists;
    // For example, a last sequence of 7 stays 7 for an identical state and becomes 8 otherwise,
    // which is what waitForChange compares against.
    state->sequence = same ? last->sequence : last->sequence + 1;
    if (same) {
        state->text = last->text;
    } else {
        nlohmann::json page = {{"sequence", state->sequence}, {"window", window},
                               {"answering", answering},      {"layout", state->layout},
                               {"tree", state->tree},         {"lists", state->lists}};
        // The replace handler turns invalid UTF-8 in a window's strings into replacement
        // characters instead of throwing.
        state->text = page.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    {
        std::lock_guard lock(m_mutex);
        m_state = std::move(state);
    }
    if (!same)
        m_changed.notify_all();
}

void ScreenWatcher::addNotice(nlohmann::json notice) {
    {
        std::lock_guard lock(m_mutex);
        // Numbers start at 1 and grow with each notice; the 33rd notice takes number 33 and pushes
        // number 1 out.
        m_notices.push_back({++m_lastNotice, std::move(notice)});
        if (m_notices.size() > kKeptNotices)
            m_notices.pop_front();
    }
    m_changed.notify_all();
}

} // namespace zento::screen
