// The user's bookmarks of one product, kept in <product>.bmk. Names are
// unique: the caller checks before adding, and loading drops an item whose
// name is already listed.
#pragma once

#include "library/engine/LocationList.h"

namespace engine {

class BookmarkList : public LocationList {
public:
    // Appends at the end.
    void add(LocationItem item);
    bool contains(std::u16string_view name) const { return indexOf(name).has_value(); }
    void removeByName(std::u16string_view name);

    // Appends the file's items whose names are not listed yet.
    void load(std::u16string_view enginePath);
};

} // namespace engine
