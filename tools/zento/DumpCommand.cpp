// zento dump [--json] FILE: shows what a title or user file holds. The kind
// comes from the file's extension; the content is printed as JSON or as
// readable text. A file that cannot be read as its kind exits with 1.

#include "tools/zento/Dump.h"

#include "library/engine/EnginePath.h"
#include "platform/CodePage.h"
#include "platform/Device.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>

namespace zento {

namespace {

using DumpFunction = std::optional<nlohmann::json> (*)(std::u16string_view);

// One row of kDumpKinds: the extension to match, the kind's name for error messages, and the
// function that reads the file.
struct DumpKind {
    const char* extension; // lower case; "iNN" stands for .i and two or more digits
    const char* kind;
    DumpFunction dump;
};

// Searched in order, and the first match wins. Bookmarks and history share dumpLocations because
// both store the same items.
constexpr DumpKind kDumpKinds[] = {
    {"act", "topic store", dumpStore},          {"iNN", "index", dumpIndex},
    {"toc", "table of contents", dumpContents}, {"ttl", "topic titles", dumpTopicTitles},
    {"bmk", "bookmarks", dumpLocations},        {"hty", "history", dumpLocations},
    {"ant", "annotations", dumpAnnotations},    {"tag", "page tabs", dumpPageTabs},
};

// True for "i" followed by two or more digits. For example, "i01" and "i123" match, but "i1",
// "idx" and "inn" do not.
bool isIndexExtension(std::string_view extension) {
    return extension.size() >= 3 && extension[0] == 'i' &&
           std::all_of(extension.begin() + 1, extension.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Takes the extension without its dot and lower-cased. "DRUG.I01" becomes "i01" and finds the
// index row. A file with no extension matches nothing and gives nullptr.
const DumpKind* kindOf(const std::string& argument) {
    std::string extension = std::filesystem::path(argument).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const auto& kind : kDumpKinds) {
        if (extension == kind.extension ||
            (std::string_view(kind.extension) == "iNN" && isIndexExtension(extension)))
            return &kind;
    }
    return nullptr;
}

void printValue(const nlohmann::json& value, std::ostream& out, int indent);

// Strings are printed without quotes and null as "none". Numbers, booleans and flat arrays print
// as compact JSON, such as [3,7].
void printScalar(const nlohmann::json& value, std::ostream& out) {
    if (value.is_string())
        out << value.get<std::string>();
    else if (value.is_null())
        out << "none";
    else
        out << value.dump();
}

// A scalar, or an array holding no objects or arrays, fits on its label's line. An empty object is
// not flat and prints only its label.
bool isFlat(const nlohmann::json& value) {
    return !value.is_structured() ||
           (value.is_array() && std::none_of(value.begin(), value.end(),
                                             [](auto& item) { return item.is_structured(); }));
}

void printValue(const nlohmann::json& value, std::ostream& out, int indent);

// One member or element after its label: flat values on the label's line,
// structured ones below it, indented.
void printLabelled(const std::string& label, const nlohmann::json& item, std::ostream& out,
                   int indent) {
    out << std::string(indent, ' ') << label;
    if (isFlat(item)) {
        out << ' ';
        printScalar(item, out);
        out << '\n';
    } else {
        out << '\n';
        // Nested content is indented two more spaces than its label.
        printValue(item, out, indent + 2);
    }
}

// Object members come in nlohmann::json's key order, which is sorted by key. Array elements get
// "-" as their label. A bare scalar takes a line at the current margin.
void printValue(const nlohmann::json& value, std::ostream& out, int indent) {
    std::string margin(indent, ' ');
    if (value.is_object()) {
        for (const auto& [key, item] : value.items())
            printLabelled(key + ':', item, out, indent);
    } else if (value.is_array()) {
        for (const auto& item : value)
            printLabelled("-", item, out, indent);
    } else {
        out << margin;
        printScalar(value, out);
        out << '\n';
    }
}

struct DumpOptions {
    std::string file;
    bool json = false;
};

// The kind is found from the name alone, so an unknown extension fails before the file or device
// is touched. titleFilePath may change the current device before the dump function runs.
int runDump(const DumpOptions& options) {
    const DumpKind* kind = kindOf(options.file);
    if (!kind) {
        std::cerr << "zento dump: " << options.file << ": not a kind of file that can be dumped\n";
        return 1;
    }
    auto path = titleFilePath(options.file);
    // A file that does not exist and content that cannot be read give the same message.
    auto content = path ? kind->dump(*path) : std::nullopt;
    if (!content) {
        std::cerr << "zento dump: " << options.file << ": cannot be read as a " << kind->kind
                  << " file\n";
        return 1;
    }
    if (options.json)
        std::cout << content->dump(2) << '\n';
    else
        printReadable(*content, std::cout);
    return 0;
}

} // namespace

std::string textForJson(std::string_view codePage1252) {
    return platform::toUtf8(platform::fromCodePage1252(codePage1252));
}

void printReadable(const nlohmann::json& content, std::ostream& out) {
    printValue(content, out, 0);
}

// weakly_canonical resolves links and ".." in the existing part of the path. A file under the
// current device's root maps to its engine path. Otherwise a device is viewed at the file's
// folder, made current, and the file sits at its root as "/name".
std::optional<std::u16string> titleFilePath(const std::string& argument) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path host = fs::weakly_canonical(fs::absolute(argument, error), error);
    if (error || !fs::is_regular_file(host, error))
        return std::nullopt;
    if (auto onDevice = platform::Device::current().devicePath(host))
        return engine::toEnginePath(*onDevice);
    auto folderDevice = platform::Device::viewOf(host.parent_path());
    if (!folderDevice)
        return std::nullopt;
    // This changes the process's current device, which the dump functions then read through.
    platform::Device::setCurrent(*folderDevice);
    return u"/" + platform::fromUtf8(host.filename().string());
}

// The options live in a shared_ptr captured by the callback and by the stored action, so the
// action can read them after this function returns.
void addDumpCommand(CLI::App& app, CommandAction& chosen) {
    auto options = std::make_shared<DumpOptions>();
    CLI::App* dump = app.add_subcommand("dump", "show what a title or user file holds");
    dump->add_flag("--json", options->json, "print the content as JSON");
    dump->add_option("FILE", options->file, "the file (.act, .iNN, ...)")->required();
    dump->callback([options, &chosen] { chosen = [options] { return runDump(*options); }; });
}

} // namespace zento
