// Who may use the screen, decided from a request's own words before any
// handler runs. The screen listens on loopback only, and on top of that:
//
//   Host      must name loopback and the screen's port ("127.0.0.1:P",
//             "[::1]:P", "localhost:P"): a page of another site that a DNS
//             name rebinds to 127.0.0.1 is refused.
//   token     the device's token (ScreenToken.h), in the address as
//             ?token=T the first time; the answer then sets it as an
//             HttpOnly SameSite=Strict cookie and sends the browser to the
//             same address without it. After that the cookie is enough.
//   POST      changes the device (input, menus, answers); it also needs an
//             Origin header naming the screen itself.
//
// Capability addresses of the HTML viewer's documents (/cap/...) carry
// their own secret and are checked by their handler instead of the token.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zento::screen {

struct AskedAccess {
    std::string_view method;                      // "GET", "POST", ...
    std::string_view host;                        // the Host header
    std::string_view cookie;                      // the Cookie header
    std::string_view origin;                      // the Origin header
    bool hasOrigin = false;                       // whether there was one
    std::optional<std::string_view> addressToken; // ?token= in the address
};

enum class Access {
    Allowed,
    TokenTaken,    // the address's token was right: set the cookie, redirect
    ForeignHost,   // 403
    ForeignOrigin, // 403
    NoToken,       // 401
    WrongToken,    // 403
    WrongMethod,   // 405: only GET and POST are served
};

Access judgeAccess(const AskedAccess&, std::string_view token, int port);

bool isLoopbackHost(std::string_view host, int port);
bool isLoopbackOrigin(std::string_view origin, int port);

// The cookie that carries the token; its name has the port, so that the
// screens of two devices on one machine keep their own.
std::string tokenCookieName(int port);
// The value of a cookie in a Cookie header ("a=1; b=2"), if it is there.
std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name);

} // namespace zento::screen
