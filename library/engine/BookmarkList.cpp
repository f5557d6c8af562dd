// Bookmarks: a list of uniquely named locations.

#include "library/engine/BookmarkList.h"

namespace engine {

// An item without a location is dropped silently; names are not checked here, so duplicates are
// left to the caller.
void BookmarkList::add(LocationItem item) {
    if (item.location)
        m_items.push_back(std::move(item));
}

void BookmarkList::removeByName(std::u16string_view name) {
    if (auto found = indexOf(name))
        remove(*found);
}

// A name already listed is skipped, even one read earlier from the same file, so the first item
// with each name wins.
void BookmarkList::load(std::u16string_view enginePath) {
    for (auto& read : loadItems(enginePath))
        if (!contains(read.name))
            m_items.push_back(std::move(read));
}

} // namespace engine
