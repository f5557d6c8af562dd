// Topic store benchmarks on a realistic title (62,000 pages of 2 to 40 KB,
// median about 8 KB, and 8 pictures; every name in the bucket of '0', so a
// lookup by name is a binary search over all 62,008 records).
//
// The floor is what fetching a page cannot go below: one pread of the page's
// exact stored bytes (their place known beforehand) and zlib's uncompress
// into a buffer kept from call to call. Fetching by name is find8 then text,
// as the views do; the ratio of the two is the store's own cost. The same
// fetches run through the store's fallback (no mapping: one read per record
// and name, as the store read before it was mapped) and with zlib alone, and
// again with the page cache dropped before each fetch (cold; needs root, and
// measured in wall-clock time, as the time goes to the disk).

#include "bench/BenchTitles.h"

#include "library/engine/EnginePath.h"
#include "library/engine/TopicStore.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <fcntl.h>
#include <fstream>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

using engine::FileViewMapping;
using engine::InflateWith;

constexpr size_t kPages = 62000;
constexpr size_t kFetchCount = 20000;
constexpr int kColdFetches = 60;

const bench::BenchTitle& title() {
    return bench::realistic(kPages);
}

engine::TopicStore openStore(FileViewMapping mapping, InflateWith with) {
    engine::TopicStore store(mapping, with);
    if (!store.open(title().store))
        abort();
    return store;
}

// A stored file to fetch: its name, and where its stream lies (the floor's
// knowledge, read behind the store once).
struct Fetch {
    std::string name;
    uint64_t offset = 0;
    uint32_t storedSize = 0;
    uint32_t size = 0;
};

// kFetchCount pages drawn at random (the same ones in every run).
const std::vector<Fetch>& fetches() {
    static const std::vector<Fetch> drawn = [] {
        auto store = openStore(FileViewMapping::WhenPossible, InflateWith::Zlib);
        std::mt19937 random(2026);
        std::uniform_int_distribution<uint32_t> page(0, uint32_t(kPages - 1));
        std::vector<Fetch> list;
        for (size_t k = 0; k < kFetchCount; ++k) {
            uint32_t n = page(random);
            auto record = *store.record(n);
            list.push_back({*store.name(n), uint64_t(store.dataBase()) + record.dataOffset,
                            record.storedSize, record.size});
        }
        return list;
    }();
    return drawn;
}

size_t largest(uint32_t Fetch::*field) {
    size_t most = 0;
    for (const Fetch& fetch : fetches())
        most = std::max<size_t>(most, fetch.*field);
    return most;
}

// The floor: one pread of the exact stored bytes, one inflation, into
// buffers kept from call to call.
class Floor {
public:
    explicit Floor(InflateWith with)
        : m_with(with), m_path(bench::hostPath(title().store)),
          m_input(largest(&Fetch::storedSize)), m_output(largest(&Fetch::size) + 1),
          m_decompressor(libdeflate_alloc_decompressor()) {
        reopen();
    }
    ~Floor() {
        libdeflate_free_decompressor(m_decompressor);
        close(m_fd);
    }

    void reopen() {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            abort();
    }

    size_t fetch(const Fetch& fetch) {
        if (pread(m_fd, m_input.data(), fetch.storedSize, off_t(fetch.offset)) !=
            ssize_t(fetch.storedSize))
            abort();
        if (m_with == InflateWith::Libdeflate) {
            size_t produced = 0;
            libdeflate_zlib_decompress(m_decompressor, m_input.data(), fetch.storedSize,
                                       m_output.data(), fetch.size, &produced);
            return produced;
        }
        uLongf produced = fetch.size;
        uncompress(m_output.data(), &produced, m_input.data(), fetch.storedSize);
        return produced;
    }

private:
    InflateWith m_with;
    std::string m_path;
    int m_fd = -1;
    std::vector<Bytef> m_input;
    std::vector<Bytef> m_output;
    libdeflate_decompressor* m_decompressor;
};

template <InflateWith with> void BM_Floor(benchmark::State& state) {
    Floor floor(with);
    const auto& list = fetches();
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(floor.fetch(list[k]));
        benchmark::ClobberMemory();
        k = (k + 1) % list.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Floor<InflateWith::Zlib>)->Name("BM_Floor");
BENCHMARK(BM_Floor<InflateWith::Libdeflate>)->Name("BM_FloorLibdeflate");

