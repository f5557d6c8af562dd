// Rules for the 8-bit texts of title files.

#include "library/engine/check/TextRules.h"

#include <algorithm>

namespace engine {

namespace {

bool isTrimmedByLookup(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '.';
}

// An empty component rejects a leading, trailing or doubled slash: "/a", "a/" and "a//b" each
// yield one.
bool isPlainComponent(std::string_view component) {
    if (component.empty() || component == "." || component == "..")
        return false;
    return std::none_of(component.begin(), component.end(),
                        [](char c) { return c == '\\' || c == ':' || isControlByte(c); });
}

} // namespace

std::optional<size_t> firstControlByte(std::string_view text) {
    auto found = std::find_if(text.begin(), text.end(), isControlByte);
    if (found == text.end())
        return std::nullopt;
    return size_t(found - text.begin());
}

bool hasTrimmedEdge(std::string_view term) {
    // An empty term has no edge and passes.
    return !term.empty() && (isTrimmedByLookup(term.front()) || isTrimmedByLookup(term.back()));
}

bool staysInTitleFolder(std::string_view name) {
    size_t start = 0;
    while (true) {
        // When no slash is left, slash is npos, so slash - start is still larger than what remains
        // and substr keeps the rest: for "a/b" the components are "a" (start 0, slash 1) and then
        // "b" (start 2).
        size_t slash = name.find('/', start);
        if (!isPlainComponent(name.substr(start, slash - start)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

} // namespace engine
