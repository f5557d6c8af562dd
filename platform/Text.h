// Wide text as the handheld keeps it: UTF-16 code units in std::u16string.
// Helpers to move between UTF-16 and the host's UTF-8, and the
// case-insensitive comparison that registry names, window classes and
// device paths use (ASCII and Latin-1 letters fold; other units compare as is).
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);

char16_t foldCase(char16_t unit);
std::u16string lowerCase(std::u16string_view text);
int compareIgnoringCase(std::u16string_view a, std::u16string_view b);
bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b);
// True when text begins with prefix, compared without regard to case.
bool startsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix);

} // namespace platform
