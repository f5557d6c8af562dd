// Fuzzes the title checker (zento check) against the readers: the input is
// a title family, its files in the order .act, .idx, .i00, .toc, .ttl, .tag,
// each after the separator "--next--" (a file the input does not reach is
// missing). Whatever the check says, it must say it safely; when it finds the
// title sound, the readers must read every stored file to its size, find it
// by its name, find every index entry by its name with at least one topic
// of the store, read every topic title, and reach every contents node from
// node 0 with as many children under each heading as its child count says.

#include "fuzz/FuzzDevice.h"
#include "library/engine/Contents.h"
#include "library/engine/IndexFile.h"
#include "library/engine/TopicStore.h"
#include "library/engine/TopicTitles.h"
#include "library/engine/check/TitleCheck.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr std::array<const char16_t*, 6> kFamily = {
    u"/Fuzz/check/fuzz.act", u"/Fuzz/check/fuzz.idx", u"/Fuzz/check/fuzz.i00",
    u"/Fuzz/check/fuzz.toc", u"/Fuzz/check/fuzz.ttl", u"/Fuzz/check/fuzz.tag"};
constexpr uint32_t kMaxRecords = 64;
constexpr size_t kMaxNodes = 4096;

// Answers the store's topic count.
uint32_t requireStoreReads(std::u16string_view path) {
    engine::TopicStore store;
    fuzzing::require(store.open(path), "a sound store opens");
    for (uint32_t n = 0; n < std::min(store.topicCount(), kMaxRecords); ++n) {
        auto text = store.text(n);
        fuzzing::require(text && text->size() == store.size(n),
                         "a sound store's files inflate to their size");
        auto name = store.name(n);
        fuzzing::require(name && store.find8(*name) == int32_t(n),
                         "a sound store's files are found by name");
    }
    return store.topicCount();
}

void requireIndexReads(std::u16string_view path, uint32_t topicCount) {
    engine::IndexFile index;
    if (!index.open(path))
        return;
    for (int32_t i = 0; i < std::min<int32_t>(index.entryCount(), kMaxRecords); ++i) {
        auto entry = index.entry(i);
        fuzzing::require(entry.has_value(), "a sound index's entries read");
        if (!entry->name.empty())
            fuzzing::require(index.lookup(entry->name, index.usesFolding()).found,
                             "a sound index's entries are found by name");
        fuzzing::require(!entry->topics.empty() &&
                             std::all_of(entry->topics.begin(), entry->topics.end(),
                                         [&](uint16_t topic) { return topic < topicCount; }),
                         "a sound index's entries lead to topics of the store");
    }
}

void requireTitlesRead(std::u16string_view path) {
    engine::TopicTitles titles;
    if (!titles.open(path))
        return;
    for (uint32_t n = 0; n < std::min(titles.recordCount(), kMaxRecords); ++n)
        fuzzing::require(titles.titleOf(n).has_value(), "a sound title file's titles read");
}

// Walks the tree as the contents view does, from the top-level chain down
// each heading's children; a sound tree shows every node once.
void requireContentsTree(std::u16string_view path) {
    engine::Contents contents;
    if (!contents.open(path) || contents.nodeCount() > kMaxNodes)
        return;
    std::vector<size_t> pending = contents.topLevelNodes();
    size_t shown = 0;
    while (!pending.empty() && shown <= contents.nodeCount()) {
        const size_t at = pending.back();
        pending.pop_back();
        ++shown;
        std::vector<size_t> children = contents.childrenOf(at);
        fuzzing::require(children.size() == contents.node(at)->childCount,
                         "a sound heading shows as many children as its child count");
        pending.insert(pending.end(), children.begin(), children.end());
    }
    fuzzing::require(shown == contents.nodeCount(), "a sound tree shows every node once");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parts = fuzzing::splitInput({data, size}, "--next--");
    for (size_t k = 0; k < kFamily.size(); ++k) {
        if (k < parts.size())
            fuzzing::writeInput(kFamily[k], parts[k]);
        else
            fuzzing::removeFile(kFamily[k]);
    }
    engine::TitleCheckReport report = engine::checkTitle(kFamily[0]);
    for (const auto& problem : report.problems)
        problem.line();
    if (!report.isSound())
        return 0;
    const uint32_t topicCount = requireStoreReads(kFamily[0]);
    if (parts.size() > 2)
        requireIndexReads(kFamily[2], topicCount);
    if (parts.size() > 3)
        requireContentsTree(kFamily[3]);
    if (parts.size() > 4)
        requireTitlesRead(kFamily[4]);
    return 0;
}
