// Fuzzes the topic cache reader (.cch): loads the input into a cache that
// may delete no file, and checks that what it saves it loads back and saves
// again byte for byte.

#include "fuzz/FuzzDevice.h"
#include "library/engine/TopicCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto path = fuzzing::writeInput(u"/Fuzz/fuzz.cch", {data, size});
    engine::TopicCache first;
    first.load(path);
    fuzzing::require(first.freeSpace() <= first.capacity(), "held sizes are not negative");
    fuzzing::require(first.save(u"/Fuzz/once.cch"), "a loaded cache saves");
    engine::TopicCache second;
    // A cache of no items is saved as a count of 0, which loads as no file.
    fuzzing::require(second.load(u"/Fuzz/once.cch") != engine::TopicCache::LoadResult::Damaged,
                     "a saved cache is not damaged");
    fuzzing::require(second.count() == first.count(), "a saved cache loads whole");
    fuzzing::require(second.save(u"/Fuzz/twice.cch"), "a reloaded cache saves");
    fuzzing::require(fuzzing::readFile(u"/Fuzz/once.cch") == fuzzing::readFile(u"/Fuzz/twice.cch"),
                     "saving a reloaded cache changes nothing");
    return 0;
}
