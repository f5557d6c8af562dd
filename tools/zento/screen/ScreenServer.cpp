// Running and guarding the screen's server (see ScreenServer.h and
// RequestCheck.h).

#include "tools/zento/screen/ServerImplementation.h"

#include "tools/zento/screen/PngImage.h"
#include "tools/zento/screen/RequestCheck.h"
#include "tools/zento/screen/ScreenToken.h"

#include "platform/Device.h"
#include "platform/ScreenPresence.h"

#include <sys/socket.h>

#include <charconv>

namespace zento::screen {

namespace {

// 16 MiB: the server refuses a larger body before any handler sees it.
constexpr size_t kLargestBody = 16u << 20; // a recording of some minutes
// Each of the two servers gets its own pool of this many threads.
constexpr size_t kWorkers = 24;

// Keeps the query of an address without its token, for the redirect that
// takes the token out of the browser's address bar.
std::string addressWithoutToken(const httplib::Request& request) {
    // Drops only the token: "/?token=T&x=1" redirects to "/?x=1", and "/?token=T" redirects to
    // "/".
    httplib::Params kept = request.params;
    kept.erase("token");
    return kept.empty() ? request.path : httplib::append_query_params(request.path, kept);
}

// The answer to a request that judgeAccess did not let in.
void refuse(Access access, httplib::Response& response) {
    struct Refusal {
        Access access;
        int status;
        const char* text;
    };
    static constexpr Refusal kRefusals[] = {
        {Access::ForeignHost, 403, "the Host must be this machine's loopback and the port"},
        {Access::ForeignOrigin, 403, "changes are taken from the screen's own page only"},
        {Access::NoToken, 401, "open the address that zento serve --print-url prints"},
        {Access::WrongToken, 403, "that is not this device's screen token"},
        {Access::WrongMethod, 405, "only GET and POST are served"},
    };
    // Allowed and TokenTaken have no entry, so any access not listed falls to a plain 403.
    for (const Refusal& refusal : kRefusals)
        if (refusal.access == access)
            return answerText(response, refusal.status, refusal.text);
    answerText(response, 403, "refused");
}

// SO_REUSEADDR only: a second screen on the same port must fail to bind.
void reuseAddressOnly(socket_t socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

} // namespace

void answerText(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    // Every text answer ends with a newline.
    response.set_content(text + "\n", "text/plain; charset=utf-8");
}

void answerPng(httplib::Response& response, const std::optional<platform::Bitmap>& bitmap) {
    // A missing bitmap and one that pngOf cannot encode both become 404.
    std::string png = bitmap ? pngOf(*bitmap) : std::string();
    if (png.empty())
        return answerText(response, 404, "no such picture");
    response.set_content(std::move(png), "image/png");
}

std::optional<uint64_t> numberOf(std::string_view text) {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects empty text, signs, trailing characters and values past uint64_t: "12" gives 12,
    // while "12a", "-1" and "" give none.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Searches depth first: a node's own handle comes first, then its children, then its popups. A
// handle stored as a negative or non-integer number never matches.
const nlohmann::json* nodeIn(const nlohmann::json& node, platform::WindowHandle handle) {
    if (!node.is_object())
        return nullptr;
    auto own = node.find("handle");
    if (own != node.end() && own->is_number_unsigned() && own->get<uint64_t>() == handle)
        return &node;
    for (const char* key : {"children", "popups"}) {
        auto list = node.find(key);
        if (list == node.end() || !list->is_array())
            continue;
        for (const auto& child : *list)
            if (const nlohmann::json* found = nodeIn(child, handle))
                return found;
    }
    return nullptr;
}

std::optional<ShownControl> shownControl(ScreenServer::Implementation& server,
                                         std::string_view handleText, httplib::Response& response) {
    auto state = server.watcher->current();
    auto handle = numberOf(handleText);
    const nlohmann::json* node = handle ? nodeIn(state->tree, *handle) : nullptr;
    // A state with no window answers 404 even when the handle is found in its tree.
    if (!state->window || !node) {
        answerText(response, 404, "no such window on the screen");
        return std::nullopt;
    }
    return ShownControl{state->window, *handle, *node};
}

ScreenServer::Implementation::Implementation(std::string token, bool serveDevice)
    : token(std::move(token)), serveDevice(serveDevice) {}

ScreenServer::Implementation::~Implementation() {
    // Releasing the watcher first makes open event streams return from their wait and end, so the
    // server loops below can finish.
    if (watcher)
        watcher->release();
    // httplib's stop() does nothing to a server whose loop has not started
    // yet, which would then wait in accept() for ever: it is repeated until
    // every loop has ended.
    while (m_listening && m_listening->load() > 0) {
        for (auto& server : m_servers)
            server->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Joining only after every loop has ended keeps the destructor from blocking on a thread still
    // inside listen.
    for (auto& thread : m_threads)
        thread.join();
    if (serveDevice)
        platform::withdrawScreen();
}

httplib::Server::HandlerResponse
ScreenServer::Implementation::admit(const httplib::Request& request, httplib::Response& response) {
    using Handled = httplib::Server::HandlerResponse;
    std::string host = request.get_header_value("Host");
    // Capability and font addresses skip the token but still need a loopback Host. With a foreign
    // Host they fall through to judgeAccess, which answers ForeignHost.
    bool open = request.path.starts_with("/cap/") || request.path.starts_with("/fonts/");
    if (open && isLoopbackHost(host, port)) {
        if (request.method == "GET")
            return Handled::Unhandled;
        answerText(response, 405, "only GET is served here");
        return Handled::Handled;
    }
    std::string cookie = request.get_header_value("Cookie");
    std::string origin = request.get_header_value("Origin");
    // AskedAccess holds only views, so the token, cookie, origin and host are kept in these
    // locals, which must outlive the judgeAccess call.
    std::optional<std::string> addressToken;
    if (request.has_param("token"))
        addressToken = request.get_param_value("token");
    AskedAccess asked{request.method, host, cookie, origin, request.has_header("Origin"), {}};
    if (addressToken)
        asked.addressToken = *addressToken;
    Access access = judgeAccess(asked, token, port);
    if (access == Access::Allowed)
        return Handled::Unhandled;
    if (access == Access::TokenTaken) {
        // 303 makes the browser repeat the request as a GET at the address without the token. The
        // cookie lasts 31536000 seconds, which is 365 days.
        response.status = 303;
        response.set_header("Set-Cookie", tokenCookieName(port) + "=" + token +
                                              "; HttpOnly; SameSite=Strict; Path=/; "
                                              "Max-Age=31536000");
        response.set_header("Location", addressWithoutToken(request));
    } else {
        refuse(access, response);
    }
    return Handled::Handled;
}

void ScreenServer::Implementation::guard(httplib::Server& server) {
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // Replaces httplib's default socket options with SO_REUSEADDR alone.
    server.set_socket_options(reuseAddressOnly);
    server.set_payload_max_length(kLargestBody);
    server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"},
                                {"Cache-Control", "no-store"}});
    server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            return admit(request, response);
        });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // Only bodies that are still empty are filled, so a handler's own error text survives, and
        // the status it set is kept.
        if (response.body.empty())
            answerText(response, response.status,
                       response.status == 404 ? "nothing is served there" : "refused");
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            answerText(response, 500, "the screen could not answer that");
        });
}

