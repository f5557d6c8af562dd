// Engine path helpers: device path conversion, splitting and containment.

#include "library/engine/EnginePath.h"

#include "platform/Text.h"

#include <vector>

namespace engine {

namespace {

bool isSeparator(char16_t unit) {
    return unit == u'/' || unit == u'\\';
}

size_t lastSeparator(std::u16string_view path) {
    for (size_t i = path.size(); i > 0; --i)
        if (isSeparator(path[i - 1]))
            return i - 1;
    return std::u16string_view::npos;
}

// The loop runs while start <= size, so the last component is checked too, even an empty one.
// "a/../b" is true, while "a/..b" is false.
bool hasDotComponent(std::u16string_view path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        std::u16string_view component = path.substr(start, end - start);
        if (component == u"." || component == u"..")
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

// "T/x" and "/T/x" both become "\T\x". The extra slot reserved covers the added leading backslash.
std::u16string toDevicePath(std::u16string_view enginePath) {
    std::u16string device;
    device.reserve(enginePath.size() + 1);
    if (enginePath.empty() || enginePath.front() != u'/')
        device.push_back(u'\\');
    for (char16_t unit : enginePath)
        device.push_back(unit == u'/' ? u'\\' : unit);
    return device;
}

std::u16string toEnginePath(std::u16string_view devicePath) {
    std::u16string engine(devicePath);
    for (char16_t& unit : engine)
        if (unit == u'\\')
            unit = u'/';
    return engine;
}

// The result keeps the separator, so "/T/Drug/drug.act" gives "/T/Drug/".
std::u16string_view folderOf(std::u16string_view path) {
    size_t separator = lastSeparator(path);
    return separator == std::u16string_view::npos ? std::u16string_view{}
                                                  : path.substr(0, separator + 1);
}

std::u16string_view fileNameOf(std::u16string_view path) {
    size_t separator = lastSeparator(path);
    return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

bool isInsideFolder(std::u16string_view path, std::u16string_view folder) {
    if (folder.empty() || hasDotComponent(path) || hasDotComponent(folder))
        return false;
    // Both sides are turned into '/' form before comparing, so mixed separators still match.
    std::u16string prefix = toEnginePath(folder);
    // folder is not empty here, so back() is valid. The trailing '/' keeps "/T/Drug2/x" from
    // counting as inside "/T/Drug".
    if (prefix.back() != u'/')
        prefix.push_back(u'/');
    std::u16string candidate = toEnginePath(path);
    // The strict size test means the folder itself, such as "/T/Drug/", is not inside.
    return candidate.size() > prefix.size() && platform::startsWithIgnoringCase(candidate, prefix);
}

bool isPlainFileName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..")
        return false;
    for (char16_t unit : name)
        if (isSeparator(unit) || unit == u':' || unit < 0x20)
            return false;
    return true;
}

// Splits on '/' only. A ".." never removes an empty part, such as the root before a leading '/' or
// the gap in "//". So "/../a" gives "/a", "a/b/../c" gives "a/c", and "a//../b" gives "a//b".
std::u16string collapseDotSegments(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find(u'/', start);
        if (slash == std::u16string_view::npos)
            slash = path.size();
        std::u16string_view part = path.substr(start, slash - start);
        if (part == u"..") {
            if (!parts.empty() && !parts.back().empty())
                parts.pop_back();
        } else if (part != u".") {
            parts.push_back(part);
        }
        // When no '/' is left, slash equals the size, so start moves past the size and the loop
        // ends.
        start = slash + 1;
    }
    std::u16string result;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += u'/';
        result += parts[i];
    }
    return result;
}

} // namespace engine
