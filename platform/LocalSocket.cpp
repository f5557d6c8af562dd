// Unix domain sockets at host paths (see LocalSocket.h).

#include "platform/LocalSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace platform {

namespace {

// A socket address for path. When the path does not fit sun_path, the
// address goes through /proc/self/fd/N/NAME with N an open descriptor of the
// folder, which the kernel resolves like the full path.
class SocketAddress {
public:
    // When the text does not fit sun_path with its terminating zero, the folder is opened with
    // O_PATH and the address becomes a /proc path through that descriptor. m_folder keeps the
    // descriptor open, so the address is usable only while this object lives.
    explicit SocketAddress(const std::filesystem::path& path) {
        std::string text = path.string();
        if (text.size() >= sizeof(m_address.sun_path)) {
            m_folder.reset(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            // A folder that cannot be opened leaves m_valid false, and callers give up.
            if (!m_folder)
                return;
            text =
                "/proc/self/fd/" + std::to_string(m_folder.get()) + "/" + path.filename().string();
            // Even the /proc form can be too long (a long file name alone is enough), and then the
            // address stays invalid.
            if (text.size() >= sizeof(m_address.sun_path))
                return;
        }
        m_address.sun_family = AF_UNIX;
        // Copies the terminating zero as well; the >= checks above leave room for it.
        std::memcpy(m_address.sun_path, text.c_str(), text.size() + 1);
        m_valid = true;
    }

    bool valid() const { return m_valid; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t size() const { return sizeof(m_address); }

private:
    sockaddr_un m_address{};
    UniqueFd m_folder;
    bool m_valid = false;
};

// Waits in poll() for events on fd until the deadline; false when it passed.
bool waitFor(int fd, short events, Deadline deadline) {
    while (true) {
        // -1 makes poll wait without limit when there is no deadline.
        int timeout = -1;
        if (deadline) {
            // Rounds up, so 0.3 ms left becomes 1 ms rather than 0 and poll does not return early.
            // A deadline already passed gives a negative count, clamped to 0, so poll only checks
            // once.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            // poll takes an int timeout, hence the clamp to INT32_MAX.
            timeout = static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT32_MAX));
        }
        pollfd watched{fd, events, 0};
        int ready = ::poll(&watched, 1, timeout);
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        // After EINTR the loop recomputes the timeout from the same deadline, so interruptions do
        // not extend the wait.
        if (errno != EINTR)
            return false;
    }
}

bool wouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

} // namespace

UniqueFd listenAt(const std::filesystem::path& path) {
    SocketAddress address(path);
    if (!address.valid())
        return {};
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket)
        return {};
    std::error_code ignored;
    // bind fails when a file already exists at the path, so a leftover socket file is removed
    // first; its absence is the normal case and the error is ignored.
    std::filesystem::remove(path, ignored);
    if (::bind(socket.get(), address.get(), address.size()) != 0 ||
        ::listen(socket.get(), SOMAXCONN) != 0)
        return {};
    return socket;
}

Connection connectTo(const std::filesystem::path& path) {
    Connection connection;
    SocketAddress address(path);
    if (!address.valid())
        return connection;
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket)
        return connection;
    int result;
    // An interrupted connect is retried; any other error ends the attempt.
    do
        result = ::connect(socket.get(), address.get(), address.size());
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Other errors, such as a full listen queue on this non-blocking socket, leave the outcome
        // Failed.
        if (errno == ECONNREFUSED || errno == ENOENT || errno == ENOTSOCK)
            connection.outcome = ConnectOutcome::NobodyListening;
        return connection;
    }
    connection.outcome = ConnectOutcome::Connected;
    connection.socket = std::move(socket);
    return connection;
}

bool writeAll(int fd, std::span<const std::byte> bytes, Deadline deadline) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of SIGPIPE.
        ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        // Retries after EINTR, or after poll reports the socket writable; when the deadline
        // passes, control falls through to return false.
        if (written < 0 && (errno == EINTR || (wouldBlock() && waitFor(fd, POLLOUT, deadline))))
            continue;
        if (written <= 0)
            return false;
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return true;
}

bool readAll(int fd, std::span<std::byte> into, Deadline deadline) {
    while (!into.empty()) {
        ssize_t got = ::recv(fd, into.data(), into.size(), MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || (wouldBlock() && waitFor(fd, POLLIN, deadline))))
            continue;
        // 0 is the end of the stream, so a message cut short counts as a failure and is not partly
        // accepted.
        if (got <= 0)
            return false;
        into = into.subspan(static_cast<size_t>(got));
    }
    return true;
}

bool waitReadable(int fd, Deadline deadline) {
    return waitFor(fd, POLLIN, deadline);
}

} // namespace platform