void ScreenServer::Implementation::addRoutes(httplib::Server& server) {
    // guard runs before any route is added, so every route sits behind admit.
    guard(server);
    addPageRoutes(server, *this);
    addDeviceRoutes(server, *this);
    addViewerRoutes(server, *this);
    // What changes the device is never a GET (a link or an image elsewhere).
    for (const char* path : {"/input", "/menu", "/answer", "/control", "/drawn", R"(/record/\d+)"})
        server.Get(path, [](const httplib::Request&, httplib::Response& response) {
            // Without these, a GET to a path that only takes POST would get 404 instead of saying
            // the method is wrong.
            answerText(response, 405, "changes are POSTed");
        });
}

bool ScreenServer::Implementation::listen(int wantedPort, std::string& error) {
    // Both servers get the same routes before either one binds.
    auto loopback4 = std::make_unique<httplib::Server>();
    auto loopback6 = std::make_unique<httplib::Server>();
    addRoutes(*loopback4);
    addRoutes(*loopback6);
    // With port 0, bind_to_any_port reports the port it chose, or -1 on failure; a fixed port
    // either binds or becomes -1.
    port = wantedPort == 0 ? loopback4->bind_to_any_port("127.0.0.1")
                           : (loopback4->bind_to_port("127.0.0.1", wantedPort) ? wantedPort : -1);
    if (port <= 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(wantedPort) +
                " (in use? --port 0 takes any free port)";
        return false;
    }
    m_servers.push_back(std::move(loopback4));
    // A machine without IPv6 loopback is served on 127.0.0.1 alone.
    if (loopback6->bind_to_port("::1", port))
        m_servers.push_back(std::move(loopback6));
    // Counts the loops still running: each thread lowers it when its loop returns, and the
    // destructor keeps stopping servers until it reaches 0.
    m_listening = std::make_unique<std::atomic<int>>(int(m_servers.size()));
    for (auto& server : m_servers)
        m_threads.emplace_back([&server, listening = m_listening.get()] {
            server->listen_after_bind();
            listening->fetch_sub(1);
        });
    return true;
}

