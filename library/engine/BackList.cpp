// The Back list: a stack of navigation entries.

#include "library/engine/BackList.h"

#include <algorithm>

namespace engine {

std::optional<BackEntry> BackList::pop() {
    if (m_entries.empty())
        return std::nullopt;
    BackEntry entry = std::move(m_entries.back());
    m_entries.pop_back();
    return entry;
}

void BackList::removeKind(BackKind kind) {
    std::erase_if(m_entries, [kind](const BackEntry& entry) { return entry.kind == kind; });
}

} // namespace engine
