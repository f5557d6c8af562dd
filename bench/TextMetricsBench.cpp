// Text measurement: one line of a topic's text measured, and a paragraph
// of 2,000 characters wrapped to a 220-pixel column, in 9-point Tahoma
// (Liberation Sans) at 96 dots per inch.

#include "platform/TextMetrics.h"

#include <benchmark/benchmark.h>

namespace {

const platform::FontSpec kTahoma{u"Tahoma", 9, false, false};

void BM_MeasureLine(benchmark::State& state) {
    const std::u16string line = u"Amoxicillin 500 mg by mouth every 8 hours";
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::measureText(kTahoma, 96, line));
}
BENCHMARK(BM_MeasureLine);

void BM_WrapParagraph(benchmark::State& state) {
    std::u16string paragraph;
    while (paragraph.size() < 2000)
        paragraph += u"Take one tablet twice daily with food; reduce the dose in renal failure. ";
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::wrapText(kTahoma, 96, paragraph, 220));
}
BENCHMARK(BM_WrapParagraph)->Unit(benchmark::kMicrosecond);

} // namespace
