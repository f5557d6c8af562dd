// zento's window subcommands: list the device's top-level windows, bring one
// to the foreground, send or post a message to one, and signal the device's
// wake-up event.
//
//   zento windows                              CLASS<TAB>PID<TAB>TITLE per window
//   zento front [CLASS]                        bring CLASS forward / print the
//                                              foreground window's class
//   zento send CLASS MESSAGE [WPARAM [LPARAM]] [--timeout S]
//                                              print the procedure's answer;
//                                              exit 1 when none came in S
//                                              seconds (default 10)
//   zento post CLASS MESSAGE [WPARAM [LPARAM]]
//   zento wake                                 print how many events were set
//
// MESSAGE is a number (decimal or 0x hex), a name such as WM_CLOSE, or
// WM_USER+N.

#include "tools/zento/Commands.h"

#include "platform/Event.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "platform/Window.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>

namespace zento {

namespace {

// Pairs a name accepted for MESSAGE with its number; parseMessage compares names exactly, so
// "wm_close" matches none and then fails as a number too.
struct MessageName {
    std::string_view name;
    uint32_t number;
};

constexpr MessageName kMessageNames[] = {
    {"WM_NULL", platform::WM_NULL},
    {"WM_CREATE", platform::WM_CREATE},
    {"WM_DESTROY", platform::WM_DESTROY},
    {"WM_MOVE", platform::WM_MOVE},
    {"WM_SIZE", platform::WM_SIZE},
    {"WM_ACTIVATE", platform::WM_ACTIVATE},
    {"WM_SETFOCUS", platform::WM_SETFOCUS},
    {"WM_KILLFOCUS", platform::WM_KILLFOCUS},
    {"WM_SETTEXT", platform::WM_SETTEXT},
    {"WM_PAINT", platform::WM_PAINT},
    {"WM_CLOSE", platform::WM_CLOSE},
    {"WM_QUIT", platform::WM_QUIT},
    {"WM_SHOWWINDOW", platform::WM_SHOWWINDOW},
    {"WM_KEYDOWN", platform::WM_KEYDOWN},
    {"WM_KEYUP", platform::WM_KEYUP},
    {"WM_CHAR", platform::WM_CHAR},
    {"WM_COMMAND", platform::WM_COMMAND},
    {"WM_TIMER", platform::WM_TIMER},
    {"WM_LBUTTONDOWN", platform::WM_LBUTTONDOWN},
    {"WM_LBUTTONUP", platform::WM_LBUTTONUP},
    {"WM_USER", platform::WM_USER},
};

// A whole decimal or 0x-hexadecimal number, optionally negative.
std::optional<int64_t> parseNumber(std::string_view text) {
    // The sign is taken off before the base is chosen, so "-0x10" gives -16; a second '-' is left
    // for from_chars, which refuses it when parsing unsigned.
    bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    int base = 10;
    // The size test keeps "0x" alone in base 10, where from_chars stops at the 'x' and the end
    // check below refuses it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // Parsing into uint64_t means a number beyond 64 bits fails with result_out_of_range instead
    // of wrapping.
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The empty test catches both "" and a lone "-"; the end test refuses trailing text such as
    // "12abc".
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

// Splits at the first '+': "WM_USER+600" gives base "WM_USER" and offset "600"; text without '+'
// is the base alone.
std::optional<uint32_t> parseMessage(std::string_view text) {
    std::string_view offsetText;
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        offsetText = text.substr(plus + 1);
        text = text.substr(0, plus);
    }
    // The base is tried as a number and then overwritten by a matching table name; a name never
    // parses as a number, so at most one of the two applies.
    std::optional<int64_t> base = parseNumber(text);
    for (const auto& known : kMessageNames)
        if (known.name == text)
            base = known.number;
    // An empty offset counts as 0, so "WM_USER+" means WM_USER itself; "WM_CLOSE+-1" parses -1 as
    // the offset.
    std::optional<int64_t> offset = offsetText.empty() ? 0 : parseNumber(offsetText);
    // The sum is checked before the cast: "0+-1" (-1) and "0xFFFFFFFF+1" both fall outside 0 to
    // UINT32_MAX and are refused.
    if (!base || !offset || *base + *offset < 0 || *base + *offset > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(*base + *offset);
}

// Looks a window up by class alone and prints the error itself, so callers only return 1 or none.
std::optional<platform::WindowHandle> windowOfClass(const std::string& className) {
    platform::WindowHandle window = platform::findWindow(platform::fromUtf8(className), {});
    if (!window) {
        std::cerr << "zento: no window of class " << className << "\n";
        return std::nullopt;
    }
    return window;
}

// WPARAM and LPARAM default to the text "0", so omitted ones parse to 0 like given ones; only
// send's --timeout sets timeoutSeconds, and post never reads it.
struct MessageArguments {
    std::string className;
    std::string message;
    std::string wParam = "0";
    std::string lParam = "0";
    double timeoutSeconds = 10;
};

// The target window and the message, or none after saying what is wrong.
std::optional<platform::Message> resolve(const MessageArguments& arguments) {
    auto id = parseMessage(arguments.message);
    auto wParam = parseNumber(arguments.wParam);
    auto lParam = parseNumber(arguments.lParam);
    if (!id || !wParam || !lParam) {
        std::cerr << "zento: MESSAGE, WPARAM and LPARAM must be numbers (MESSAGE may be a name "
                     "such as WM_CLOSE or WM_USER+600)\n";
        return std::nullopt;
    }
    auto window = windowOfClass(arguments.className);
    if (!window)
        return std::nullopt;
    return platform::Message{*window, *id, *wParam, *lParam};
}

// The positional options write straight into *arguments, which stays alive because the caller's
// callback captures the same shared pointer; the command is returned so the caller can add
// --timeout and the callback.
CLI::App* addMessageCommand(CLI::App& app, const std::string& name, const std::string& help,
                            std::shared_ptr<MessageArguments> arguments) {
    CLI::App* command = app.add_subcommand(name, help);
    command->add_option("CLASS", arguments->className, "window class")->required();
    command->add_option("MESSAGE", arguments->message, "message number or name")->required();
    command->add_option("WPARAM", arguments->wParam, "wParam (default 0)");
    command->add_option("LPARAM", arguments->lParam, "lParam (default 0)");
    return command;
}

// One tab-separated line per window, with class and title converted back to UTF-8; exits 0 even
// when there are no windows.
int listWindows() {
    for (const auto& window : platform::stationWindows())
        std::cout << platform::toUtf8(window.className) << '\t' << window.pid << '\t'
                  << platform::toUtf8(window.title) << '\n';
    return 0;
}

// An empty className means CLASS was left out (the shared string starts empty), and an explicit ""
// takes the same path.
int front(const std::string& className) {
    if (className.empty()) {
        platform::WindowHandle window = platform::foregroundWindow();
        if (!window) {
            std::cerr << "zento: no window is in the foreground\n";
            return 1;
        }
        std::cout << platform::toUtf8(platform::windowClassName(window)) << '\n';
        return 0;
    }
    auto window = windowOfClass(className);
    if (!window)
        return 1;
    // A failed setForegroundWindow is reported as the window having gone.
    if (!platform::setForegroundWindow(*window)) {
        std::cerr << "zento: the window of class " << className << " has gone\n";
        return 1;
    }
    return 0;
}

int send(const MessageArguments& arguments) {
    auto message = resolve(arguments);
    if (!message)
        return 1;
    // Seconds become whole milliseconds by rounding: --timeout 0.0015 is 1.5 ms and waits 2 ms.
    // The Range check keeps this between 1 ms and one day.
    auto timeout = std::chrono::milliseconds(std::llround(arguments.timeoutSeconds * 1000));
    auto answer = platform::sendMessageTimeout(message->window, message->id, message->wParam,
                                               message->lParam, timeout);
    // No answer within the timeout exits 1; an answer is printed as a number and exits 0.
    if (!answer) {
        std::cerr << "zento send: the window of class " << arguments.className
                  << " did not answer within " << arguments.timeoutSeconds << " s\n";
        return 1;
    }
    std::cout << *answer << '\n';
    return 0;
}

// Exits 0 as soon as postMessage reports success; nothing is printed because no answer is waited
// for.
int post(const MessageArguments& arguments) {
    auto message = resolve(arguments);
    if (!message)
        return 1;
    if (!platform::postMessage(message->window, message->id, message->wParam, message->lParam)) {
        std::cerr << "zento: the window of class " << arguments.className << " has gone\n";
        return 1;
    }
    return 0;
}

} // namespace

// Each callback only stores an action in chosen; main runs it after parsing and after the device
// is found. chosen is captured by reference, so it must outlive parsing.
void addWindowCommands(CLI::App& app, CommandAction& chosen) {
    app.add_subcommand("windows", "list the device's top-level windows: CLASS, PID, TITLE")
        ->callback([&chosen] { chosen = listWindows; });

    // Shared so the option binding and the deferred action see the same string.
    auto frontClass = std::make_shared<std::string>();
    CLI::App* frontCommand = app.add_subcommand(
        "front", "bring the window of CLASS to the foreground; without CLASS print the class "
                 "of the foreground window");
    frontCommand->add_option("CLASS", *frontClass, "window class");
    frontCommand->callback(
        [&chosen, frontClass] { chosen = [frontClass] { return front(*frontClass); }; });

    auto sendArguments = std::make_shared<MessageArguments>();
    CLI::App* sendCommand = addMessageCommand(
        app, "send", "send a message to the window of CLASS and print the answer", sendArguments);
    // Only send gets --timeout; CLI::Range refuses values outside 1 ms to 86400 s while parsing,
    // before the callback runs.
    sendCommand
        ->add_option("--timeout", sendArguments->timeoutSeconds,
                     "seconds to wait for the answer (default 10)")
        ->check(CLI::Range(0.001, 86400.0));
    sendCommand->callback(
        [&chosen, sendArguments] { chosen = [sendArguments] { return send(*sendArguments); }; });

    auto postArguments = std::make_shared<MessageArguments>();
    // post shares send's layout, but its timeoutSeconds is never read.
    addMessageCommand(app, "post", "post a message to the window of CLASS", postArguments)
        ->callback([&chosen, postArguments] {
            chosen = [postArguments] { return post(*postArguments); };
        });

    app.add_subcommand("wake", "signal the device's wake-up event; print how many were set")
        ->callback([&chosen] {
            // Prints the count signalWakeup returns and always exits 0.
            chosen = [] {
                std::cout << platform::signalWakeup() << '\n';
                return 0;
            };
        });
}

} // namespace zento
