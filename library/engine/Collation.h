// The title collation: character weights that make comparisons blind to case
// and accents, skip spaces and hyphens, and spell out ligatures (AE, OE,
// thorn, sharp s). On it rest the comparisons of index lookups, the index
// view's type-ahead jump and the find settings offered to the search dialog.
// Strings are 8-bit text in the content code page (1252).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class IndexFile;

// The folding comparison: negative, 0 or positive.
int compare(std::string_view a, std::string_view b);
int compare(std::u16string_view a, std::u16string_view b);

// Compares the first n characters of typed with entry. When they are equal
// the typed text matches (0) only if the entry goes on with a word delimiter
// or with 's' and a delimiter (a plural); else typed is smaller (-1).
int comparePrefix(std::string_view typed, std::string_view entry, int n);

// The weight comparison of lookups without folding, counting at most limit
// compared characters (-1: no limit). With prefix, a longer side whose rest
// starts with a word delimiter (or a plural 's') still counts as equal.
int compareLimited(std::string_view a, std::string_view b, int limit, bool prefix);

// Byte comparison that folds ASCII letters (the writers' order of indexes
// without the folding flag).
int compareWithoutCase(std::string_view a, std::string_view b);

// Whether c ends a word for the prefix rule (the end of text counts too).
bool isWordDelimiter(char c);

struct JumpResult {
    int row = -1;          // row of the found entry in the window; -1 for none
    bool reloaded = false; // whether the window moved and was read again
};

// The index view's type-ahead: finds the entry nearest to text and moves the
// index file's window of pageSize entries so that it shows it.
JumpResult jump(IndexFile& index, std::u16string_view text, int pageSize, bool useFolding);

// The find settings of a product, each unset when it cannot be read.
struct FindSettings {
    std::optional<std::u16string> findOption;
    std::optional<std::u16string> findType;
    std::optional<std::u16string> findString;
};

FindSettings loadFindSettings(std::u16string_view productName);

} // namespace engine
