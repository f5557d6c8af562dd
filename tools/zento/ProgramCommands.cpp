// zento install and zento start: put a built title on the device with its
// registry record, and start a product's reader as the device shell would.

#include "tools/zento/Commands.h"

#include "platform/Device.h"
#include "platform/File.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Text.h"

#include <filesystem>
#include <iostream>

namespace zento {

namespace {

std::u16string productFolder(const std::u16string& product)
{
    return u"\\Program Files\\Quorvel\\" + product + u"\\";
}

int installTitle(const std::filesystem::path& source, std::string productName)
{
    if (!std::filesystem::is_directory(source)) {
        std::cerr << "zento install: no title folder " << source << "\n";
        return 1;
    }
    if (productName.empty())
        productName = std::filesystem::absolute(source).lexically_normal().filename().string();
    std::u16string product = platform::fromUtf8(productName);
    std::u16string folder = productFolder(product);
    std::u16string actFile = folder + product + u".act";
    if (!std::filesystem::exists(source / (productName + ".act"))) {
        std::cerr << "zento install: " << source << " holds no " << productName << ".act\n";
        return 1;
    }
    auto target = platform::Device::current().hostPath(folder);
    std::error_code error;
    if (target)
        std::filesystem::create_directories(*target, error);
    if (!target || error) {
        std::cerr << "zento install: cannot make the title folder on the device\n";
        return 1;
    }
    // A device's hidden state folder beside the title's files is not part of it.
    for (const auto& entry : std::filesystem::directory_iterator(source, error)) {
        if (entry.path().filename() == ".zento")
            continue;
        std::filesystem::copy(entry.path(), *target / entry.path().filename(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing,
                              error);
        if (error)
            break;
    }
    if (error) {
        std::cerr << "zento install: " << error.message() << "\n";
        return 1;
    }
    auto key = platform::RegistryKey::create(u"Software\\K2\\" + product);
    if (!key || !key->setString(u"InstallPath", folder) || !key->setString(u"File Name", actFile)) {
        std::cerr << "zento install: cannot write the product's record\n";
        return 1;
    }
    std::cout << platform::toUtf8(actFile) << "\n";
    return 0;
}

int startProduct(const std::string& productName, const std::vector<std::string>& arguments)
{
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

void addProgramCommands(CLI::App& app, CommandAction& chosen)
{
    auto* install = app.add_subcommand("install", "copy a built title onto the device and write its record");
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
        auto arguments = start->remaining();
        chosen = [startProductName, arguments] { return startProduct(*startProductName, arguments); };
    });
}

} // namespace zento
