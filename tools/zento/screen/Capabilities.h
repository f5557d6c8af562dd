// Addresses that carry their own secret. The HTML viewer's document is
// shown in a sandboxed frame whose requests come from an opaque origin, so
// the browser sends them without the screen's SameSite=Strict cookie: each
// document the screen hands out gets a fresh random capability instead,
// and its links and images are addresses under it
// (/cap/CAPABILITY/link/K, /cap/CAPABILITY/image/K). A capability is good
// for that one document of that one viewer: the viewer's next document
// ends it. A WAV file the device asks the page to play gets one too
// (/cap/CAPABILITY/sound).
#pragma once

#include "platform/Window.h"

#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace zento::screen {

struct Capability {
    std::string secret;
    platform::WindowHandle topLevel = 0; // a viewer's document
    platform::WindowHandle viewer = 0;
    std::filesystem::path sound; // a sound: its host file
};

class Capabilities {
public:
    // None when there is no randomness to make one.
    std::optional<std::string> grantDocument(platform::WindowHandle topLevel,
                                             platform::WindowHandle viewer);
    std::optional<std::string> grantSound(const std::filesystem::path& file);
    std::optional<Capability> find(std::string_view secret) const;

private:
    std::optional<std::string> grant(Capability);

    mutable std::mutex m_mutex;
    std::deque<Capability> m_granted; // oldest first, at most kKept
};

} // namespace zento::screen
