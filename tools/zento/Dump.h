// zento dump: one function per kind of title or user file, each reading the
// file at an engine path ("/T/Drug/drug.act") on the current device and
// answering its content as JSON, or none when the file cannot be read as
// that kind. The dump command picks the function by the file's extension and
// prints the JSON, or the same content as readable text.
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "tools/zento/Commands.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace zento {

std::optional<nlohmann::json> dumpStore(std::u16string_view enginePath);       // .act
std::optional<nlohmann::json> dumpIndex(std::u16string_view enginePath);       // .iNN
std::optional<nlohmann::json> dumpContents(std::u16string_view enginePath);    // .toc
std::optional<nlohmann::json> dumpTopicTitles(std::u16string_view enginePath); // .ttl
std::optional<nlohmann::json> dumpLocations(std::u16string_view enginePath);   // .bmk, .hty
std::optional<nlohmann::json> dumpAnnotations(std::u16string_view enginePath); // .ant
std::optional<nlohmann::json> dumpPageTabs(std::u16string_view enginePath);    // .tag

// 8-bit text of a title file (code page 1252) as UTF-8 for JSON strings.
std::string textForJson(std::string_view codePage1252);

// Prints dumped content for people: one "key: value" line per field, lists
// indented below their key.
void printReadable(const nlohmann::json& content, std::ostream& out);

// The engine path of a file named on the command line: a host path inside
// the device root, or else a path on a device rooted at the file's own
// folder (which then becomes the current device). None when it does not exist.
std::optional<std::u16string> titleFilePath(const std::string& argument);

// Registers "zento dump [--json] FILE".
void addDumpCommand(CLI::App& app, CommandAction& chosen);

} // namespace zento
