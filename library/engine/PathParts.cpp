// Engine path parts: folder, file name, separators and plain names.

#include "library/engine/PathParts.h"

namespace engine {

namespace {

bool isSeparator(char16_t unit) {
    return unit == u'/' || unit == u'\\';
}

// Scans from the end and answers npos when there is no separator, so folderOf is empty and
// fileNameOf is the whole path.
size_t lastSeparator(std::u16string_view path) {
    for (size_t i = path.size(); i > 0; --i)
        if (isSeparator(path[i - 1]))
            return i - 1;
    return std::u16string_view::npos;
}

} // namespace

// Only backslashes change; no other normalising is done, so ".." components survive for later
// checks.
std::u16string toEnginePath(std::u16string_view devicePath) {
    std::u16string engine(devicePath);
    for (char16_t& unit : engine)
        if (unit == u'\\')
            unit = u'/';
    return engine;
}

std::u16string_view folderOf(std::u16string_view path) {
    size_t separator = lastSeparator(path);
    // "a/b/c.htm" gives folder "a/b/" and file "c.htm"; a path ending in a separator has an empty
    // file name.
    return separator == std::u16string_view::npos ? std::u16string_view{}
                                                  : path.substr(0, separator + 1);
}

std::u16string_view fileNameOf(std::u16string_view path) {
    size_t separator = lastSeparator(path);
    return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

bool isPlainFileName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..")
        return false;
    for (char16_t unit : name)
        if (isSeparator(unit) || unit == u':' || unit < 0x20)
            return false;
    return true;
}

} // namespace engine
