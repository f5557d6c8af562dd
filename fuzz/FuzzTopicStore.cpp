// Fuzzes the topic store reader (.act): opens the input as a store, reads the
// name, record, size, flags and text of its first records and finds each of
// them again by name. The same input is read a second way, without the
// mapping and with zlib alone (the fallback and the reference), and every
// answer must be the same both ways.

#include "fuzz/FuzzDevice.h"
#include "library/engine/TopicStore.h"

#include <algorithm>

namespace {

constexpr uint32_t kMaxRecords = 64;

bool sameInflation(const std::optional<engine::TopicStore::Inflated>& a,
                   const std::optional<engine::TopicStore::Inflated>& b) {
    if (!a || !b)
        return !a && !b;
    return a->bytes == b->bytes && a->complete == b->complete;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto path = fuzzing::writeInput(u"/Fuzz/fuzz.act", {data, size});
    engine::TopicStore store;
    engine::TopicStore reference(engine::FileViewMapping::Never, engine::InflateWith::Zlib);
    bool opened = store.open(path);
    fuzzing::require(opened == reference.open(path), "both ways open alike");
    if (!opened)
        return 0;
    fuzzing::require(store.topicCount() == reference.topicCount(), "same topic count");
    for (uint32_t n = 0; n < std::min(store.topicCount(), kMaxRecords); ++n) {
        auto record = store.record(n);
        auto referenceRecord = reference.record(n);
        fuzzing::require(record.has_value() == referenceRecord.has_value() &&
                             (!record || record->dataOffset == referenceRecord->dataOffset),
                         "same record");
        fuzzing::require(store.size(n) == reference.size(n), "same size");
        fuzzing::require(store.flags(n) == reference.flags(n), "same flags");
        fuzzing::require(store.storedPath(n) == reference.storedPath(n), "same stored path");
        auto inflated = store.inflate(n);
        fuzzing::require(sameInflation(inflated, reference.inflate(n)), "same text both ways");
        if (inflated)
            fuzzing::require(inflated->bytes.size() <= store.size(n),
                             "text no longer than its size");
        auto name = store.name(n);
        fuzzing::require(name == reference.name(n), "same name");
        if (name)
            fuzzing::require(store.find8(*name) == reference.find8(*name), "same lookup");
    }
    fuzzing::require(store.find(u"0/a.htm") == reference.find(u"0/a.htm"), "same miss");
    fuzzing::require(store.find(u"zz") == reference.find(u"zz"), "same miss");
    fuzzing::require(!store.text(store.topicCount()), "no text past the records");
    return 0;
}
