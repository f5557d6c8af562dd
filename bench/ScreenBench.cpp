// Benchmarks of what the screen asks of a window: describing a window of
// 200 controls (in the window's process, and across processes as the
// screen fetches it), and a tap (pen down and up sent through the station)
// until the window's change notice arrives where the screen listens. The
// window lives in a forked child with its own loop, as a reader would; the
// tap's time per iteration is kept so that p50 and p95 are reported.

#include "platform/ChangeNotice.h"
#include "platform/Device.h"
#include "platform/ScreenClient.h"
#include "platform/WindowTree.h"
#include "platform/controls/Button.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

constexpr int kControls = 200;
// One class per window, so that a child's window never meets the entry
// of an earlier child's, which the station notices as gone only later.
constexpr char16_t kLocalClass[] = u"SCREENBENCHLOCAL";
constexpr char16_t kFetchClass[] = u"SCREENBENCHFETCH";
constexpr char16_t kTapClass[] = u"SCREENBENCHTAP";

// A window of 200 controls: 100 check boxes and 100 push buttons, 10 to a
// row of 24 × 13 pixels each.
WindowHandle makeWindow(const char16_t* className) {
    registerWindowClass({className, defaultWindowProcedure});
    WindowHandle window = createWindow({className, u"Bench", WS_VISIBLE, {0, 26, 240, 268}});
    for (int k = 0; k < kControls; ++k) {
        uint32_t kind = k % 2 ? BS_PUSHBUTTON : BS_AUTOCHECKBOX;
        createWindow({kButtonClass,
                      u"Control " + std::u16string(1, char16_t('A' + k % 26)),
                      WS_CHILD | WS_VISIBLE | kind,
                      {(k % 10) * 24, (k / 10) * 13, 24, 13},
                      window,
                      100 + k});
    }
    return window;
}

void useFreshDevice() {
    static const std::filesystem::path root = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zento-bench-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    Device::setCurrent(*Device::locate(root));
}

// A child process serving the window of 200 controls until it is killed.
class WindowChild {
public:
    explicit WindowChild(const char16_t* className) {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::alarm(600);
            makeWindow(className);
            Message message;
            while (getMessage(message))
                dispatchMessage(message);
            ::_exit(0);
        }
        for (int attempt = 0; attempt < 500 && !findWindow(className, {}); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_window = findWindow(className, {});
    }
    ~WindowChild() {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    WindowHandle window() const { return m_window; }

private:
    pid_t m_pid = -1;
    WindowHandle m_window = 0;
};

// The station's notice socket, bound as the screen binds it.
int bindNotices() {
    std::string path = screenNoticeSocket().string();
    std::filesystem::create_directories(screenNoticeSocket().parent_path());
    ::unlink(path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return fd;
}

void drain(int fd) {
    char buffer[64];
    while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p95_us"] = micros[std::min(micros.size() - 1, micros.size() * 95 / 100)];
}

// The children fork before this process has windows of its own: a fork
// copies them, and a child must hold only the windows it makes.
void BM_TapToNotice(benchmark::State& state) {
    useFreshDevice();
    int notices = bindNotices();
    WindowChild child(kTapClass);
    // Check boxes in turn: a second tap at one place within 500 ms would be
    // a double tap.
    auto tree = screen::fetchTree(child.window(), std::chrono::seconds(2));
    std::vector<Point> boxes;
    for (const auto& control : (*tree)["children"])
        if (control["kind"] == "checkbox")
            boxes.push_back(
                {control["rect"][0].get<int>() + 12, control["rect"][1].get<int>() + 6});
    std::vector<double> micros;
    size_t next = 0;
    for (auto _ : state) {
        Point point = boxes[next++ % boxes.size()];
        drain(notices);
        auto began = std::chrono::steady_clock::now();
        screen::sendInput(child.window(), {InputKind::PenDown, point, 0}, std::chrono::seconds(2));
        screen::sendInput(child.window(), {InputKind::PenUp, point, 0}, std::chrono::seconds(2));
        pollfd waiting{notices, POLLIN, 0};
        if (::poll(&waiting, 1, 2000) != 1)
            state.SkipWithError("no change notice came");
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began)
                .count());
    }
    reportPercentiles(state, micros);
    ::close(notices);
}
BENCHMARK(BM_TapToNotice)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FetchTree200(benchmark::State& state) {
    useFreshDevice();
    WindowChild child(kFetchClass);
    std::vector<double> micros;
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        auto tree = screen::fetchTree(child.window(), std::chrono::seconds(2));
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began)
                .count());
        if (!tree)
            state.SkipWithError("the window did not answer");
    }
    reportPercentiles(state, micros);
}
BENCHMARK(BM_FetchTree200)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DescribeTree200(benchmark::State& state) {
    useFreshDevice();
    static WindowHandle window = makeWindow(kLocalClass);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = describeTree(window)->dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["json_bytes"] = double(bytes);
}
BENCHMARK(BM_DescribeTree200)->Unit(benchmark::kMicrosecond);

} // namespace
