// The named location list shared by bookmarks and history, and its file.

#include "library/engine/LocationList.h"

#include "library/engine/UserFileRecovery.h"
#include "library/engine/UserItemsFile.h"

namespace engine {

// The location is cloned, so each copy owns its own location; a null location stays null.
LocationItem::LocationItem(const LocationItem& other)
    : name(other.name), location(other.location ? other.location->clone() : nullptr) {}

LocationItem& LocationItem::operator=(const LocationItem& other) {
    if (this != &other) {
        name = other.name;
        location = other.location ? other.location->clone() : nullptr;
    }
    return *this;
}

const LocationItem* LocationList::item(size_t i) const {
    return i < m_items.size() ? &m_items[i] : nullptr;
}

std::optional<std::u16string> LocationList::name(size_t i) const {
    if (i >= m_items.size())
        return std::nullopt;
    return m_items[i].name;
}

void LocationList::remove(size_t i) {
    if (i < m_items.size())
        m_items.erase(m_items.begin() + static_cast<ptrdiff_t>(i));
}

std::optional<size_t> LocationList::indexOf(std::u16string_view name) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].name == name)
            return i;
    return std::nullopt;
}

// Only the path recorded as damaged and unbacked is refused; saving the same list to another path
// still works.
bool LocationList::save(std::u16string_view enginePath) const {
    if (!m_unsavablePath.empty() && enginePath == m_unsavablePath)
        return false;
    Bytes data;
    uint32_t written = 0;
    for (const auto& listed : m_items) {
        // Items with no location are skipped and not counted, so the stored count matches the
        // records written.
        if (!listed.location)
            continue;
        appendWideString(data, listed.name);
        appendLocation(data, *listed.location);
        ++written;
    }
    return writeUserItems(enginePath, written, data);
}

std::vector<LocationItem> LocationList::loadItems(std::u16string_view enginePath) {
    std::vector<LocationItem> items;
    // Interrupted saves are cleared before reading, so the file read is the one on disk.
    clearInterruptedSaves(enginePath);
    auto file = readUserItems(enginePath);
    if (!file)
        return items;
    ByteReader reader(file->data);
    for (uint32_t i = 0; i < file->count; ++i) {
        auto itemName = readWideString(reader);
        // A location is read only after a name was read; a failure in either ends the loop,
        // because the next item's start cannot be found.
        auto location = itemName ? readLocation(reader) : nullptr;
        if (!location)
            break;
        items.emplace_back(std::move(*itemName), std::move(location));
    }
    // The file is read whole only if the reader reports it whole, every counted item was read and
    // no bytes are left: a count of 3 with 2 items read is not whole, and without a kept copy the
    // path becomes unsavable.
    bool whole = file->whole && items.size() == file->count && reader.atEnd();
    if (!whole && !keepDamagedUserFile(enginePath))
        m_unsavablePath = enginePath;
    return items;
}

} // namespace engine
