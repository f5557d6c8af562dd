// The inside of the screen's server (ScreenServer.h), shared by the file
// that runs and guards it (ScreenServer.cpp) and the files that answer the
// page: PageRoutes.cpp (the page's files and state), DeviceRoutes.cpp
// (input and what is asked of windows) and ViewerRoutes.cpp (the HTML
// viewer's frame and the capability addresses).
#pragma once

#include "platform/Bitmap.h"
#include "tools/zento/screen/Capabilities.h"
#include "tools/zento/screen/ScreenServer.h"

#include <httplib.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace zento::screen {

class ScreenServer::Implementation {
public:
    Implementation(std::string token, bool serveDevice);
    ~Implementation();

    bool listen(int port, std::string& error);

    std::string token;
    bool serveDevice = true;
    int port = 0;
    Capabilities capabilities;
    std::unique_ptr<ScreenWatcher> watcher;
    std::atomic<uint64_t> drawn{0};
    std::atomic<int> streams{0};

private:
    void guard(httplib::Server&);
    httplib::Server::HandlerResponse admit(const httplib::Request&, httplib::Response&);
    void addRoutes(httplib::Server&);

    std::vector<std::unique_ptr<httplib::Server>> m_servers;
    std::vector<std::thread> m_threads;
    std::unique_ptr<std::atomic<int>> m_listening; // loops not yet ended
};

// The routes of each part of the page.
void addPageRoutes(httplib::Server&, ScreenServer::Implementation&);
void addDeviceRoutes(httplib::Server&, ScreenServer::Implementation&);
void addViewerRoutes(httplib::Server&, ScreenServer::Implementation&);

// Helpers of the routes.
using RouteHandler = void (*)(ScreenServer::Implementation&, const httplib::Request&,
                              httplib::Response&);
inline httplib::Server::Handler routeTo(ScreenServer::Implementation& server,
                                        RouteHandler handler) {
    return [&server, handler](const httplib::Request& request, httplib::Response& response) {
        handler(server, request, response);
    };
}
void answerText(httplib::Response&, int status, const std::string& text);
// The picture as PNG, or 404 when there is none.
void answerPng(httplib::Response&, const std::optional<platform::Bitmap>&);
std::optional<uint64_t> numberOf(std::string_view text);
// The node of a handle in the state's tree (pop-ups included), or null.
const nlohmann::json* nodeIn(const nlohmann::json& tree, platform::WindowHandle);
// A control shown on the screen now: the foreground window and the node of
// the control an address names in its tree; none after answering 404.
struct ShownControl {
    platform::WindowHandle topLevel = 0;
    platform::WindowHandle window = 0;
    nlohmann::json node;
};
std::optional<ShownControl> shownControl(ScreenServer::Implementation&, std::string_view handleText,
                                         httplib::Response&);
// A notice for the page with the addresses it needs: a WAV file of the
// device to play gets a capability address; none when the file is not one.
std::optional<nlohmann::json> preparedNotice(Capabilities&, const nlohmann::json& notice);
// How long a request of a window may take before the page is answered 504.
constexpr platform::screen::Timeout kWindowDeadline{400};

} // namespace zento::screen
