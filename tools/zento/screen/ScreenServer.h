// The device's screen served to a browser on loopback (zento serve). It
// shows the foreground top-level window of the device, whichever process
// owns it (ScreenWatcher.h), and carries the person's input back to it.
//
//   GET  /                  the page (web/index.html); ?token=T the first time
//   GET  /screen.js ...     the page's scripts and style sheet
//   GET  /fonts/NAME.ttf    Liberation Sans, which the platform measures with
//   GET  /state             the state as JSON: {"sequence", "window",
//                           "answering", "layout", "tree", "lists"}
//   GET  /events            server-sent events: "state" (that JSON) on every
//                           change, "notice" (ScreenWatcher.h) as they come
//   GET  /bitmap/W/K        bitmap K of window W's display list, as PNG
//   GET  /image/W/K         picture K of control W's image list, as PNG
//   GET  /viewer/W          the document of HTML viewer W, for its frame
//   GET  /cap/C/link/K      capability addresses of a viewer's document
//   GET  /cap/C/image/K     (Capabilities.h): 204 after following link K,
//   GET  /cap/C/sound       image K as PNG, a WAV file the device plays
//   POST /input /menu /answer /control /drawn   (PageRequests.h)
//   POST /record/W          a recording (WAV bytes) for voice recorder W
//
// Every request is checked first (RequestCheck.h); every request of a
// window has a deadline, and one that misses it is answered 504 at once.
// The server listens on 127.0.0.1 and ::1 at one port.
#pragma once

#include "tools/zento/screen/ScreenWatcher.h"

#include <memory>
#include <string>

namespace zento::screen {

class ScreenServer {
public:
    static constexpr int kDefaultPort = 8642;

    struct Options {
        int port = kDefaultPort; // 0 takes any free port
        // Leave the note that a screen serves the device (message boxes then
        // wait for their answer from the screen), and take the station's
        // notice socket; `zento shot`'s own short-lived screen does neither.
        bool serveDevice = true;
        // How long the screen waits for the foreground window's state
        // before it shows the window as not answering.
        platform::screen::Timeout stateDeadline{400};
    };

    // None, with the reason in error, when it cannot listen or has no token.
    static std::unique_ptr<ScreenServer> start(const Options&, std::string& error);
    ~ScreenServer();
    ScreenServer(const ScreenServer&) = delete;
    ScreenServer& operator=(const ScreenServer&) = delete;

    int port() const;
    std::string address() const;      // http://127.0.0.1:PORT/
    std::string tokenAddress() const; // the same with ?token=T
    // The newest state the page reported as drawn (POST /drawn).
    uint64_t drawnSequence() const;
    ScreenWatcher& watcher();

    class Implementation;

private:
    explicit ScreenServer(std::unique_ptr<Implementation>);
    std::unique_ptr<Implementation> m_implementation;
};

} // namespace zento::screen
