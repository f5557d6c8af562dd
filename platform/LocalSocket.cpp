// Unix domain sockets at host paths (see LocalSocket.h).

#include "platform/LocalSocket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>

namespace platform {

namespace {

// A socket address for path. When the path does not fit sun_path, the
// address goes through /proc/self/fd/N/NAME with N an open descriptor of the
// folder, which the kernel resolves like the full path.
class SocketAddress {
public:
    explicit SocketAddress(const std::filesystem::path& path) {
        std::string text = path.string();
        if (text.size() >= sizeof(m_address.sun_path)) {
            m_folder.reset(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!m_folder)
                return;
            text =
                "/proc/self/fd/" + std::to_string(m_folder.get()) + "/" + path.filename().string();
            if (text.size() >= sizeof(m_address.sun_path))
                return;
        }
        m_address.sun_family = AF_UNIX;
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

} // namespace

UniqueFd listenAt(const std::filesystem::path& path) {
    SocketAddress address(path);
    if (!address.valid())
        return {};
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket)
        return {};
    std::error_code ignored;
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
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket)
        return connection;
    int result;
    do
        result = ::connect(socket.get(), address.get(), address.size());
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        if (errno == ECONNREFUSED || errno == ENOENT || errno == ENOTSOCK)
            connection.outcome = ConnectOutcome::NobodyListening;
        return connection;
    }
    connection.outcome = ConnectOutcome::Connected;
    connection.socket = std::move(socket);
    return connection;
}

bool writeAll(int fd, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return true;
}

bool readAll(int fd, std::span<std::byte> into) {
    while (!into.empty()) {
        ssize_t got = ::recv(fd, into.data(), into.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into = into.subspan(static_cast<size_t>(got));
    }
    return true;
}

void setTransferTimeout(int fd, int milliseconds) {
    timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

} // namespace platform
