// The screen in a browser.
//
//   zento serve [--port N] [--print-url]   serve the device's screen on
//                                          loopback until Ctrl+C (or
//                                          SIGTERM); --print-url prints
//                                          only the address with its token
//   zento shot FILE.png [--width W --height H]
//                                          a picture of the screen as the
//                                          browser draws it (headless
//                                          chromium)
//
// The screen itself is tools/zento/screen/ScreenServer.h.

#include "tools/zento/Commands.h"

#include "tools/zento/screen/HeadlessChromium.h"
#include "tools/zento/screen/ScreenServer.h"

#include "platform/ScreenLayout.h"
#include "platform/ScreenPresence.h"

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace zento {

namespace {

using screen::ScreenServer;

struct ServeOptions {
    int port = ScreenServer::kDefaultPort;
    bool printUrl = false;
    std::string file;
    int width = 0;
    int height = 0;
    double timeoutSeconds = 60;
};

// The signals that end the screen, taken by sigwait on the main thread;
// every thread started after this inherits the mask.
sigset_t endingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

int serve(const ServeOptions& options) {
    if (auto running = platform::servingScreen()) {
        std::cerr << "zento serve: a screen already serves this device at " << *running << "\n";
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t signals = endingSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::string error;
    ScreenServer::Options serving;
    serving.port = options.port;
    auto server = ScreenServer::start(serving, error);
    if (!server) {
        std::cerr << "zento serve: " << error << "\n";
        return 1;
    }
    if (!error.empty())
        std::cerr << "zento serve: " << error << "\n";
    if (options.printUrl)
        std::cout << server->tokenAddress() << std::endl;
    else
        std::cout << "The device's screen: " << server->tokenAddress()
                  << "\n(open it in a browser on this machine; Ctrl+C ends the screen)"
                  << std::endl;
    int signal = 0;
    sigwait(&signals, &signal);
    return 0;
}

int shot(const ServeOptions& options) {
    std::signal(SIGPIPE, SIG_IGN);
    std::string error;
    // Its own short-lived screen, which waits longer for a busy window than
    // the live screen does.
    ScreenServer::Options picturing;
    picturing.port = 0;
    picturing.serveDevice = false;
    picturing.stateDeadline = std::chrono::seconds(3);
    auto server = ScreenServer::start(picturing, error);
    if (!server) {
        std::cerr << "zento shot: " << error << "\n";
        return 1;
    }
    uint64_t shown = server->watcher().current()->sequence;
    platform::ScreenLayout layout = platform::screenLayout();
    screen::PagePicture picture;
    picture.address = server->tokenAddress() + "&shot=1";
    picture.file = options.file;
    // The frame around the screen: a border, and the hardware buttons below.
    picture.width = options.width > 0 ? options.width : layout.screen.width + 48;
    picture.height = options.height > 0 ? options.height : layout.screen.height + 112;
    picture.limit = std::chrono::seconds(int(options.timeoutSeconds));
    if (!screen::takePicture(picture, error)) {
        std::cerr << "zento shot: " << error << "\n";
        return 1;
    }
    if (server->drawnSequence() < shown || shown == 0) {
        std::cerr << "zento shot: the page did not draw the screen before chromium took the "
                     "picture\n";
        return 1;
    }
    return 0;
}

} // namespace

void addServeCommands(CLI::App& app, CommandAction& chosen) {
    auto options = std::make_shared<ServeOptions>();

    CLI::App* serveCommand =
        app.add_subcommand("serve", "serve the device's screen to a browser on this machine");
    serveCommand
        ->add_option("--port", options->port,
                     "port on 127.0.0.1 and ::1 (0: any free port; default 8642)")
        ->check(CLI::Range(0, 65535));
    serveCommand->add_flag("--print-url", options->printUrl,
                           "print only the screen's address with its token");
    serveCommand->callback([&chosen, options] { chosen = [options] { return serve(*options); }; });

    CLI::App* shotCommand =
        app.add_subcommand("shot", "a PNG picture of the screen as the browser draws it");
    shotCommand->add_option("FILE", options->file, "the PNG file to write")->required();
    shotCommand->add_option("--width", options->width, "browser window width in pixels")
        ->check(CLI::Range(100, 4096));
    shotCommand->add_option("--height", options->height, "browser window height in pixels")
        ->check(CLI::Range(100, 4096));
    shotCommand->add_option("--timeout", options->timeoutSeconds, "seconds chromium may take")
        ->check(CLI::Range(1.0, 600.0));
    shotCommand->callback([&chosen, options] { chosen = [options] { return shot(*options); }; });
}

} // namespace zento
