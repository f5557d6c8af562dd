// zento install and zento start: put a built title on the device with its
// registry record, and start a product's reader as the device shell would.

#include "tools/zento/Commands.h"
#include "tools/zento/ProductKey.h"

#include "platform/Device.h"
#include "platform/File.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Text.h"

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace zento {

namespace {

// The trailing backslash lets callers append file names directly, and it is kept in the registry's
// InstallPath.
std::u16string productFolder(const std::u16string& product) {
    return u"\\Program Files\\Quorvel\\" + product + u"\\";
}

// Copies the folder's entries into the device folder, folders first made,
// files renamed into place (a link in the way on the device is replaced,
// never written through). A link in the title folder is refused: a title is
// plain files and folders. Answers a message, empty on success.
std::string copyTitleFolder(const fs::path& source, const std::u16string& deviceFolder) {
    std::error_code error;
    // Iteration stops at the first error, whether from increment or from symlink_status, and that
    // error is reported after the loop.
    for (fs::directory_iterator entry(source, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().string();
        // A device's hidden state folder beside the title's files is not part of it.
        if (name == ".zento")
            continue;
        std::u16string target = deviceFolder + u"\\" + platform::fromUtf8(name);
        // symlink_status looks at the entry itself, so a link is detected rather than followed.
        auto status = entry->symlink_status(error);
        if (error)
            break;
        // Returning here leaves any entries already copied on the device.
        if (fs::is_symlink(status))
            return entry->path().string() + " is a link; a title holds only files and folders";
        if (fs::is_directory(status)) {
            // An existing device folder is reused. The recursion copies its contents, and its
            // first problem is passed straight up.
            if (!platform::directoryExists(target) && !platform::createDirectory(target))
                return "cannot make the folder " + platform::toUtf8(target) + " on the device";
            if (auto problem = copyTitleFolder(entry->path(), target); !problem.empty())
                return problem;
        } else if (!platform::copyHostFileReplacing(entry->path(), target)) {
            return "cannot copy " + entry->path().string() + " to " + platform::toUtf8(target);
        }
    }
    // An error left from iterating this folder is reported with the folder's host path.
    return error ? source.string() + ": " + error.message() : std::string();
}

// Steps run in order: check the title folder and product key, require <product>.act, make the
// device folders, copy the files, write the registry record. Any failure exits with 1, keeping
// whatever was already written.
int installTitle(const fs::path& source, std::string productName) {
    std::error_code error;
    if (!fs::is_directory(source, error)) {
        std::cerr << "zento install: no title folder " << source << "\n";
        return 1;
    }
    if (productName.empty())
        productName = fs::absolute(source, error).lexically_normal().filename().string();
    if (!isProductKey(productName)) {
        std::cerr << "zento install: " << productName << " is no product key\n";
        return 1;
    }
    std::u16string product = platform::fromUtf8(productName);
    std::u16string folder = productFolder(product);
    std::u16string actFile = folder + product + u".act";
    // The title's main file must sit at the top of the source folder under the product's name.
    if (!fs::is_regular_file(source / (productName + ".act"), error)) {
        std::cerr << "zento install: " << source << " holds no " << productName << ".act\n";
        return 1;
    }
    // The folder without its trailing backslash, used for making and copying the folder.
    std::u16string titleFolder = folder.substr(0, folder.size() - 1);
    // Each level from the top down is made only when it is absent.
    for (const std::u16string& level : {std::u16string(u"\\Program Files"),
                                        std::u16string(u"\\Program Files\\Quorvel"), titleFolder}) {
        if (!platform::directoryExists(level) && !platform::createDirectory(level)) {
            std::cerr << "zento install: cannot make the title folder on the device\n";
            return 1;
        }
    }
    if (auto problem = copyTitleFolder(source, titleFolder); !problem.empty()) {
        std::cerr << "zento install: " << problem << "\n";
        return 1;
    }
    // The record sits under Software\K2\<product>. InstallPath is the folder with its trailing
    // backslash, and File Name is the device path of the .act file.
    auto key = platform::RegistryKey::create(u"Software\\K2\\" + product);
    if (!key || !key->setString(u"InstallPath", folder) || !key->setString(u"File Name", actFile)) {
        std::cerr << "zento install: cannot write the product's record\n";
        return 1;
    }
    std::cout << platform::toUtf8(actFile) << "\n";
    return 0;
}

// Uses the registry's "Reader" value when it names an existing file. Otherwise it uses
// <product>.exe in the product folder, the place where zento place puts its link. The arguments
// are joined into one command line for shellOpen.
int startProduct(const std::string& productName, const std::vector<std::string>& arguments) {
    if (!isProductKey(productName)) {
        std::cerr << "zento start: " << productName << " is no product key\n";
        return 1;
    }
    std::u16string product = platform::fromUtf8(productName);
    std::u16string reader;
    if (auto key = platform::RegistryKey::open(u"Software\\K2\\" + product))
        reader = key->queryString(u"Reader").value_or(u"");
    if (reader.empty() || !platform::fileExists(reader))
        reader = productFolder(product) + product + u".exe";
    std::vector<std::u16string> wide;
    for (const auto& argument : arguments)
        wide.push_back(platform::fromUtf8(argument));
    if (!platform::shellOpen(reader, platform::joinCommandLine(wide))) {
        std::cerr << "zento start: no reader program for " << productName << "\n";
        return 1;
    }
    return 0;
}

} // namespace

// The option strings live in shared_ptrs captured by the callbacks and the stored actions, so they
// outlive this function.
void addProgramCommands(CLI::App& app, CommandAction& chosen) {
    auto* install =
        app.add_subcommand("install", "copy a built title onto the device and write its record");
    auto source = std::make_shared<std::string>();
    auto product = std::make_shared<std::string>();
    install->add_option("TITLE_DIR", *source, "folder holding the title's files")->required();
    install->add_option("--product", *product, "product key (default: the folder's name)");
    install->callback([&chosen, source, product] {
        chosen = [source, product] { return installTitle(*source, *product); };
    });

    auto* start = app.add_subcommand("start", "start a product's reader program with arguments");
    auto startProductName = std::make_shared<std::string>();
    start->add_option("PRODUCT", *startProductName, "product key")->required();
    // Everything after the product is the reader's own command line.
    start->prefix_command();
    start->footer("Arguments after PRODUCT are handed to the reader as its command line.");
    start->callback([&chosen, start, startProductName] {
        // The remaining arguments are copied into the action when the callback runs.
        auto arguments = start->remaining();
        chosen = [startProductName, arguments] {
            return startProduct(*startProductName, arguments);
        };
    });
}

} // namespace zento
