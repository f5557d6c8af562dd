// Read-only file mappings over mmap.

#include "platform/FileMapping.h"

#include <algorithm>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace platform {

std::optional<FileMapping> FileMapping::map(const File& file, uint64_t size) {
    // The size must fit both size_t, the length mmap takes, and off_t; a zero size is refused
    // before mmap is asked.
    if (size == 0 || size > std::numeric_limits<size_t>::max() ||
        size > uint64_t(std::numeric_limits<off_t>::max()))
        return std::nullopt;
    void* address = mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, file.descriptor(), 0);
    if (address == MAP_FAILED)
        return std::nullopt;
    // The advice only tunes read-ahead; a kernel that ignores it maps alike.
    madvise(address, size_t(size), MADV_RANDOM);
    return FileMapping(static_cast<const std::byte*>(address), size_t(size));
}

void FileMapping::prefetch(size_t offset, size_t count) const {
    static const size_t pageSize = size_t(sysconf(_SC_PAGESIZE));
    if (offset >= m_size || count == 0)
        return;
    size_t end = std::min(m_size, offset + count);
    // madvise needs a page-aligned start, so the range is widened down to its page: with 4096-byte
    // pages, offset 5000 and count 4000 give first 4096, end 9000 and advice over 4904 bytes.
    size_t first = offset / pageSize * pageSize;
    // A range that ends inside or at the end of its first page, such as offset 5000 and count 100,
    // is left to its one fault.
    if (first + pageSize >= end)
        return;
    madvise(const_cast<std::byte*>(m_address) + first, end - first, MADV_WILLNEED);
}

FileMapping::FileMapping(FileMapping&& other) noexcept
    : m_address(std::exchange(other.m_address, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
    // Without this check, a self-move would unmap the live mapping and then take back a null
    // address.
    if (this != &other) {
        unmap();
        m_address = std::exchange(other.m_address, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

FileMapping::~FileMapping() {
    unmap();
}

void FileMapping::unmap() {
    if (m_address)
        munmap(const_cast<std::byte*>(m_address), m_size);
    // Reset so that a later call, from the destructor or a move assignment, makes no second
    // munmap.
    m_address = nullptr;
    m_size = 0;
}

} // namespace platform
