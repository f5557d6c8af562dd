// The bodies the page POSTs, read into what the screen then asks of the
// device. Each is one JSON object; anything else, or a field of the wrong
// kind or out of range, is refused with a message (the answer is 400):
//
//   /input    {"pen": "down"|"move"|"up", "x": X, "y": Y}   screen pixels
//             {"key": "down"|"up", "code": VK}               1..254
//             {"text": "..."}                                at most 256 units
//             {"back": true}                                 the hardware Back key
//   /menu     {"command": ID}       an entry of the open menu; 0 closes it
//   /answer   {"button": ID}        IDOK (1) .. IDNO (7) of the newest box or dialog
//   /control  {"window": HANDLE, "action": "select", "row": N | "text": T,
//              "activate": bool}
//             {"window": HANDLE, "action": "scroll", "x": X, "y": Y}
//   /drawn    {"sequence": N}       the page has drawn that state
#pragma once

#include "platform/Input.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zento::screen {

constexpr size_t kLargestPageRequest = 64 * 1024;
constexpr size_t kLongestTypedText = 256;

template <class T> struct Parsed {
    std::optional<T> value;
    std::string error; // when there is no value
};

Parsed<std::vector<platform::InputEvent>> parseInput(std::string_view body);
Parsed<uint32_t> parseMenuChoice(std::string_view body);
Parsed<int> parseAnswer(std::string_view body);

struct ControlAsk {
    platform::WindowHandle window = 0;
    nlohmann::json request; // {"action": ..., arguments}
};
Parsed<ControlAsk> parseControl(std::string_view body);
Parsed<uint64_t> parseDrawn(std::string_view body);

} // namespace zento::screen
