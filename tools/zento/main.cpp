// zento: the command-line tool for a device (its registry, its windows, its
// programs and its titles). Exit code 0 on success, 1 with a message on
// standard error when what a subcommand names does not exist or cannot be
// done. No exception leaves main: one that a command did not expect (a file
// system error, memory running out) ends zento with its message and 1.

#include "tools/zento/Commands.h"

#include "platform/Device.h"
#include "platform/Process.h"

#include <iostream>

namespace {

int run(int argc, char** argv)
{
    platform::setProgramPath(argv[0]);
    CLI::App app{"zento: look at and steer a device of the Quorvel reader"};
    app.require_subcommand(1);
    std::string deviceRoot;
    app.add_option("--device", deviceRoot, "device root (else $ZENTO_DEVICE, else $XDG_DATA_HOME/zento/device)");

    zento::CommandAction chosen;
    zento::addRegistryCommands(app, chosen);
    zento::addWindowCommands(app, chosen);
    zento::addDeviceCommands(app, chosen);
    zento::addProgramCommands(app, chosen);
    zento::addTitleBuildCommands(app, chosen);
    zento::addTitleCommands(app, chosen);
    zento::addCheckCommands(app, chosen);
    zento::addScreenCommands(app, chosen);
    zento::addServeCommands(app, chosen);

    CLI11_PARSE(app, argc, argv);

    auto device = platform::Device::locate(deviceRoot);
    if (!device) {
        std::cerr << "zento: cannot open the device\n";
        return 1;
    }
    platform::Device::setCurrent(*device);
    return chosen ? chosen() : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "zento: " << error.what() << "\n";
    } catch (...) {
        std::cerr << "zento: an unexpected error ended the command\n";
    }
    return 1;
}
