// Code page 1252 (the content code page of every title) to and from UTF-16.
// Units that 1252 cannot hold become '?', as the device's converter does.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr int kCodePage1252 = 1252;

std::u16string fromCodePage1252(std::string_view bytes);
std::string toCodePage1252(std::u16string_view text);

} // namespace platform
