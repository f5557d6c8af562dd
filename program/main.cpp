// The reader program of one product. It holds no reader logic: it makes sure
// that one reader window per product runs, bringing a running one forward,
// and otherwise hands the whole run to the reader library's application
// object. The product key is compiled in (ZENTO_PRODUCT_KEY).

#include "library/app/CVantoDLL.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/Window.h"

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

int bringRunningReaderForward(platform::WindowHandle running)
{
    platform::showWindow(running, platform::ShowCommand::Show);
    if (platform::foregroundWindow() != running) {
        platform::setForegroundWindow(running | 1);
        platform::sendMessage(running, kReactivateMessage, 0, 1);
        platform::sendMessage(running, kDayChangeMessage, 0, 0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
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
