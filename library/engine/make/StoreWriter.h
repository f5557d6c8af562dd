// Writes a new topic store (.act) while its stored files are still being
// compressed: the name area is laid out first, from every name, the zlib
// streams go to the file one by one as they come, and the front (header,
// record table, first-letter table) is written last, over the room kept for
// it at the start, once every record is known. Only the names and the
// records are held in memory, never the contents, so a title of any size is
// written in little memory. The bytes are those the store reader and the
// in-place writers expect.
#pragma once

#include "library/engine/make/ByteWriter.h"
#include "library/engine/make/FreshArea.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace engine {

// One stored file as the store holds it: the name, the flag word, the zlib
// stream of its bytes and the size those bytes have once inflated.
struct StoredFile {
    std::string name;
    uint16_t flags = 0;
    std::vector<uint8_t> compressed;
    uint32_t size = 0;
};

struct StoreHeaderFields {
    std::string titleString;
    uint16_t flags = 0;
    uint32_t dataDate = 0;
};

class StoreWriter {
public:
    static constexpr uint16_t kSpareSlots = 512;
    static constexpr size_t kNameAreaStep = 10240;

    // Starts the store in out, which must be seekable. names are the names
    // of every file to come, sorted in byte order, each beginning with a
    // digit or an ASCII letter.
    StoreWriter(std::ostream& out, const StoreHeaderFields&, const std::vector<std::string>& names);

    // Appends the next stored file; files come in the order of the names.
    void add(const StoredFile&);
    // Writes the front once every file is added; false when the stream failed.
    bool finish();

private:
    std::ostream& m_out;
    StoreHeaderFields m_fields;
    std::vector<std::string> m_names;
    std::vector<uint32_t> m_nameOffsets;
    size_t m_nameAreaSize = 0;
    ByteWriter m_records;
    uint64_t m_contentSize = 0;
};

} // namespace engine
