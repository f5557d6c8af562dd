// A named list of locations, the common part of the bookmark and history
// lists. In a file (UserItemsFile.h) an item is its name (UTF-16 with a
// terminator) followed by its location (class, then serialization).
#pragma once

#include "library/engine/DocumentLocation.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LocationItem {
    std::u16string name;
    std::unique_ptr<FileLocation> location;

    LocationItem() = default;
    LocationItem(std::u16string itemName, std::unique_ptr<FileLocation> itemLocation)
        : name(std::move(itemName)), location(std::move(itemLocation)) {}
    LocationItem(const LocationItem& other);
    LocationItem& operator=(const LocationItem& other);
    LocationItem(LocationItem&&) = default;
    LocationItem& operator=(LocationItem&&) = default;
};

class LocationList {
public:
    size_t count() const { return m_items.size(); }
    // None past the end.
    const LocationItem* item(size_t i) const;
    std::optional<std::u16string> name(size_t i) const;
    void remove(size_t i);
    void clear() { m_items.clear(); }
    // Position of the first item with exactly this name.
    std::optional<size_t> indexOf(std::u16string_view name) const;

    // Writes every item to the file at the engine path; a list of no items
    // is a file holding only the count 0. Refused (false) for a file that was
    // loaded damaged and of which no copy could be kept.
    bool save(std::u16string_view enginePath) const;

protected:
    // The items of the file in file order; reading stops at the first item
    // that is damaged or whose location class is unknown (its length cannot
    // be known, so nothing after it can be found). A file not read whole is
    // kept beside itself first (UserFileRecovery.h).
    std::vector<LocationItem> loadItems(std::u16string_view enginePath);

    std::vector<LocationItem> m_items;

private:
    std::u16string m_unsavablePath; // damaged, and no copy of it could be kept
};

} // namespace engine
