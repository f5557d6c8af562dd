// zento's headless screen: the same requests the screen in a browser makes,
// from the command line.
//
//   zento tree [CLASS]               the window's tree as JSON (WindowTree.h)
//   zento tap TARGET [X Y]           pen down and up on a window (its centre,
//                                    or X, Y from its top-left corner)
//   zento select TARGET ROW|TEXT     choose a row of a list view, an item of
//                                    a tree view or of a combo box
//   zento key NAME [--down|--up]     a key to the focused window
//   zento type TEXT                  characters to the focused window
//   zento menu ITEM...               choose from the shown menu bar and its
//                                    menus, or from the open menu (a menu
//                                    key alone opens its menu and leaves it)
//   zento answer WORD                answer the open message box or dialog
//   zento record TARGET FILE.wav     hand a recording to a voice recorder
//
// Each waits at most --timeout seconds (default 10) for a window.

#include "tools/zento/Commands.h"
#include "tools/zento/ScreenTargets.h"

#include "platform/Messages.h"
#include "platform/Text.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

namespace zento {

namespace {

using platform::InputEvent;
using platform::InputKind;
using platform::screen::Timeout;

// One instance serves every screen subcommand: words holds the X Y offset, row, key name, text,
// menu path, answer word or file, depending on the command. timeout() rounds seconds to whole
// milliseconds, so 2.5 gives 2500 and the smallest allowed 0.001 gives 1.
struct ScreenOptions {
    double timeoutSeconds = 10;
    std::string target;
    std::vector<std::string> words;
    bool down = false;
    bool up = false;

