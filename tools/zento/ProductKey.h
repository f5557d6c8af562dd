// Product keys as zento takes them from its command line. A product key
// names a registry key, a window class, the product's folder on the device
// and its title's files, so it must be a plain file name, short enough that
// "<key>.act" and the reader's other file names still fit a file name.
#pragma once

#include <string_view>

namespace zento {

constexpr size_t kLongestProductKey = 200; // bytes, leaving room for the longest suffix

inline bool isProductKey(std::string_view key) {
    return !key.empty() && key.size() <= kLongestProductKey && key != "." && key != ".." &&
           key.find_first_of(std::string_view("\\/\0", 3)) == std::string_view::npos;
}

} // namespace zento
