// The pages the user visited, oldest first, kept in <product>.hty. The list
// never holds more than kCapacity pages: a new page pushes out the oldest.
#pragma once

#include "library/engine/LocationList.h"

namespace engine {

class HistoryList : public LocationList {
public:
    static constexpr size_t kCapacity = 32;

    // A page already listed under this title moves to the newest end;
    // otherwise a copy of title and location is appended, after dropping the
    // oldest pages down to kCapacity - 1.
    void visit(std::u16string_view title, const FileLocation& location);
    std::optional<size_t> find(std::u16string_view title) const { return indexOf(title); }
    void removeByTitle(std::u16string_view title);

    // Appends the file's items; of a file holding more than kCapacity pages
    // only the newest kCapacity stay.
    void load(std::u16string_view enginePath);

private:
    void dropOldestBeyond(size_t keep);
};

} // namespace engine
