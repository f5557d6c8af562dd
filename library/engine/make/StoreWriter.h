// Writes a new topic store (.act): the header, the sorted record table with
// 512 spare slots, the first-letter table, the name area and the content
// area, byte for byte as the store reader and the in-place writers expect.
#pragma once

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

    // files must be sorted by name in byte order, every name beginning with
    // a digit or an ASCII letter. Answers false when the stream fails.
    static bool write(const StoreHeaderFields&, const std::vector<StoredFile>& files,
                      std::ostream& out);
};

} // namespace engine
