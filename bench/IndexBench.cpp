// Index benchmarks: lookup of existing terms in main indexes of 1,000,
// 10,000 and 65,000 entries (the cost should grow with the logarithm of the
// size), and the index view's type-ahead jump on the largest.

#include "bench/BenchTitles.h"

#include "library/engine/Collation.h"
#include "library/engine/IndexFile.h"
#include "platform/CodePage.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr size_t kSampleCount = 512;
constexpr int kWindow = 12;

engine::IndexFile openMainIndex(size_t pageCount) {
    engine::IndexFile index;
    if (!index.open(bench::synthetic(pageCount).mainIndex))
        abort();
    return index;
}

// The names of kSampleCount entries spread evenly over the index, each cut
// to at most length characters.
std::vector<std::u16string> sampleNames(engine::IndexFile& index, size_t length) {
    std::vector<std::u16string> names;
    for (size_t k = 0; k < kSampleCount; ++k) {
        auto name = index.entryName(int32_t(k * index.entryCount() / kSampleCount));
        names.push_back(platform::fromCodePage1252(name->substr(0, length)));
    }
    return names;
}

void BM_IndexLookup(benchmark::State& state) {
    auto index = openMainIndex(size_t(state.range(0)));
    auto names = sampleNames(index, std::string::npos);
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.lookup(names[k], index.usesFolding()));
        k = (k + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(index.entryCount());
}
BENCHMARK(BM_IndexLookup)->Arg(1000)->Arg(10000)->Arg(65000)->Complexity(benchmark::oLogN);

// Typing the first five characters of a term: the window moves to it and
// its entries are read again.
void BM_IndexJump(benchmark::State& state) {
    auto index = openMainIndex(65000);
    auto typed = sampleNames(index, 5);
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::jump(index, typed[k], kWindow, index.usesFolding()));
        k = (k + 1) % typed.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IndexJump);

} // namespace
