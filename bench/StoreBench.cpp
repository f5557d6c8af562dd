// Topic store benchmarks on the largest synthetic title: opening the store,
// finding stored files by name, and text(n) beside zlib's one-call
// uncompress of the same compressed bytes already in memory (the ratio of
// the two is the store's own cost per read), and inflation with a kept
// stream, the room a store that kept one would have.

#include "bench/BenchTitles.h"

#include "library/engine/TopicStore.h"
#include "platform/CodePage.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fstream>
#include <vector>

namespace {

constexpr size_t kLargestPages = 65000;
constexpr size_t kSampleCount = 1024;

const bench::BenchTitle& largest() {
    return bench::synthetic(kLargestPages);
}

engine::TopicStore openLargest() {
    engine::TopicStore store;
    if (!store.open(largest().store))
        abort();
    return store;
}

// kSampleCount stored file numbers spread evenly over the store.
std::vector<uint32_t> sampleNumbers(const engine::TopicStore& store) {
    std::vector<uint32_t> numbers;
    for (size_t k = 0; k < kSampleCount; ++k)
        numbers.push_back(uint32_t(k * store.topicCount() / kSampleCount));
    return numbers;
}

void BM_StoreOpen(benchmark::State& state) {
    const auto& path = largest().store;
    for (auto _ : state) {
        engine::TopicStore store;
        benchmark::DoNotOptimize(store.open(path));
    }
}
BENCHMARK(BM_StoreOpen);

void BM_StoreFind(benchmark::State& state) {
    auto store = openLargest();
    std::vector<std::u16string> names;
    for (uint32_t n : sampleNumbers(store))
        names.push_back(platform::fromCodePage1252(*store.name(n)));
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.find(names[k]));
        k = (k + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreFind);

void BM_StoreText(benchmark::State& state) {
    auto store = openLargest();
    auto numbers = sampleNumbers(store);
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.text(numbers[k]));
        k = (k + 1) % numbers.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreText);

// One record read alone: text(n) reads the record, then the compressed
// bytes, each with one read of the file.
void BM_StoreRecord(benchmark::State& state) {
    auto store = openLargest();
    auto numbers = sampleNumbers(store);
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.record(numbers[k]));
        k = (k + 1) % numbers.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreRecord);

// The compressed bytes and the size of one stored file, read behind the store.
struct Compressed {
    std::vector<Bytef> bytes;
    uLongf size = 0;
};

std::vector<Compressed> readSamples() {
    auto store = openLargest();
    std::ifstream file(bench::hostPath(largest().store), std::ios::binary);
    std::vector<Compressed> samples;
    for (uint32_t n : sampleNumbers(store)) {
        auto record = *store.record(n);
        Compressed sample{std::vector<Bytef>(record.storedSize), record.size};
        file.seekg(std::streamoff(store.dataBase()) + record.dataOffset);
        file.read(reinterpret_cast<char*>(sample.bytes.data()), record.storedSize);
        samples.push_back(std::move(sample));
    }
    return samples;
}

uLongf largestSize(const std::vector<Compressed>& samples) {
    uLongf largest = 0;
    for (const auto& sample : samples)
        largest = std::max(largest, sample.size);
    return largest;
}

void BM_ZlibUncompress(benchmark::State& state) {
    auto samples = readSamples();
    std::vector<Bytef> output(largestSize(samples) + 1);
    size_t k = 0;
    for (auto _ : state) {
        const auto& sample = samples[k];
        uLongf produced = sample.size;
        benchmark::DoNotOptimize(
            uncompress(output.data(), &produced, sample.bytes.data(), sample.bytes.size()));
        benchmark::ClobberMemory();
        k = (k + 1) % samples.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZlibUncompress);

// The same inflation with one stream kept from call to call (reset, not
// made anew) and told the output fits: zlib then allocates nothing and keeps
// no window, which uncompress does on every call. This is how far a store
// that kept its stream could go below uncompress.
void BM_ZlibInflateKeptStream(benchmark::State& state) {
    auto samples = readSamples();
    std::vector<Bytef> output(largestSize(samples) + 1);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        abort();
    size_t k = 0;
    for (auto _ : state) {
        auto& sample = samples[k];
        inflateReset(&stream);
        stream.next_in = sample.bytes.data();
        stream.avail_in = uInt(sample.bytes.size());
        stream.next_out = output.data();
        stream.avail_out = uInt(sample.size);
        benchmark::DoNotOptimize(inflate(&stream, Z_FINISH));
        benchmark::ClobberMemory();
        k = (k + 1) % samples.size();
    }
    inflateEnd(&stream);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZlibInflateKeptStream);

} // namespace
