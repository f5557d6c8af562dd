// Bounded reads of an open title file for readers that look things up often.
// The file is mapped read-only when it can be, so that a lookup makes no
// system call and copies nothing; a file that cannot be mapped (too large
// for the address space, or on a file system that refuses) is read on demand
// into a scratch buffer kept from read to read. Either way every range is
// checked against the file's size when the view was made, and a range that
// is not wholly inside answers none: a damaged file is never read past its
// end.
//
// The mapping is made by the first bytes() call, not when the view is made:
// mapping and unmapping cost more than the few reads of opening a file (a
// few microseconds), which a title opened and closed without a lookup would
// pay for nothing.
//
// The view owns the open file and holds the file's size of its moment. A
// writer that grows the file refreshes the view afterwards; bytes the writer
// changes inside the old size are seen at once through the mapping (it
// shares the file's pages).
#pragma once

#include "platform/File.h"
#include "platform/FileMapping.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine {

enum class FileViewMapping {
    WhenPossible,
    Never, // always read through the file (the fallback, on purpose)
};

class FileView {
public:
    // A view of file as large as it is now.
    FileView(platform::File file, FileViewMapping mapping);

    platform::File& file() { return m_file; }
    // Takes the file's size anew after it was written; the next bytes()
    // maps it anew.
    void refresh();

    bool isMapped() const { return m_mapping.has_value(); }
    uint64_t size() const { return m_size; }

    bool contains(uint64_t offset, uint64_t count) const {
        return offset <= m_size && count <= m_size - offset;
    }

    // The count bytes at offset, or none. The span points into the mapping,
    // or into the scratch buffer, which the next call reuses: copy what must
    // outlive the next read.
    std::optional<std::span<const std::byte>> bytes(uint64_t offset, uint64_t count);

private:
    platform::File m_file;
    FileViewMapping m_mappingUse;
    uint64_t m_size = 0;
    bool m_mappingTried = false;
    std::optional<platform::FileMapping> m_mapping;
    std::vector<std::byte> m_scratch;
};

} // namespace engine
