// Unix domain sockets at host paths, as the window station uses them: one
// listening stream socket per top-level window, a short connection per
// request. Paths longer than a socket address holds are reached through the
// folder's descriptor, so a deep device root still works.
#pragma once

#include "platform/UniqueFd.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>

namespace platform {

// A listening stream socket bound at path (close-on-exec, non-blocking
// accept); an empty UniqueFd when it cannot be made.
UniqueFd listenAt(const std::filesystem::path&);

enum class ConnectOutcome { Connected, NobodyListening, Failed };
struct Connection {
    ConnectOutcome outcome = ConnectOutcome::Failed;
    UniqueFd socket;
};
// Connects to the stream socket at path without waiting: the socket is
// non-blocking, and a listener whose queue of connections is full (its owner
// stopped accepting) fails the connection instead of holding the caller.
// NobodyListening means the socket file is missing or its owner has gone
// (connection refused).
Connection connectTo(const std::filesystem::path&);

// No deadline means for as long as it takes.
using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// Whole-buffer transfers on a non-blocking socket, waiting in poll() for it
// to be ready; false on error, at the end of the stream, or when the
// deadline passes first.
bool writeAll(int fd, std::span<const std::byte>, Deadline);
bool readAll(int fd, std::span<std::byte>, Deadline);
// Waits until fd has something to read (or has ended); false when the
// deadline passes first.
bool waitReadable(int fd, Deadline);

} // namespace platform
