// The payload of a control request (see ControlRequest.h).

#include "platform/ControlRequest.h"

namespace platform {

std::vector<std::byte> encodeControlRequest(const nlohmann::json& request,
                                            std::span<const std::byte> bytes) {
    std::string text = request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The length counts bytes of the dumped JSON.
    uint32_t size = static_cast<uint32_t>(text.size());
    std::vector<std::byte> payload(4);
    // Written least significant byte first: 300 bytes of JSON (0x12C) give 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        payload[size_t(i)] = std::byte((size >> (8 * i)) & 0xFF);
    for (char c : text)
        payload.push_back(std::byte(c));
    payload.insert(payload.end(), bytes.begin(), bytes.end());
    return payload;
}

std::optional<ControlRequest> decodeControlRequest(std::span<const std::byte> payload) {
    if (payload.size() < 4)
        return std::nullopt;
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
        size |= std::to_integer<uint32_t>(payload[size_t(i)]) << (8 * i);
    // The earlier check keeps payload.size() - 4 from wrapping, and comparing this way avoids
    // computing 4 + size.
    if (size > payload.size() - 4)
        return std::nullopt;
    auto text = payload.subspan(4, size);
    // Exceptions are off, so malformed JSON parses to a discarded value that fails the object
    // check below.
    auto json = nlohmann::json::parse(reinterpret_cast<const char*>(text.data()),
                                      reinterpret_cast<const char*>(text.data()) + text.size(),
                                      nullptr, false);
    if (!json.is_object() || !json.contains("action") || !json["action"].is_string())
        return std::nullopt;
    ControlRequest request;
    request.action = json["action"].get<std::string>();
    request.arguments = std::move(json);
    // The bytes are a view into the caller's payload, which must outlive the request.
    request.bytes = payload.subspan(4 + size);
    return request;
}

} // namespace platform
