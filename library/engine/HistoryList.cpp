// History: the most recent pages, capped, newest last.

#include "library/engine/HistoryList.h"

namespace engine {

void HistoryList::visit(std::u16string_view title, const FileLocation& location) {
    // A listed title moves to the newest end with its stored location; the location passed in is
    // not used then.
    if (auto found = indexOf(title)) {
        LocationItem moved = std::move(m_items[*found]);
        m_items.erase(m_items.begin() + static_cast<ptrdiff_t>(*found));
        m_items.push_back(std::move(moved));
        return;
    }
    // Trimming to kCapacity - 1 leaves room for the append: 32 items become 31, then 32.
    dropOldestBeyond(kCapacity - 1);
    m_items.emplace_back(std::u16string(title), location.clone());
}

void HistoryList::removeByTitle(std::u16string_view title) {
    if (auto found = indexOf(title))
        remove(*found);
}

void HistoryList::load(std::u16string_view enginePath) {
    for (auto& read : loadItems(enginePath))
        m_items.push_back(std::move(read));
    dropOldestBeyond(kCapacity);
}

// Oldest items sit at the front, so 40 items with keep 32 lose items 0-7.
void HistoryList::dropOldestBeyond(size_t keep) {
    if (m_items.size() > keep)
        m_items.erase(m_items.begin(), m_items.end() - static_cast<ptrdiff_t>(keep));
}

} // namespace engine
