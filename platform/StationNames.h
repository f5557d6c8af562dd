// File names in the window station for names that processes agree on (event
// names, notification names). Letters, digits, '_', '-' and '.' stay as they
// are; every other UTF-8 byte is written %XX, so any name makes one safe file
// name inside its folder and the file name gives the name back.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The folder of the current device's station, or a subfolder of it; made
// when missing.
std::filesystem::path stationFolder(std::string_view subfolder = {});

// None for an empty name or one whose file name would be too long.
std::optional<std::string> stationFileName(std::u16string_view name);
// None when the file name is not one stationFileName makes.
std::optional<std::u16string> nameOfStationFile(std::string_view fileName);

} // namespace platform
