// zento's device subcommands:
//
//   zento screen [--width W] [--height H] [--dpi D]   print or set the screen
//   zento codepages [LIST]                             print or set, as 437,1252
//   zento place PRODUCT PROGRAM                        put a reader program on the
//        device as \Program Files\Quorvel\PRODUCT\PRODUCT.exe, a link to PROGRAM

#include "tools/zento/Commands.h"
#include "tools/zento/ProductKey.h"

#include "platform/Device.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "platform/Window.h"

#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>

namespace fs = std::filesystem;

namespace zento {

namespace {

// Each field is zero when its option was not given, and screen() then keeps the device's current
// value for it. The options only accept 1 to 100000, so a given value is never zero.
struct ScreenArguments {
    int width = 0;
    int height = 0;
    int dpi = 0;
};

// given tells an explicit empty LIST, which installs no code pages, apart from no LIST at all,
// which only prints the installed ones.
struct CodePageArguments {
    std::string list;
    bool given = false;
};

struct PlaceArguments {
    std::string product;
    std::string program;
};

// Reads the device's current settings and, when change is set, lays the given fields over them. It
// applies them, tells every station window, then prints. Example: a screen of 800×600 at 96 dpi
// with --width 1024 becomes 1024×600 at 96 dpi.
int screen(const ScreenArguments& arguments, bool change) {
    platform::Device& device = platform::Device::current();
    platform::ScreenSettings settings = device.screen();
    if (change) {
        settings.width = arguments.width ? arguments.width : settings.width;
        settings.height = arguments.height ? arguments.height : settings.height;
        settings.dpiX = arguments.dpi ? arguments.dpi : settings.dpiX;
        // The single --dpi value sets both the horizontal and vertical density.
        settings.dpiY = arguments.dpi ? arguments.dpi : settings.dpiY;
        // Any refusal by setScreen is reported as a non-positive value, and the broadcast to
        // windows is skipped.
        if (!device.setScreen(settings)) {
            std::cerr << "zento screen: sizes and densities must be positive\n";
            return 1;
        }
        // Running programs follow the new screen.
        for (const auto& window : platform::stationWindows())
            platform::postMessage(window.handle, platform::WM_SETTINGCHANGE, 0, 0);
    }
    // These are the local settings, the ones just applied when changing, not values read back from
    // the device.
    std::cout << "width " << settings.width << "\nheight " << settings.height << "\ndpiX "
              << settings.dpiX << "\ndpiY " << settings.dpiY << "\n";
    return 0;
}

// "437,1252" as numbers; an empty list installs none.
std::optional<std::vector<int>> parseCodePages(std::string_view list) {
    // Each comma-separated item must be a whole decimal number with nothing around it. "437,1252"
    // gives {437, 1252}. "437x", " 437" or ",437" give none. No range is checked here; the message
    // in codePages() states the range.
    std::vector<int> pages;
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        int page = 0;
        auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), page);
        if (item.empty() || error != std::errc() || end != item.data() + item.size())
            return std::nullopt;
        pages.push_back(page);
        // After the last item the rest becomes empty and the loop ends. A trailing comma, as in
        // "437,", therefore leaves nothing to parse and is accepted.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return pages;
}

// Sets the list only when LIST was given, then always prints the device's installed pages,
// comma-joined.
int codePages(const CodePageArguments& arguments) {
    platform::Device& device = platform::Device::current();
    if (arguments.given) {
        auto pages = parseCodePages(arguments.list);
        // A parse failure and a refusal by the device give the same message and exit code 1.
        if (!pages || !device.setInstalledCodePages(*pages)) {
            std::cerr << "zento codepages: " << arguments.list
                      << " is no comma list of code pages (1 to 65535)\n";
            return 1;
        }
    }
    std::string separator;
    // The list is read back from the device, so after a change it shows what the device holds.
    // With no pages the output is an empty line.
    for (int page : device.installedCodePages()) {
        std::cout << separator << page;
        separator = ",";
    }
    std::cout << "\n";
    return 0;
}

