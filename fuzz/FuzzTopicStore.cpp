// Fuzzes the topic store reader (.act): opens the input as a store, reads the
// name, record, size, flags and text of its first records and finds each of
// them again by name.

#include "fuzz/FuzzDevice.h"
#include "library/engine/TopicStore.h"

#include <algorithm>

namespace {

constexpr uint32_t kMaxRecords = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto path = fuzzing::writeInput(u"/Fuzz/fuzz.act", {data, size});
    engine::TopicStore store;
    if (!store.open(path))
        return 0;
    for (uint32_t n = 0; n < std::min(store.topicCount(), kMaxRecords); ++n) {
        store.record(n);
        store.size(n);
        store.flags(n);
        store.storedPath(n);
        if (auto text = store.text(n))
            fuzzing::require(text->size() <= store.size(n), "text no longer than its size");
        if (auto name = store.name(n))
            store.find8(*name);
    }
    store.find(u"0/a.htm");
    store.find(u"zz");
    store.text(store.topicCount());
    return 0;
}