    Timeout timeout() const { return Timeout(std::llround(timeoutSeconds * 1000)); }
};

// Signed, so negative offsets and rows parse; empty text, a value outside int, or anything after
// the digits ("3px") gives nullopt.
std::optional<int> integerOf(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Reports a refused input once on stderr and returns a bool, so callers can chain sends with &&
// and stop at the first failure.
bool send(platform::WindowHandle topLevel, InputEvent input, Timeout timeout) {
    if (platform::screen::sendInput(topLevel, input, timeout))
        return true;
    std::cerr << "zento: the window did not take the input\n";
    return false;
}

// Here the target is only a window class, empty meaning the foreground window; the dump indents by
// two, keeps non-ASCII text as UTF-8 and replaces invalid UTF-8 instead of throwing.
int tree(const ScreenOptions& options) {
    auto found = topLevelTarget(options.target, options.timeout());
    if (!found)
        return 1;
    std::cout << found->tree.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return 0;
}

int tap(const ScreenOptions& options) {
    std::optional<platform::Point> offset;
    // The option takes zero to two words, so the pairing is checked here: one word leaves y empty
    // and fails. The numbers are checked before the window search, so bad input fails without
    // waiting.
    if (!options.words.empty()) {
        auto x = integerOf(options.words[0]);
        auto y = options.words.size() == 2 ? integerOf(options.words[1]) : std::nullopt;
        if (!x || !y) {
            std::cerr << "zento tap: X and Y must both be whole numbers\n";
            return 1;
        }
        offset = platform::Point{*x, *y};
    }
    auto found = findTarget(options.target, options.timeout());
    if (!found)
        return 1;
    platform::Point point = pointIn(found->node, offset);
    // Pen down, then pen up at the same point, each with the full time-out; && skips the up when
    // the down was refused.
    return send(found->topLevel, {InputKind::PenDown, point, 0}, options.timeout()) &&
                   send(found->topLevel, {InputKind::PenUp, point, 0}, options.timeout())
               ? 0
               : 1;
}

int select(const ScreenOptions& options) {
    auto found = findTarget(options.target, options.timeout());
    if (!found)
        return 1;
    const std::string& choice = options.words.at(0);
    nlohmann::json request = {{"action", "select"}, {"activate", true}};
    // Text that parses as a whole number is always sent as a row: "3" means row 3 even when an
    // item reads 3.
    if (auto row = integerOf(choice))
        request["row"] = *row;
    else
        request["text"] = choice;
    uint64_t control = found->node["handle"];
    auto answer =
        platform::screen::askControl(found->topLevel, control, request, {}, options.timeout());
    // A missing answer and a result of 0 both count as no such row or item.
    if (!answer || answer->result == 0) {
        std::cerr << "zento select: " << options.target << " has no row or item " << choice << "\n";
        return 1;
    }
    return 0;
}

// Key names as people write them.
std::optional<uint32_t> keyOf(std::string name) {
    struct Named {
        const char* name;
        uint32_t key;
    };
    // Lookup ignores case because the name, taken by value, is lowered first; "action" is another
    // name for Enter.
    static constexpr Named kKeys[] = {
        {"up", platform::VK_UP},         {"down", platform::VK_DOWN},
        {"left", platform::VK_LEFT},     {"right", platform::VK_RIGHT},
        {"enter", platform::VK_RETURN},  {"action", platform::VK_RETURN},
        {"escape", platform::VK_ESCAPE}, {"tab", platform::VK_TAB},
        {"delete", platform::VK_DELETE}, {"backspace", platform::VK_BACK},
        {"home", platform::VK_HOME},     {"end", platform::VK_END},
        {"pageup", platform::VK_PRIOR},  {"pagedown", platform::VK_NEXT},
        {"space", platform::VK_SPACE},
    };
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const Named& named : kKeys)
        if (name == named.name)
            return named.key;
    // f1 to f12 map onto consecutive codes from VK_F1, so "F3" gives VK_F1 + 2; "f0", "f13" and
    // "fx" fall through, and a lone "f" is handled as a letter below.
    if (name.size() >= 2 && name[0] == 'f')
        if (auto number = integerOf(name.substr(1)); number && *number >= 1 && *number <= 12)
            return platform::VK_F1 + uint32_t(*number - 1);
    // Single digits and letters count up from VK_0 and VK_A, which needs those codes to be
    // consecutive: "5" gives VK_0 + 5, and "G", lowered to g, gives VK_A + 6.
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
        return platform::VK_0 + uint32_t(name[0] - '0');
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return platform::VK_A + uint32_t(name[0] - 'a');
    return std::nullopt;
}

int key(const ScreenOptions& options) {
    const std::string& name = options.words.at(0);
    auto found = topLevelTarget("", options.timeout());
    if (!found)
        return 1;
    // Keys always go to the foreground top-level window; "back" is its own input kind, not a
    // virtual key, and ignores --down and --up.
    if (sameLabel(name, "back"))
        return send(found->topLevel, {InputKind::Back, {}, 0}, options.timeout()) ? 0 : 1;
    auto virtualKey = keyOf(name);
    if (!virtualKey) {
        std::cerr << "zento key: " << name << " is no key name\n";
        return 1;
    }
    // With neither flag or with both, down and up are both sent; --down alone sends only the down,
    // --up alone only the up.
    bool down = options.down || !options.up;
    bool up = options.up || !options.down;
    if (down && !send(found->topLevel, {InputKind::KeyDown, {}, *virtualKey}, options.timeout()))
        return 1;
    return !up || send(found->topLevel, {InputKind::KeyUp, {}, *virtualKey}, options.timeout()) ? 0
                                                                                                : 1;
}

int type(const ScreenOptions& options) {
    auto found = topLevelTarget("", options.timeout());
    if (!found)
        return 1;
    // Each UTF-16 code unit is its own Character input, so a character outside the BMP goes as two
    // surrogates; sending stops at the first refusal, and earlier characters have already been
    // delivered.
    for (char16_t unit : platform::fromUtf8(options.words.at(0)))
        if (!send(found->topLevel, {InputKind::Character, {}, unit}, options.timeout()))
            return 1;
    return 0;
}

// The command id of the entry a path names in a menu's items.
std::optional<uint32_t> entryOf(const nlohmann::json& items, const std::vector<std::string>& path,
                                size_t from) {
    // Walks the path from index from, one menu level per word; the first item whose label matches
    // is followed even if its deeper path fails, and only the last entry must be enabled.
    for (const auto& item : items) {
        if (!sameLabel(item["text"].get<std::string>(), path[from]))
            continue;
        if (from + 1 == path.size())
            return item["enabled"].get<bool>() ? std::optional<uint32_t>(item["id"]) : std::nullopt;
        return entryOf(item["items"], path, from + 1);
    }
    return std::nullopt;
}

const nlohmann::json* openMenu(const nlohmann::json& tree) {
    // The last popup of kind menu in the list wins; nullptr when none is open.
    const nlohmann::json* menu = nullptr;
    for (const auto& popup : tree["popups"])
        if (popup["kind"] == "menu")
            menu = &popup;
    return menu;
}

const nlohmann::json* shownBar(const nlohmann::json& tree) {
    const nlohmann::json* bar = nullptr;
    for (const auto& child : tree["children"])
        if (child["class"] == "MENUBAR" && child["visible"] == true)
            bar = &child;
    return bar;
}

// Waits for the menu a key opened to be shown.
std::optional<nlohmann::json> waitForMenu(platform::WindowHandle topLevel, Timeout timeout) {
    // Polls every 10 ms until the deadline; each fetch may itself take up to the whole time-out,
    // so the wait can run past the deadline by one fetch.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        auto tree = platform::screen::fetchTree(topLevel, timeout);
        if (tree && openMenu(*tree))
            return tree;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

int chooseFrom(const nlohmann::json& tree, platform::WindowHandle topLevel,
               const std::vector<std::string>& path, size_t from, Timeout timeout) {
    // Needs a tree with an open menu, which both callers check first; a missing or refused entry
    // is reported, chooseMenu is called with 0, and the command returns 1.
    auto command = entryOf((*openMenu(tree))["items"], path, from);
    if (!command || !platform::screen::chooseMenu(topLevel, *command, timeout)) {
        std::cerr << "zento menu: the open menu has no enabled entry at that path\n";
        platform::screen::chooseMenu(topLevel, 0, timeout);
        return 1;
    }
    return 0;
}

int menu(const ScreenOptions& options) {
    auto found = topLevelTarget("", options.timeout());
    if (!found)
        return 1;
    const auto& path = options.words;
    // When a menu is already open, the whole path is matched against it, and the first word names
    // an entry, not a bar key.
    if (openMenu(found->tree))
        return chooseFrom(found->tree, found->topLevel, path, 0, options.timeout());
    const nlohmann::json* bar = shownBar(found->tree);
    const nlohmann::json* key = nullptr;
    // Otherwise the first word must match a button of the visible bar; the last matching button is
    // used, and it must be enabled.
    if (bar)
        for (const auto& button : (*bar)["buttons"])
            if (sameLabel(button["text"].get<std::string>(), path[0]))
                key = &button;
    if (!key || !(*key)["enabled"].get<bool>()) {
        std::cerr << "zento menu: the shown menu bar has no enabled key " << path[0] << "\n";
        return 1;
    }
    platform::Point point = pointIn(*key);
    if (!send(found->topLevel, {InputKind::PenDown, point, 0}, options.timeout()) ||
        !send(found->topLevel, {InputKind::PenUp, point, 0}, options.timeout()))
        return 1;
    // A button with no menu is a plain action: "menu Done" succeeds, while "menu Done Save"
    // returns 1 although Done was already tapped.
    if (!(*key)["menu"].get<bool>())
        return path.size() == 1 ? 0 : 1;
    // The menu the tap opens is not in the tree fetched before, so the rest of the path is
    // matched, from its second word, against the first tree that shows it.
    auto opened = waitForMenu(found->topLevel, options.timeout());
    if (!opened) {
        std::cerr << "zento menu: the menu of " << path[0] << " did not open\n";
        return 1;
    }
    // A menu key alone leaves its menu open.
    if (path.size() == 1)
        return 0;
    return chooseFrom(*opened, found->topLevel, path, 1, options.timeout());
}

int answer(const ScreenOptions& options) {
    static const std::pair<const char*, int> kWords[] = {
        {"ok", platform::IDOK},         {"cancel", platform::IDCANCEL},
        {"yes", platform::IDYES},       {"no", platform::IDNO},
        {"retry", platform::IDRETRY},   {"abort", platform::IDABORT},
        {"ignore", platform::IDIGNORE},
    };
    const std::string& word = options.words.at(0);
    std::optional<int> button;
    // Words compare as sameLabel does, so OK and &Yes match; the word is checked before any window
    // is looked for, so a typo fails without waiting.
    for (const auto& [name, id] : kWords)
        if (sameLabel(word, name))
            button = id;
    if (!button) {
        std::cerr << "zento answer: " << word << " is not ok, cancel, yes, no, retry, abort or "
                  << "ignore\n";
        return 1;
    }
    auto found = topLevelTarget("", options.timeout());
    if (!found)
        return 1;
    if (!platform::screen::answerPopup(found->topLevel, *button, options.timeout())) {
        std::cerr << "zento answer: no open message box or dialog has the button " << word << "\n";
        return 1;
    }
    return 0;
}

int record(const ScreenOptions& options) {
    // The whole file is read into memory before the target is looked up and is then sent as raw
    // bytes with the record request; an unreadable file ends the command without waiting for a
    // window.
    std::ifstream in(options.words.at(0), std::ios::binary);
    if (!in) {
        std::cerr << "zento record: cannot read " << options.words[0] << "\n";
        return 1;
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto found = findTarget(options.target, options.timeout());
    if (!found)
        return 1;
    uint64_t control = found->node["handle"];
    auto answer = platform::screen::askControl(found->topLevel, control, {{"action", "record"}},
                                               std::as_bytes(std::span(bytes)), options.timeout());
    if (!answer || answer->result == 0) {
        std::cerr << "zento record: " << options.target
                  << " took no recording (no voice recorder, or not a PCM WAV file)\n";
        return 1;
    }
    return 0;
}

CLI::App* screenCommand(CLI::App& app, const char* name, const char* help,
                        const std::shared_ptr<ScreenOptions>& options) {
    CLI::App* command = app.add_subcommand(name, help);
    command->add_option("--timeout", options->timeoutSeconds, "seconds to wait for a window")
        ->check(CLI::Range(0.001, 86400.0));
    return command;
}

// The callback runs when CLI11 parses the subcommand and only stores the action; chosen is
// captured by reference and must outlive parsing, while options and run are captured by value.
void choose(CLI::App* command, CommandAction& chosen, std::shared_ptr<ScreenOptions> options,
            int (*run)(const ScreenOptions&)) {
    command->callback(
        [&chosen, options, run] { chosen = [options, run] { return run(*options); }; });
}

} // namespace

void addScreenCommands(CLI::App& app, CommandAction& chosen) {
    auto options = std::make_shared<ScreenOptions>();

    CLI::App* treeCommand = screenCommand(
        app, "tree", "print the tree of a top-level window (default: the foreground one)", options);
    treeCommand->add_option("CLASS", options->target, "window class");
    choose(treeCommand, chosen, options, tree);

    CLI::App* tapCommand = screenCommand(app, "tap", "tap a window with the pen", options);
    tapCommand->add_option("TARGET", options->target, "handle, or CLASS/ID/...")->required();
    // Takes up to two words; tap itself requires both when any is given.
    tapCommand->add_option("X Y", options->words, "point from the window's top-left corner")
        ->expected(0, 2);
    choose(tapCommand, chosen, options, tap);

    CLI::App* selectCommand = screenCommand(
        app, "select", "choose a row of a list view, tree view item or combo box item", options);
    selectCommand->add_option("TARGET", options->target, "handle, or CLASS/ID/...")->required();
    selectCommand->add_option("ROW", options->words, "row number or text")->required()->expected(1);
    choose(selectCommand, chosen, options, select);

    CLI::App* keyCommand = screenCommand(app, "key", "press a key", options);
    keyCommand->add_option("NAME", options->words, "Back, Up, Enter, F3, 5, a, ...")
        ->required()
        ->expected(1);
    keyCommand->add_flag("--down", options->down, "only press it");
    keyCommand->add_flag("--up", options->up, "only release it");
    choose(keyCommand, chosen, options, key);

    CLI::App* typeCommand =
        screenCommand(app, "type", "type text into the focused window", options);
    typeCommand->add_option("TEXT", options->words, "the text")->required()->expected(1);
    choose(typeCommand, chosen, options, type);

    CLI::App* menuCommand =
        screenCommand(app, "menu", "choose from the menu bar and its menus, by text", options);
    menuCommand->add_option("ITEM", options->words, "menu key, then entries")->required();
    choose(menuCommand, chosen, options, menu);

    CLI::App* answerCommand =
        screenCommand(app, "answer", "answer the open message box or dialog", options);
    answerCommand->add_option("WORD", options->words, "ok, cancel, yes, no, retry, abort, ignore")
        ->required()
        ->expected(1);
    choose(answerCommand, chosen, options, answer);

    CLI::App* recordCommand = screenCommand(
        app, "record", "hand a WAV file to a voice recorder as its recording", options);
    recordCommand->add_option("TARGET", options->target, "handle, or CLASS/ID/...")->required();
    recordCommand->add_option("FILE", options->words, "a PCM WAV file")->required()->expected(1);
    choose(recordCommand, chosen, options, record);
}

} // namespace zento