std::unique_ptr<ScreenServer> ScreenServer::start(const Options& options, std::string& error) {
    // Without a token no request could be admitted, so the server is not started at all.
    auto token = deviceToken(platform::Device::current().stateFolder());
    if (!token) {
        error = "cannot make the device's screen token";
        return nullptr;
    }
    auto implementation = std::make_unique<Implementation>(*token, options.serveDevice);
    auto* inside = implementation.get();
    ScreenWatcher::Options watching;
    watching.listenForNotices = options.serveDevice;
    watching.deadline = options.stateDeadline;
    // The watcher calls this to prepare each notice with the implementation's capabilities,
    // reached through a raw pointer to the implementation that owns the watcher.
    watching.prepareNotice = [inside](const nlohmann::json& notice) {
        return preparedNotice(inside->capabilities, notice);
    };
    // The watcher must exist before listen, since the routes added there use server.watcher.
    implementation->watcher = std::make_unique<ScreenWatcher>(watching);
    if (!implementation->listen(options.port, error))
        return nullptr;
    // A failed announcement sets error but still returns the running server, so a caller learns
    // whether it started from the pointer, not from the error.
    if (options.serveDevice &&
        !platform::announceScreen("http://127.0.0.1:" + std::to_string(implementation->port) + "/"))
        error = "cannot leave the note that a screen serves the device";
    // The constructor is private, so make_unique cannot reach it and new is used here.
    return std::unique_ptr<ScreenServer>(new ScreenServer(std::move(implementation)));
}

ScreenServer::ScreenServer(std::unique_ptr<Implementation> implementation)
    : m_implementation(std::move(implementation)) {}

ScreenServer::~ScreenServer() = default;

int ScreenServer::port() const {
    return m_implementation->port;
}

std::string ScreenServer::address() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/";
}

// Puts the token in the query; admit turns it into a cookie on first use and redirects to the
// address without it.
std::string ScreenServer::tokenAddress() const {
    return address() + "?token=" + m_implementation->token;
}

// Reads the value that the /drawn route raises; it stays 0 until the page reports a drawn state.
uint64_t ScreenServer::drawnSequence() const {
    return m_implementation->drawn.load();
}

ScreenWatcher& ScreenServer::watcher() {
    return *m_implementation->watcher;
}

} // namespace zento::screen
