// The text of an HTML file from its bytes. A byte order mark decides
// (UTF-8, UTF-16 in either order); without one the first <meta charset=...>
// or <meta http-equiv="Content-Type" content="...; charset=..."> decides:
// "utf-8" or "utf8" (any case) reads UTF-8, any other charset code page 1252
// (as browsers read "iso-8859-1"); without such a meta the bytes are code
// page 1252, the content code page of every title.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace platform {

std::u16string decodeHtmlBytes(std::span<const std::byte> bytes);

} // namespace platform
