// The secret that opens a device's screen. Each device has one random
// token, made on first use and kept in its hidden folder
// (.zento/screen-token, readable by its owner only); the screen asks for it
// on every request, in the address the first time and in a cookie after.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zento::screen {

// 32 random bytes from the kernel, as 64 lower-case hex digits; none when
// the kernel gives no randomness.
std::optional<std::string> randomToken();

// The device's token, made when the file is missing, is not a token, or
// can be read by others than its owner; none when it cannot be made.
std::optional<std::string> deviceToken(const std::filesystem::path& stateFolder);

// Compares in a time that does not depend on where the texts differ.
bool sameToken(std::string_view a, std::string_view b);

} // namespace zento::screen
