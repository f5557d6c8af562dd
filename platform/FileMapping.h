// A read-only memory mapping of a whole open file, unmapped by its
// destructor. It covers the file as long as it was when mapped: bytes the
// file gains later are not in it (map again to see them).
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

// How the pages of a mapping will be read, for the kernel's read-ahead.
enum class MappingAccess {
    Normal, // the kernel's default read-around
    Random, // no read-ahead: lookups that jump around the file
};

class FileMapping {
public:
    // Maps size bytes of file from its start; none when size is 0, does not
    // fit the address space, or the file system refuses to map the file.
    static std::optional<FileMapping> map(const File&, uint64_t size, MappingAccess);
    FileMapping(FileMapping&&) noexcept;
    FileMapping& operator=(FileMapping&&) noexcept;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    ~FileMapping();

    std::span<const std::byte> bytes() const { return {m_address, m_size}; }

private:
    FileMapping(const std::byte* address, size_t size) : m_address(address), m_size(size) {}
    void unmap();

    const std::byte* m_address = nullptr;
    size_t m_size = 0;
};

} // namespace platform
