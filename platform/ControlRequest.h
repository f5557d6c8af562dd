// What the screen or zento asks of one control beyond input: choosing a
// row, handing a recording to a voice recorder, fetching an HTML viewer's
// document or one of its images, following one of its links. The request
// reaches the control as WM_CONTROLREQUEST with lParam pointing to a
// ControlRequest; the control answers 1 when it knew the action, and fills
// in result and reply. Actions each control knows are listed in its header.
//
// On the station (Control request) the payload is the JSON's length (4
// bytes, little-endian), the JSON {"action": NAME, ...arguments}, then raw
// bytes.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct ControlRequest {
    std::string action;
    nlohmann::json arguments; // the whole JSON object, action included
    std::span<const std::byte> bytes;
    int64_t result = 0;
    std::vector<std::byte> reply;
};

std::vector<std::byte> encodeControlRequest(const nlohmann::json& request,
                                            std::span<const std::byte> bytes = {});
// None when the payload is not a request: too short, or JSON that is not
// an object with a string "action".
std::optional<ControlRequest> decodeControlRequest(std::span<const std::byte> payload);

} // namespace platform
