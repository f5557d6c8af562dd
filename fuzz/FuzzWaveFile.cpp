// Fuzzes the WAV reader: the input is a file's bytes. What it reads must lie
// inside the input, and writing it again and reading that back must give
// the same format and samples.

#include "fuzz/FuzzDevice.h"
#include "platform/WaveFile.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    auto wave = platform::readWave(bytes);
    if (!wave)
        return 0;
    fuzzing::require(wave->samples.data() >= bytes.data() &&
                         wave->samples.data() + wave->samples.size() <= bytes.data() + size,
                     "the samples lie inside the file");
    auto written = platform::makeWave(wave->format, wave->samples);
    fuzzing::require(written.has_value(), "what was read can be written");
    auto again = platform::readWave(*written);
    fuzzing::require(again && again->format.sampleRate == wave->format.sampleRate &&
                         again->format.bitsPerSample == wave->format.bitsPerSample &&
                         std::equal(again->samples.begin(), again->samples.end(),
                                    wave->samples.begin(), wave->samples.end()),
                     "written again, it reads the same");
    return 0;
}
