// A child process for tests of what crosses processes: it runs a function
// and _exits with its result, never returning into the test framework. Every
// wait is bounded, and a child still running when its owner goes is killed.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

// Polls condition until it holds or the limit passes; answers whether it held.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class ForkedChild {
public:
    explicit ForkedChild(const std::function<int()>& body) {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::alarm(kChildLifetimeSeconds); // a stuck child dies, so no waiting on it hangs
            ::_exit(body());
        }
    }
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;
    ~ForkedChild() {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    int pid() const { return m_pid; }

    // The exit code once the child has ended (-1 when it was killed by a
    // signal); none while it runs.
    std::optional<int> exitCode() {
        int status = 0;
        if (!m_reaped && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_reaped = true;
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return m_reaped ? std::optional<int>(m_exitCode) : std::nullopt;
    }

    // The child's exit code, or -1 when it has not ended within the limit.
    int wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        eventually([&] { return exitCode().has_value(); }, limit);
        return exitCode().value_or(-1);
    }

private:
    static constexpr unsigned kChildLifetimeSeconds = 30;
    int m_pid = -1;
    bool m_reaped = false;
    int m_exitCode = -1;
};

} // namespace testing_support
