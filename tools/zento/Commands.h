// The subcommands of zento. Each file of this folder adds one family of
// subcommands to the application; main() wires them and runs the one chosen.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

namespace zento {

// A subcommand's work, run after the device is located; returns the exit code.
using CommandAction = std::function<int()>;

// Each adder registers its subcommands on app and stores, for the one the
// user chose, its action in chosen.
void addRegistryCommands(CLI::App& app, CommandAction& chosen);
void addWindowCommands(CLI::App& app, CommandAction& chosen);
void addDeviceCommands(CLI::App& app, CommandAction& chosen);
void addProgramCommands(CLI::App& app, CommandAction& chosen);
void addTitleBuildCommands(CLI::App& app, CommandAction& chosen);
void addTitleCommands(CLI::App& app, CommandAction& chosen);
void addCheckCommands(CLI::App& app, CommandAction& chosen);
void addScreenCommands(CLI::App& app, CommandAction& chosen);
void addServeCommands(CLI::App& app, CommandAction& chosen);

} // namespace zento
