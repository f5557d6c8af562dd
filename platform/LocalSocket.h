// Unix domain sockets at host paths, as the window station uses them: one
// listening stream socket per top-level window, a short connection per
// request. Paths longer than a socket address holds are reached through the
// folder's descriptor, so a deep device root still works.
#pragma once

#include "platform/UniqueFd.h"

#include <cstddef>
#include <filesystem>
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
// Connects to the stream socket at path. NobodyListening means the socket
// file is missing or its owner has gone (connection refused).
Connection connectTo(const std::filesystem::path&);

// Whole-buffer transfers; false on error, end of stream or time-out.
bool writeAll(int fd, std::span<const std::byte>);
bool readAll(int fd, std::span<std::byte>);

// Limits how long one read or write on a connection may block.
void setTransferTimeout(int fd, int milliseconds);

} // namespace platform
