// Capability addresses (see Capabilities.h).

#include "tools/zento/screen/Capabilities.h"

#include "tools/zento/screen/ScreenToken.h"

namespace zento::screen {

namespace {

// At most 64 capabilities are kept; the 65th grant drops the oldest, so an old document's
// addresses can stop working even before its viewer shows another.
constexpr size_t kKept = 64;

} // namespace

// A new document capability first erases any earlier one of the same viewer, ending that
// document's addresses. Sounds have viewer 0 and never erase one another.
std::optional<std::string> Capabilities::grant(Capability capability) {
    auto secret = randomToken();
    if (!secret)
        return std::nullopt;
    capability.secret = *secret;
    std::lock_guard lock(m_mutex);
    if (capability.viewer)
        std::erase_if(m_granted, [&](const Capability& granted) {
            return granted.viewer == capability.viewer;
        });
    m_granted.push_back(std::move(capability));
    if (m_granted.size() > kKept)
        m_granted.pop_front();
    return secret;
}

std::optional<std::string> Capabilities::grantDocument(platform::WindowHandle topLevel,
                                                       platform::WindowHandle viewer) {
    return grant({{}, topLevel, viewer, {}});
}

std::optional<std::string> Capabilities::grantSound(const std::filesystem::path& file) {
    return grant({{}, 0, 0, file});
}

// Returns a copy, so the caller uses it after the lock is released.
std::optional<Capability> Capabilities::find(std::string_view secret) const {
    std::lock_guard lock(m_mutex);
    for (const Capability& granted : m_granted)
        if (sameToken(granted.secret, secret))
            return granted;
    return std::nullopt;
}

} // namespace zento::screen
