// The topic cache: files written out of the topic store for display, in
// order of use (oldest first), with a byte budget. When a new item does not
// fit, the oldest items are evicted and their files deleted; the page being
// shown is never evicted. Only files inside the title's folder are ever
// deleted: the cache file is user data and may name any path.
//
// Cache file (<product>.cch): the counted frame of UserItemsFile.h whose
// items are a location (class, serialization) and its size (4 bytes,
// little-endian).
//
// Budget: freeSpace = capacity - sum of the held sizes; it may go below zero
// when the capacity is lowered or one item is larger than the budget.
#pragma once

#include "library/engine/DocumentLocation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct CacheItem {
    std::unique_ptr<FileLocation> location;
    uint32_t size = 0;
};

class TopicCache {
public:
    static constexpr int64_t kDefaultCapacity = 512000;

    // Files outside titleFolder (an engine path) are never deleted; without
    // a folder no file is.
    explicit TopicCache(std::u16string_view titleFolder = {});

    void setTitleFolder(std::u16string_view folder);
    // Resets capacity and free space to bytes.
    void setCapacity(int64_t bytes);
    // A new capacity; the free space moves by the difference.
    void resize(int64_t bytes);
    // The page being shown, which eviction stops at; none for no page.
    void setPageShown(std::unique_ptr<FileLocation> page) { m_pageShown = std::move(page); }

    // Evicts the oldest items while the item does not fit, then appends it.
    void add(CacheItem item);
    // Drops the held item of the same page (title locations only) and adds
    // the given one at the newest end.
    void touch(CacheItem item);
    // Evicts the oldest items until the free space reaches bytes.
    void shrinkTo(int64_t bytes);
    // Deletes the file of every item and empties the cache.
    void clear();

    bool save(std::u16string_view enginePath) const;
    enum class LoadResult { Loaded, NoFile, Damaged };
    // Adds the file's items in turn, so that a smaller capacity than before
    // deletes the oldest files. A damaged file keeps the items before the
    // damage and reports "Error in reading cache from file".
    LoadResult load(std::u16string_view enginePath);

    size_t count() const { return m_items.size(); }
    const CacheItem* item(size_t i) const { return i < m_items.size() ? &m_items[i] : nullptr; }
    int64_t capacity() const { return m_capacity; }
    int64_t freeSpace() const { return m_freeSpace; }

private:
    // False when the oldest item is the page shown (or there is none).
    bool evictOldest();
    void deleteFileOf(const FileLocation&) const;

    std::vector<CacheItem> m_items;
    int64_t m_capacity = kDefaultCapacity;
    int64_t m_freeSpace = kDefaultCapacity;
    std::u16string m_titleFolder;
    std::unique_ptr<FileLocation> m_pageShown;
};

} // namespace engine
