// Reading the arguments of a control request (ControlRequest.h). They come
// from another process, so every one is checked for its kind: an argument
// that is missing or of another kind reads as none, never as an error
// thrown.
#pragma once

#include "platform/Text.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <string>

namespace platform {

inline std::optional<int> integerArgument(const nlohmann::json& arguments, const char* key) {
    auto found = arguments.find(key);
    if (found == arguments.end() || !found->is_number_integer())
        return std::nullopt;
    if (found->is_number_unsigned()) {
        auto value = found->get<uint64_t>();
        if (value > uint64_t(std::numeric_limits<int>::max()))
            return std::nullopt;
        return int(value);
    }
    auto value = found->get<int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

inline std::optional<bool> flagArgument(const nlohmann::json& arguments, const char* key) {
    auto found = arguments.find(key);
    if (found == arguments.end() || !found->is_boolean())
        return std::nullopt;
    return found->get<bool>();
}

inline std::optional<std::u16string> textArgument(const nlohmann::json& arguments,
                                                  const char* key) {
    auto found = arguments.find(key);
    if (found == arguments.end() || !found->is_string())
        return std::nullopt;
    return fromUtf8(found->get_ref<const std::string&>());
}

} // namespace platform
