// Fuzzes the table of contents reader (.toc): opens the input as a contents
// file and walks its tree as the contents view does, reading every label,
// with the previous and next page of each node visited.

#include "fuzz/FuzzDevice.h"
#include "library/engine/Contents.h"

#include <vector>

namespace {

constexpr size_t kMaxVisits = 256;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto path = fuzzing::writeInput(u"/Fuzz/fuzz.toc", {data, size});
    engine::Contents contents;
    if (!contents.open(path, u"Fuzz"))
        return 0;
    // Depth first with a stack of its own: a damaged tree may nest as deep
    // as it has nodes.
    std::vector<size_t> pending = contents.topLevelNodes();
    size_t visits = 0;
    while (!pending.empty() && visits++ < kMaxVisits) {
        size_t node = pending.back();
        pending.pop_back();
        fuzzing::require(node < contents.nodeCount(), "walks stay inside the node array");
        contents.label(node);
        contents.previousPage(node);
        contents.nextPage(node);
        auto children = contents.childrenOf(node);
        fuzzing::require(children.empty() || children.front() == node + 1,
                         "a heading's first child follows it");
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    contents.nodeOfTopic(0);
    contents.node(contents.nodeCount());
    return 0;
}
