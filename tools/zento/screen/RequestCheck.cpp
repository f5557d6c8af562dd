// Checks of the screen's requests (see RequestCheck.h).

#include "tools/zento/screen/RequestCheck.h"

#include "tools/zento/screen/ScreenToken.h"

#include <array>

namespace zento::screen {

namespace {

// Lowers ASCII letters only; every other byte must match exactly.
bool sameWithoutCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

// A bare name with no port matches only when the screen's port is 80. Otherwise the port must
// follow the name exactly, so "localhost:8642" passes for port 8642 but "localhost:08642" does
// not.
bool isLoopbackHost(std::string_view host, int port) {
    static constexpr std::array<std::string_view, 3> kNames = {"127.0.0.1", "[::1]", "localhost"};
    std::string suffix = ":" + std::to_string(port);
    for (std::string_view name : kNames) {
        if (sameWithoutCase(host, name) && port == 80)
            return true;
        if (host.size() == name.size() + suffix.size() &&
            sameWithoutCase(host.substr(0, name.size()), name) &&
            host.substr(name.size()) == suffix)
            return true;
    }
    return false;
}

bool isLoopbackOrigin(std::string_view origin, int port) {
    constexpr std::string_view kScheme = "http://";
    return origin.size() > kScheme.size() && sameWithoutCase(origin.substr(0, 7), kScheme) &&
           isLoopbackHost(origin.substr(kScheme.size()), port);
}

std::string tokenCookieName(int port) {
    return "zento_screen_" + std::to_string(port);
}

// Splits on semicolons, trims spaces and tabs, and returns the first pair whose name matches
// exactly, case included: "a=1; b = 2" with the name "b" gives "2".
std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        size_t end = header.find(';');
        std::string_view pair = trimmed(header.substr(0, end));
        size_t equals = pair.find('=');
        if (equals != std::string_view::npos && trimmed(pair.substr(0, equals)) == name)
            return trimmed(pair.substr(equals + 1));
        if (end == std::string_view::npos)
            break;
        header.remove_prefix(end + 1);
    }
    return std::nullopt;
}

// The checks run in a fixed order. A wrong Host is reported before a wrong method, and a POST
// without a loopback Origin is refused before any token is looked at.
Access judgeAccess(const AskedAccess& asked, std::string_view token, int port) {
    if (!isLoopbackHost(asked.host, port))
        return Access::ForeignHost;
    bool post = asked.method == "POST";
    if (!post && asked.method != "GET")
        return Access::WrongMethod;
    if (post && (!asked.hasOrigin || !isLoopbackOrigin(asked.origin, port)))
        return Access::ForeignOrigin;
    // The address token counts only on GET; a POST that carries ?token= is judged by its cookie
    // alone.
    if (asked.addressToken && !post)
        return sameToken(*asked.addressToken, token) ? Access::TokenTaken : Access::WrongToken;
    auto cookie = cookieValue(asked.cookie, tokenCookieName(port));
    if (!cookie)
        return Access::NoToken;
    return sameToken(*cookie, token) ? Access::Allowed : Access::WrongToken;
}

} // namespace zento::screen
