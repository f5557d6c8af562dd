// File views: a mapping when the file can be mapped, reads otherwise.

#include "library/engine/FileView.h"

namespace engine {

namespace {

// A scratch buffer grown past this by one large read is given back before
// the next smaller read, so one big picture does not stay in memory.
constexpr size_t kKeptScratch = size_t(1) << 20;

} // namespace

FileView::FileView(platform::File file, FileViewMapping mapping)
    : m_file(std::move(file)), m_mappingUse(mapping), m_size(m_file.size()) {}

void FileView::refresh() {
    m_mapping.reset();
    m_mappingTried = false;
    m_size = m_file.size();
}

std::optional<std::span<const std::byte>> FileView::bytes(uint64_t offset, uint64_t count) {
    if (!contains(offset, count))
        return std::nullopt;
    if (!m_mappingTried && m_mappingUse == FileViewMapping::WhenPossible)
        m_mapping = platform::FileMapping::map(m_file, m_size);
    m_mappingTried = true;
    if (m_mapping) {
        // Without read-ahead, a range over several pages not yet read would
        // come from the disk one page per fault.
        m_mapping->prefetch(size_t(offset), size_t(count));
        return m_mapping->bytes().subspan(size_t(offset), size_t(count));
    }
    if (m_scratch.size() > kKeptScratch && count <= kKeptScratch)
        m_scratch = {};
    if (m_scratch.size() < count)
        m_scratch.resize(size_t(count));
    auto into = std::span(m_scratch).first(size_t(count));
    if (m_file.readAt(offset, into) != into.size())
        return std::nullopt;
    return into;
}

} // namespace engine
