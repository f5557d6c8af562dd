// Change notices for the screen (see ChangeNotice.h).

#include "platform/ChangeNotice.h"

#include "platform/Device.h"
#include "platform/UniqueFd.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// g_generation moves on with every change and g_told holds the last generation sent to the screen;
// both start at 1, so nothing is pending until the first change.
std::atomic<uint64_t> g_generation{1};
std::atomic<uint64_t> g_told{1};

// One datagram to the screen's socket; a screen that is not there (no
// socket, nobody bound) costs one failed send.
bool sendToScreen(const void* bytes, size_t size) {
    std::string path = screenNoticeSocket().string();
    sockaddr_un address{};
    // A path that would not fit in sun_path together with its terminating NUL is refused rather
    // than cut short.
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // A nonblocking socket sending with MSG_DONTWAIT means an absent or busy screen never stalls
    // the loop; success means the whole datagram went out.
    UniqueFd socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    return socket &&
           ::sendto(socket.get(), bytes, size, MSG_DONTWAIT,
                    reinterpret_cast<const sockaddr*>(&address), sizeof address) == ssize_t(size);
}

void tellScreen(uint64_t generation) {
    // Process id then generation, 16 bytes in host byte order.
    uint64_t notice[2] = {uint64_t(::getpid()), generation};
    sendToScreen(notice, sizeof notice);
}

} // namespace

void noteWindowChanged() {
    g_generation.fetch_add(1, std::memory_order_relaxed);
}

uint64_t changeGeneration() {
    return g_generation.load(std::memory_order_relaxed);
}

void flushChangeNotice() {
    uint64_t now = g_generation.load(std::memory_order_relaxed);
    // The exchange marks now as told and sends only if that differs from the last told value:
    // changes moving 5 to 8 between flushes give one notice carrying 8, and a flush with no change
    // sends nothing.
    if (g_told.exchange(now, std::memory_order_relaxed) != now)
        tellScreen(now);
}

bool askScreen(const nlohmann::json& request) {
    std::string text = request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return sendToScreen(text.data(), text.size());
}

std::filesystem::path screenNoticeSocket() {
    return Device::current().stateFolder() / "station" / "screen.sock";
}

} // namespace platform
