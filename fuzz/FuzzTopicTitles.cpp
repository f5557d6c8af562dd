// Fuzzes the topic titles reader (.ttl): opens the input as a topic-title
// file and reads the record and title of its first stored files.

#include "fuzz/FuzzDevice.h"
#include "library/engine/TopicTitles.h"

#include <algorithm>

namespace {

constexpr uint32_t kMaxRecords = 256;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto path = fuzzing::writeInput(u"/Fuzz/fuzz.ttl", {data, size});
    engine::TopicTitles titles;
    if (!titles.open(path))
        return 0;
    for (uint32_t n = 0; n < std::min(titles.recordCount(), kMaxRecords); ++n) {
        titles.record(n);
        titles.titleOf(n);
    }
    fuzzing::require(!titles.titleOf(titles.recordCount()), "no title past the records");
    return 0;
}
