// The topic cache: eviction by age within a byte budget, and its file.

#include "library/engine/TopicCache.h"

#include "library/engine/EnginePath.h"
#include "library/engine/UserFileRecovery.h"
#include "library/engine/UserItemsFile.h"
#include "platform/File.h"
#include "platform/MessageBox.h"

namespace engine {

// The folder is kept as an engine path ending in '/', the form deleteFileOf compares against.
TopicCache::TopicCache(std::u16string_view titleFolder) {
    setTitleFolder(titleFolder);
}

void TopicCache::setTitleFolder(std::u16string_view folder) {
    m_titleFolder = toEnginePath(folder);
    if (!m_titleFolder.empty() && m_titleFolder.back() != u'/')
        m_titleFolder.push_back(u'/');
}

void TopicCache::setCapacity(int64_t bytes) {
    // Free space is reset to the whole capacity, whatever items are already held.
    m_capacity = bytes;
    m_freeSpace = bytes;
}

void TopicCache::resize(int64_t bytes) {
    // Used bytes are kept: with capacity 100 and free 30, resizing to 50 leaves free at -20.
    // Nothing is evicted here; shrinkTo or the next add does that.
    m_freeSpace += bytes - m_capacity;
    m_capacity = bytes;
}

void TopicCache::add(CacheItem item) {
    if (!item.location)
        return;
    // Evicts oldest first until the item fits or nothing more can go; the item is added anyway, so
    // free space can go negative.
    while (m_freeSpace < int64_t(item.size) && evictOldest()) {
    }
    m_freeSpace -= item.size;
    // m_items runs from oldest at the front to newest at the back.
    m_items.push_back(std::move(item));
}

void TopicCache::touch(CacheItem item) {
    if (!item.location)
        return;
    for (auto held = m_items.begin(); held != m_items.end(); ++held) {
        // Only Title-class locations are matched and moved to the back; other items are appended
        // again as new entries.
        if (item.location->locationClass() == LocationClass::Title &&
            item.location->isSamePlace(*held->location)) {
            m_freeSpace += held->size;
            m_items.erase(held);
            break;
        }
    }
    add(std::move(item));
}

void TopicCache::shrinkTo(int64_t bytes) {
    // Evicts until at least bytes are free or eviction stops at an empty cache or the page shown.
    while (m_freeSpace < bytes && evictOldest()) {
    }
}

void TopicCache::clear() {
    // Unlike evictOldest, clear does not spare the page shown.
    for (const auto& held : m_items)
        deleteFileOf(*held.location);
    m_items.clear();
    m_freeSpace = m_capacity;
}

bool TopicCache::save(std::u16string_view enginePath) const {
    Bytes data;
    for (const auto& held : m_items) {
        appendLocation(data, *held.location);
        appendU32LE(data, held.size);
    }
    // The file holds the count, then each item as its location followed by its size as 32 bits,
    // little-endian.
    return writeUserItems(enginePath, static_cast<uint32_t>(m_items.size()), data);
}

TopicCache::LoadResult TopicCache::load(std::u16string_view enginePath) {
    // Loaded items are added to any already held and are evicted within the current capacity as
    // they arrive.
    clearInterruptedSaves(enginePath);
    auto file = readUserItems(enginePath);
    if (!file || file->count == 0)
        return LoadResult::NoFile;
    ByteReader reader(file->data);
    for (uint32_t i = 0; i < file->count; ++i) {
        CacheItem read;
        read.location = readLocation(reader);
        // The size is read only after a location parses; either failure reports Damaged, and the
        // items read before it stay in the cache.
        auto size = read.location ? reader.readU32LE() : std::nullopt;
        if (!size) {
            platform::messageBox(0, u"Error in reading cache from file", u"try", platform::MB_OK);
            return LoadResult::Damaged;
        }
        read.size = *size;
        add(std::move(read));
    }
    return LoadResult::Loaded;
}

bool TopicCache::evictOldest() {
    if (m_items.empty())
        return false;
    CacheItem& oldest = m_items.front();
    // Eviction stops at the page shown even when newer items could go, because only the front item
    // is ever considered.
    if (m_pageShown && m_pageShown->isSamePlace(*oldest.location))
        return false;
    deleteFileOf(*oldest.location);
    m_freeSpace += oldest.size;
    m_items.erase(m_items.begin());
    return true;
}

void TopicCache::deleteFileOf(const FileLocation& location) const {
    // Only files inside the title folder are deleted; with no title folder, nothing is deleted.
    if (!m_titleFolder.empty() && isInsideFolder(toEnginePath(location.path()), m_titleFolder))
        platform::deleteFile(toDevicePath(location.path()));
}

} // namespace engine