// Checks the key and the host program, then makes the product folder on the host side. It replaces
// whatever file or link sits at the .exe place with a symbolic link to the program, and prints the
// link's device path.
int place(const PlaceArguments& arguments) {
    if (!isProductKey(arguments.product)) {
        std::cerr << "zento place: " << arguments.product << " is no product key\n";
        return 1;
    }
    std::error_code error;
    // A relative PROGRAM is taken from the working directory. The link made below therefore points
    // at an absolute path that does not depend on where the reader runs.
    fs::path program = fs::absolute(arguments.program, error).lexically_normal();
    if (error || !fs::is_regular_file(program, error)) {
        std::cerr << "zento place: no program " << arguments.program << "\n";
        return 1;
    }
    const platform::Device& device = platform::Device::current();
    std::u16string product = platform::fromUtf8(arguments.product);
    std::u16string folder = u"\\Program Files\\Quorvel\\" + product;
    auto hostFolder = device.hostPath(folder);
    auto link = device.entryPath(folder + u"\\" + product + u".exe");
    // The comma expression first runs create_directories and then tests its error. Both optionals
    // are checked before they are dereferenced. symlink_status does not follow links, so only a
    // real folder at the .exe place stops the placing. An old link, even one to a folder, is
    // replaced.
    if (!hostFolder || !link || (fs::create_directories(*hostFolder, error), error) ||
        fs::is_directory(fs::symlink_status(*link, error))) {
        std::cerr << "zento place: cannot place " << arguments.product << " on the device\n";
        return 1;
    }
    // Clears an earlier link or file at the place, because create_symlink fails on an existing
    // entry. A missing entry is not an error.
    fs::remove(*link, error);
    fs::create_symlink(program, *link, error);
    if (error) {
        std::cerr << "zento place: cannot link " << link->string() << ": " << error.message()
                  << "\n";
        return 1;
    }
    // Prints an empty line when the link has no device path.
    std::cout << platform::toUtf8(device.devicePath(*link).value_or(u"")) << "\n";
    return 0;
}

} // namespace

// Each subcommand's arguments live in a shared_ptr held by its callback and by the action it
// stores. CLI11 fills them during parsing, and they outlive this function. chosen is captured by
// reference, so it must outlive parsing.
void addDeviceCommands(CLI::App& app, CommandAction& chosen) {
    auto screenArguments = std::make_shared<ScreenArguments>();
    CLI::App* screenCommand =
        app.add_subcommand("screen", "print or set the screen size and density");
    // Zero is outside this range, which lets zero in ScreenArguments mean "not given".
    auto positive = CLI::Range(1, 100000);
    CLI::Option* width =
        screenCommand->add_option("--width", screenArguments->width, "width in pixels")
            ->check(positive);
    CLI::Option* height =
        screenCommand->add_option("--height", screenArguments->height, "height in pixels")
            ->check(positive);
    CLI::Option* dpi =
        screenCommand->add_option("--dpi", screenArguments->dpi, "dots per inch, both ways")
            ->check(positive);
    screenCommand->callback([&chosen, screenArguments, width, height, dpi] {
        // Whether anything changes depends on which options appeared, not on their values.
        bool change = width->count() + height->count() + dpi->count() > 0;
        chosen = [screenArguments, change] { return screen(*screenArguments, change); };
    });

    auto codePageArguments = std::make_shared<CodePageArguments>();
    CLI::App* codePagesCommand =
        app.add_subcommand("codepages", "print or set the installed code pages");
    CLI::Option* list =
        codePagesCommand->add_option("LIST", codePageArguments->list, "comma list, e.g. 437,1252");
    codePagesCommand->callback([&chosen, codePageArguments, list] {
        // count() is positive even for an explicitly empty LIST (""), which then installs no
        // pages.
        codePageArguments->given = list->count() > 0;
        chosen = [codePageArguments] { return codePages(*codePageArguments); };
    });

    auto placeArguments = std::make_shared<PlaceArguments>();
    CLI::App* placeCommand = app.add_subcommand(
        "place", "place a product's reader program on the device as a link to a built program");
    placeCommand->add_option("PRODUCT", placeArguments->product, "product key, e.g. Tavrex")
        ->required();
    placeCommand->add_option("PROGRAM", placeArguments->program, "host path of the built program")
        ->required();
    placeCommand->callback([&chosen, placeArguments] {
        chosen = [placeArguments] { return place(*placeArguments); };
    });
}

} // namespace zento
