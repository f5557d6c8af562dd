// Named events of the device. Each is a FIFO in station/events, named by the
// event's name; every process that creates the name holds the FIFO open for
// reading and writing, so they all share one state: set while the FIFO holds
// a byte, reset by draining it. Signalling from a process that does not hold
// it opens the FIFO for writing, which fails when no process holds it.

#include "platform/Event.h"

#include "platform/StationNames.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::optional<std::filesystem::path> fifoPath(std::u16string_view name) {
    auto fileName = stationFileName(name);
    if (!fileName)
        return std::nullopt;
    return stationFolder("events") / *fileName;
}

bool isFifo(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

void putByte(int fd) {
    char byte = 1;
    // A full FIFO (EAGAIN) is set already.
    [[maybe_unused]] auto written = ::write(fd, &byte, 1);
}

} // namespace

std::optional<NamedEvent> NamedEvent::create(std::u16string_view name) {
    auto path = fifoPath(name);
    if (!path || (::mkfifo(path->c_str(), 0600) != 0 && errno != EEXIST))
        return std::nullopt;
    UniqueFd fifo(::open(path->c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    if (!fifo || !isFifo(fifo.get()))
        return std::nullopt;
    return NamedEvent(fifo.release());
}

bool NamedEvent::signal(std::u16string_view name) {
    auto path = fifoPath(name);
    if (!path)
        return false;
    UniqueFd fifo(::open(path->c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    if (!fifo || !isFifo(fifo.get()))
        return false;
    putByte(fifo.get());
    return true;
}

NamedEvent::NamedEvent(NamedEvent&& other) noexcept : Event(std::move(other)) {}

NamedEvent::~NamedEvent() = default;

void NamedEvent::set() {
    putByte(m_fd);
}

void NamedEvent::reset() {
    char drained[64];
    while (::read(m_fd, drained, sizeof(drained)) > 0) {
    }
}

} // namespace platform
