// Page versions: numbering pages by a decimal prefix of their file name.

#include "library/engine/PageVersion.h"

#include "library/engine/EnginePath.h"

namespace engine {

namespace {

// Nine decimal digits reach at most 999,999,999, which fits in uint32_t, so the loop at 139 cannot
// overflow.
constexpr size_t kMostVersionDigits = 9;

bool isDigit(char16_t unit) {
    return unit >= u'0' && unit <= u'9';
}

} // namespace

// A file name made only of digits, such as "12", stays version 0 with the page unchanged;
// "12abc.htm" in "a/" gives base "a/abc.htm" and version 12.
PageVersion pageVersionOf(std::u16string_view page) {
    std::u16string_view file = fileNameOf(page);
    std::u16string_view folder = page.substr(0, page.size() - file.size());
    size_t digits = 0;
    while (digits < file.size() && isDigit(file[digits]))
        ++digits;
    if (digits == 0 || digits > kMostVersionDigits || digits == file.size())
        return {std::u16string(page), 0};
    uint32_t version = 0;
    for (size_t i = 0; i < digits; ++i)
        version = version * 10 + (file[i] - u'0');
    // Leading digits that are all zeros, as in "00x.htm", give 0 here, and the page is kept whole
    // as version 0.
    if (version == 0)
        return {std::u16string(page), 0};
    // The folder keeps its trailing separator, so joining it with the stripped file name rebuilds
    // a path in the same folder.
    return {std::u16string(folder) + std::u16string(file.substr(digits)), version};
}

std::u16string pageVersionPath(std::u16string_view basePage, uint32_t version) {
    if (version == 0)
        return std::u16string(basePage);
    std::u16string_view file = fileNameOf(basePage);
    std::u16string_view folder = basePage.substr(0, basePage.size() - file.size());
    std::u16string number;
    // std::to_string gives ASCII digits, which are widened one unit at a time; version 12 of
    // "a/b.htm" becomes "a/12b.htm".
    for (char c : std::to_string(version))
        number.push_back(static_cast<char16_t>(c));
    return std::u16string(folder) + number + std::u16string(file);
}

} // namespace engine
