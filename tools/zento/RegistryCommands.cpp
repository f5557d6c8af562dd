// zento's registry subcommands, on keys under HKEY_LOCAL_MACHINE written with
// backslashes ("Software\K2\Tavrex"; "" or "\" is HKEY_LOCAL_MACHINE itself):
//
//   zento reg ls KEY               subkeys as NAME\, then NAME<TAB>TYPE<TAB>DATA
//   zento reg get KEY NAME         the data alone
//   zento reg set KEY NAME DATA    a string, or a DWORD with --dword
//   zento reg del KEY [NAME]       a value, or the key with its subkeys
//
// Strings print as they are, DWORDs in decimal, binary data as hex bytes.

#include "tools/zento/Commands.h"

#include "platform/Registry.h"
#include "platform/Text.h"

#include <charconv>
#include <iostream>
#include <memory>

namespace zento {

namespace {

// Parsed arguments shared by all four reg subcommands through one shared_ptr; each subcommand
// binds its own positional options into these fields, and any field a subcommand does not bind
// keeps its default (empty string, dword false).
struct RegistryArguments {
    std::string key;
    std::string name;
    std::string data;
    bool dword = false;
};

// Only converts UTF-8 to UTF-16; backslashes and an empty path pass through unchanged, so what a
// path names is left to the platform registry calls.
std::u16string keyPath(const std::string& key) {
    return platform::fromUtf8(key);
}

std::string typeName(platform::RegistryType type) {
    switch (type) {
    case platform::RegistryType::String:
        return "REG_SZ";
    case platform::RegistryType::Dword:
        return "REG_DWORD";
    case platform::RegistryType::Binary:
        return "REG_BINARY";
    }
    return "REG_NONE";
}

// RegistryData is tried as a string, then as a DWORD, and anything else is read as the byte
// vector, printed as two lowercase hex digits per byte with no separators: bytes 0x0A, 0xFF print
// as 0aff, and an empty value prints as an empty string.
std::string dataText(const platform::RegistryData& data) {
    if (auto* text = std::get_if<std::u16string>(&data))
        return platform::toUtf8(*text);
    if (auto* number = std::get_if<uint32_t>(&data))
        return std::to_string(*number);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : std::get<std::vector<uint8_t>>(data)) {
        // High nibble first: for 0xA7, 0xA7 >> 4 is 10, giving 'a', and 0xA7 & 0xF is 7, giving
        // '7'.
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

// A DWORD written in decimal or as 0x hexadecimal.
std::optional<uint32_t> parseDword(std::string_view text) {
    // A 0x or 0X prefix switches to base 16 and is stripped, so "0x1F" parses "1F" to 31, while
    // "31" stays base 10.
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    uint32_t value = 0;
    // The value must fill the whole text and fit in 32 bits: "0x" alone leaves nothing, "12ab"
    // stops early, "-1" fails the unsigned parse and 4294967296 is out of range, so each gives
    // nullopt.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Opens an existing key without creating it; on failure it names the subcommand and key on stderr,
// so callers only need to return 1.
std::optional<platform::RegistryKey> openOrComplain(const char* command, const std::string& key) {
    auto opened = platform::RegistryKey::open(keyPath(key));
    if (!opened)
        std::cerr << "zento reg " << command << ": no key " << key << "\n";
    return opened;
}

// Subkeys come first, each with a trailing backslash to set them apart from values; values follow
// as tab-separated NAME, TYPE and DATA.
int list(const RegistryArguments& arguments) {
    auto key = openOrComplain("ls", arguments.key);
    if (!key)
        return 1;
    for (const std::u16string& subkey : key->subkeys())
        std::cout << platform::toUtf8(subkey) << "\\\n";
    for (const platform::RegistryValue& value : key->values()) {
        std::cout << platform::toUtf8(value.name) << "\t" << typeName(value.type()) << "\t"
                  << dataText(value.data) << "\n";
    }
    return 0;
}

int get(const RegistryArguments& arguments) {
    auto key = openOrComplain("get", arguments.key);
    if (!key)
        return 1;
    // Any empty result from query is reported as a missing value, with exit code 1.
    auto data = key->query(platform::fromUtf8(arguments.name));
    if (!data) {
        std::cerr << "zento reg get: no value " << arguments.name << " in " << arguments.key
                  << "\n";
        return 1;
    }
    std::cout << dataText(*data) << "\n";
    return 0;
}

int set(const RegistryArguments& arguments) {
    // Data starts as the UTF-16 string and is replaced by the number only with --dword; the number
    // is parsed before any key is touched, so bad input leaves the registry unchanged.
    platform::RegistryData data = platform::fromUtf8(arguments.data);
    if (arguments.dword) {
        auto number = parseDword(arguments.data);
        if (!number) {
            std::cerr << "zento reg set: " << arguments.data << " is no DWORD\n";
            return 1;
        }
        data = *number;
    }
    // Uses create rather than open so set also works on a key that is not there yet; key->set runs
    // only once a key exists, and either failure gives the same message.
    auto key = platform::RegistryKey::create(keyPath(arguments.key));
    if (!key || !key->set(platform::fromUtf8(arguments.name), data)) {
        std::cerr << "zento reg set: cannot write " << arguments.name << " in " << arguments.key
                  << "\n";
        return 1;
    }
    return 0;
}

int removeValue(const RegistryArguments& arguments) {
    auto key = openOrComplain("del", arguments.key);
    if (!key)
        return 1;
    if (!key->deleteValue(platform::fromUtf8(arguments.name))) {
        std::cerr << "zento reg del: no value " << arguments.name << " in " << arguments.key
                  << "\n";
        return 1;
    }
    return 0;
}

int removeKey(const RegistryArguments& arguments) {
    // Opening here only reports a missing key the same way as the other subcommands; the handle is
    // dropped at once, and deleteTree works from the path.
    if (!openOrComplain("del", arguments.key))
        return 1;
    if (!platform::RegistryKey::deleteTree(keyPath(arguments.key))) {
        std::cerr << "zento reg del: cannot delete " << arguments.key << "\n";
        return 1;
    }
    return 0;
}

} // namespace

// Each callback runs when CLI11 parses its subcommand and only stores an action in chosen, which
// is captured by reference and must outlive parsing; the lambdas keep the shared arguments alive
// until the action runs.
void addRegistryCommands(CLI::App& app, CommandAction& chosen) {
    CLI::App* reg =
        app.add_subcommand("reg", "read and write the device registry (HKEY_LOCAL_MACHINE)");
    // Exactly one of ls, get, set and del must follow reg, which lets all four share one
    // RegistryArguments.
    reg->require_subcommand(1);
    auto arguments = std::make_shared<RegistryArguments>();

    CLI::App* ls =
        reg->add_subcommand("ls", "list a key's subkeys, then its values with types and data");
    ls->add_option("KEY", arguments->key, "key path, e.g. Software\\K2\\Tavrex")->required();
    ls->callback([&chosen, arguments] { chosen = [arguments] { return list(*arguments); }; });

    CLI::App* getCommand = reg->add_subcommand("get", "print a value's data alone");
    getCommand->add_option("KEY", arguments->key, "key path")->required();
    getCommand->add_option("NAME", arguments->name, "value name")->required();
    getCommand->callback(
        [&chosen, arguments] { chosen = [arguments] { return get(*arguments); }; });

    CLI::App* setCommand =
        reg->add_subcommand("set", "write a string value (a DWORD with --dword), creating the key");
    setCommand->add_option("KEY", arguments->key, "key path")->required();
    setCommand->add_option("NAME", arguments->name, "value name")->required();
    setCommand->add_option("DATA", arguments->data, "the data")->required();
    setCommand->add_flag("--dword", arguments->dword, "DATA is a DWORD (decimal or 0x hex)");
    setCommand->callback(
        [&chosen, arguments] { chosen = [arguments] { return set(*arguments); }; });

    CLI::App* del = reg->add_subcommand("del", "delete a value, or the key with all its subkeys");
    del->add_option("KEY", arguments->key, "key path")->required();
    // The option is kept so the callback can tell whether NAME was given; count() is read at parse
    // time and captured as a bool, so the action needs no option pointer.
    CLI::Option* name = del->add_option("NAME", arguments->name, "value name (else the whole key)");
    del->callback([&chosen, arguments, name] {
        bool oneValue = name->count() > 0;
        chosen = [arguments, oneValue] {
            return oneValue ? removeValue(*arguments) : removeKey(*arguments);
        };
    });
}

} // namespace zento