template <FileViewMapping mapping, InflateWith with> void BM_FetchByName(benchmark::State& state) {
    auto store = openStore(mapping, with);
    const auto& list = fetches();
    size_t k = 0;
    for (auto _ : state) {
        int32_t n = store.find8(list[k].name);
        benchmark::DoNotOptimize(store.text(uint32_t(n)));
        k = (k + 1) % list.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FetchByName<FileViewMapping::WhenPossible, InflateWith::Libdeflate>)
    ->Name("BM_FetchByName");
BENCHMARK(BM_FetchByName<FileViewMapping::WhenPossible, InflateWith::Zlib>)
    ->Name("BM_FetchByNameZlib");
BENCHMARK(BM_FetchByName<FileViewMapping::Never, InflateWith::Zlib>)
    ->Name("BM_FetchByNameUnmappedZlib");

template <FileViewMapping mapping> void BM_Find(benchmark::State& state) {
    auto store = openStore(mapping, InflateWith::Libdeflate);
    const auto& list = fetches();
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.find8(list[k].name));
        k = (k + 1) % list.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Find<FileViewMapping::WhenPossible>)->Name("BM_Find");
BENCHMARK(BM_Find<FileViewMapping::Never>)->Name("BM_FindUnmapped");

// text(n) alone, by the numbers of the same pages.
template <InflateWith with> void BM_Text(benchmark::State& state) {
    auto store = openStore(FileViewMapping::WhenPossible, with);
    std::vector<uint32_t> numbers;
    for (const Fetch& fetch : fetches())
        numbers.push_back(uint32_t(store.find8(fetch.name)));
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.text(numbers[k]));
        k = (k + 1) % numbers.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Text<InflateWith::Libdeflate>)->Name("BM_Text");
BENCHMARK(BM_Text<InflateWith::Zlib>)->Name("BM_TextZlib");

// Opening: the store (header and first-letter table, through the device's
// path resolution) against opening the file by its host path and reading
// the 80-byte header, and against the same through the device.
void BM_StoreOpen(benchmark::State& state) {
    const auto& path = title().store;
    for (auto _ : state) {
        engine::TopicStore store;
        benchmark::DoNotOptimize(store.open(path));
    }
}
BENCHMARK(BM_StoreOpen);

void BM_OpenFloor(benchmark::State& state) {
    std::string path = bench::hostPath(title().store);
    std::byte header[80];
    for (auto _ : state) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(pread(fd, header, sizeof header, 0));
        close(fd);
    }
}
BENCHMARK(BM_OpenFloor);

// The same through the device, as every engine file is opened: the device
// path is resolved inside the device's root (links checked) first.
void BM_DeviceOpenFloor(benchmark::State& state) {
    std::u16string path = engine::toDevicePath(title().store);
    std::byte header[80];
    for (auto _ : state) {
        auto file = platform::File::open(path, platform::FileAccess::Read);
        benchmark::DoNotOptimize(file->readAt(0, header));
    }
}
BENCHMARK(BM_DeviceOpenFloor);

// Cold fetches: the page cache (with the folder and inode caches) dropped
// before each one, the store closed so that nothing of it stays mapped.
bool dropPageCache() {
    sync();
    std::ofstream control("/proc/sys/vm/drop_caches");
    control << "3\n";
    return bool(control.flush());
}

template <FileViewMapping mapping> void BM_ColdFetchByName(benchmark::State& state) {
    auto store = openStore(mapping, InflateWith::Libdeflate);
    const auto& list = fetches();
    size_t k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.close();
        if (!dropPageCache()) {
            state.SkipWithError("cannot drop the page cache (needs root)");
            break;
        }
        state.ResumeTiming();
        int32_t n = store.find8(list[k].name);
        benchmark::DoNotOptimize(store.text(uint32_t(n)));
        k = (k + 1) % list.size();
    }
}
BENCHMARK(BM_ColdFetchByName<FileViewMapping::WhenPossible>)
    ->Name("BM_ColdFetchByName")
    ->Iterations(kColdFetches)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColdFetchByName<FileViewMapping::Never>)
    ->Name("BM_ColdFetchByNameUnmapped")
    ->Iterations(kColdFetches)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ColdFloor(benchmark::State& state) {
    Floor floor(InflateWith::Zlib);
    const auto& list = fetches();
    size_t k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!dropPageCache()) {
            state.SkipWithError("cannot drop the page cache (needs root)");
            break;
        }
        state.ResumeTiming();
        floor.reopen();
        benchmark::DoNotOptimize(floor.fetch(list[k]));
        k = (k + 1) % list.size();
    }
}
BENCHMARK(BM_ColdFloor)->Iterations(kColdFetches)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
