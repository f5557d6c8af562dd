// Pictures: decoding a PNG that fits (512 × 512) and one scaled down to fit
// 1024 × 1024 (4096 × 2048, 8 M pixels), and encoding a 1024 × 1024 bitmap
// to PNG for the screen.

#include "platform/ImageDecoder.h"
#include "platform/PngEncoder.h"

#include <benchmark/benchmark.h>

namespace {

platform::Bitmap gradient(int width, int height) {
    platform::Bitmap bitmap{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (size_t i = 0; i < bitmap.rgba.size(); ++i)
        bitmap.rgba[i] = uint8_t((i % 4 == 3) ? 255 : (i * 7 / 5) % 251);
    return bitmap;
}

void BM_DecodePng(benchmark::State& state) {
    auto png = platform::encodePng(gradient(int(state.range(0)), int(state.range(1)))).value();
    for (auto _ : state) {
        auto bitmap = platform::decodeImage(png);
        benchmark::DoNotOptimize(bitmap->rgba.data());
    }
    state.counters["pixels"] = double(state.range(0) * state.range(1));
}
BENCHMARK(BM_DecodePng)->Args({512, 512})->Args({4096, 2048})->Unit(benchmark::kMillisecond);

void BM_EncodePng(benchmark::State& state) {
    auto bitmap = gradient(1024, 1024);
    for (auto _ : state) {
        auto png = platform::encodePng(bitmap);
        benchmark::DoNotOptimize(png->data());
    }
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

} // namespace
