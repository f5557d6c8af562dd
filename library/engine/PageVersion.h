// Page versions: version 0 of a page is the page itself; version k (k >= 1)
// of <folder>/<file> is <folder>/<k><file>. A page whose file name begins
// with decimal digits is that version of the page named without them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct PageVersion {
    std::u16string basePage;
    uint32_t version = 0;
};

// The version number and base page of a page. Leading digits that do not
// fit a version number, that are all zeros, or that make up the whole file
// name, are part of the name (version 0).
PageVersion pageVersionOf(std::u16string_view page);
// Version k of a base page.
std::u16string pageVersionPath(std::u16string_view basePage, uint32_t version);

} // namespace engine
