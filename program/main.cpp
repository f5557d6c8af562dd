// The reader program of one product. It holds no reader logic: it makes sure
// that one reader window per product runs, bringing a running one forward,
// and otherwise hands the whole run to the reader library's application
// object. The product key is compiled in (ZENTO_PRODUCT_KEY).

#include "library/app/CVantoDLL.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/Window.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kProductKey = ZENTO_PRODUCT_KEY;

// Messages to a running reader that a second start brings forward.
constexpr uint32_t kReactivateMessage = 0x400 + 600;
constexpr uint32_t kDayChangeMessage = 0x400 + 702;

// The command line handed to the library: a fixed part that the option
// parser consumes and ignores ("-z" takes one token), then the user's own.
constexpr std::u16string_view kFixedText = u"-z K2Reader"; // eleven characters

// Rebuilds the command-line text from the arguments as the handheld passes
// it: joined by single spaces, an argument holding a space in double quotes.
std::u16string userCommandLine(int argc, char** argv)
{
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(platform::fromUtf8(argv[i]));
    return platform::joinCommandLine(arguments);
}

// How long a start waits on the running reader altogether. A reader that
// does not answer in that time (stopped, or busy) is left as it is, and this
// start ends as the loser of a race between two starts does.
constexpr std::chrono::milliseconds kBringForwardLimit{5000};

int bringRunningReaderForward(platform::WindowHandle running)
{
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + kBringForwardLimit;
    auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    };
    if (!platform::showWindow(running, platform::ShowCommand::Show))
        return 0;
    if (platform::foregroundWindow() != running) {
        platform::setForegroundWindow(running | 1);
        if (platform::sendMessageTimeout(running, kReactivateMessage, 0, 1, left()))
            platform::sendMessageTimeout(running, kDayChangeMessage, 0, 0, left());
    }
    return 0;
}

int run(int argc, char** argv)
{
    platform::setProgramPath(argv[0]);
    if (auto running = platform::findWindow(kProductKey, std::nullopt))
        return bringRunningReaderForward(running);

    std::u16string user = userCommandLine(argc, argv);
    auto commandLine = std::make_unique<std::u16string>(std::u16string(kFixedText) + u" " + user);
    auto application = std::make_unique<CVantoDLL>(nullptr, commandLine->c_str(), 1, kProductKey);
    commandLine.reset();
    int result = application->Run();
    application.reset();
    return result;
}

} // namespace

// No exception leaves the program: one that nothing expected (a file system
// error, memory running out) ends it with its message and exit code 1.
int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zentoreader: %s\n", error.what());
    } catch (...) {
        std::fputs("zentoreader: an unexpected error ended the reader\n", stderr);
    }
    return 1;
}
