// A read-only memory mapping of a whole open file, unmapped by its
// destructor, for lookups that jump around the file. It covers the file as
// long as it was when mapped: bytes the file gains later are not in it (map
// again to see them).
//
// The kernel is told the access is random, so a page fault reads that one
// page from the disk and no read-around: the kernel's default read-around
// (up to 128 KB a fault) made a cold lookup by name in a large title more
// than twice as slow as reading records and names with pread (BENCHMARKS.md).
// A range of several pages is asked for at once with prefetch().
//
// A mapped file that another process shrinks leaves pages past its new end
// that fault (SIGBUS) when touched. Title files are replaced by renaming a
// new file over the old one, which leaves a live mapping whole, and this
// system only ever grows the files it edits in place; shrinking a mapped
// file from outside is not guarded against.
#pragma once

#include "platform/File.h"

#include <cstddef>
#include <optional>
#include <span>

namespace platform {

class FileMapping {
public:
    // Maps size bytes of file from its start; none when size is 0, does not
    // fit the address space, or the file system refuses to map the file.
    static std::optional<FileMapping> map(const File&, uint64_t size);
    FileMapping(FileMapping&&) noexcept;
    FileMapping& operator=(FileMapping&&) noexcept;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    ~FileMapping();

    std::span<const std::byte> bytes() const { return {m_address, m_size}; }

    // Asks the kernel to read the pages of count bytes at offset from the
    // disk at once, in one request, rather than one page per fault. Pages
    // already in memory cost a look (about 0.2 microseconds); a range inside one page
    // is left to its one fault. The bytes are not touched.
    void prefetch(size_t offset, size_t count) const;

private:
    FileMapping(const std::byte* address, size_t size) : m_address(address), m_size(size) {}
    void unmap();

    const std::byte* m_address = nullptr;
    size_t m_size = 0;
};

} // namespace platform
