// Fuzzes the index list (.idx) with its index files: the input is the list
// file followed by index files .i00, .i01, ..., each part after a separator
// line "--next--". Loads the list and reads the first entry of every index
// kept.

#include "fuzz/FuzzDevice.h"
#include "library/engine/IndexList.h"

#include <string>

namespace {

constexpr size_t kMaxIndexFiles = 4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parts = fuzzing::splitInput({data, size}, "--next--");
    const std::u16string listPath = u"/Fuzz/list/fuzz.idx";
    fuzzing::writeInput(listPath, parts[0]);
    for (size_t n = 0; n < kMaxIndexFiles; ++n) {
        std::span<const uint8_t> part;
        if (n + 1 < parts.size())
            part = parts[n + 1];
        fuzzing::writeInput(engine::indexFilePath(listPath, int(n)), part);
    }
    engine::IndexList list;
    if (!list.loadList(listPath))
        return 0;
    for (size_t i = 0; i < list.size(); ++i) {
        fuzzing::require(list.at(i)->entryCount() > 0, "a kept index has entries");
        list.at(i)->entry(0);
    }
    list.property(u"Date");
    return 0;
}
