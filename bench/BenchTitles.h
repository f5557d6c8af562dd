// The synthetic titles the benchmarks read: made once per process, on first
// use, in a temporary device that is removed when the process ends.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// Engine paths of one synthetic title's store and main index.
struct BenchTitle {
    std::u16string store;
    std::u16string mainIndex;
};

// The synthetic title of pageCount one-line pages (its stored files are the
// pages and the pictures; its main index has one entry per page), for the
// index benchmarks.
const BenchTitle& synthetic(size_t pageCount);

// The synthetic title of pageCount realistic pages (2 to 40 KB of HTML,
// median about 8 KB), for the topic store benchmarks.
const BenchTitle& realistic(size_t pageCount);

// The host path of the file at an engine path, to read it behind the engine.
std::string hostPath(const std::u16string& enginePath);

// Makes the temporary device current without making a title (windows need
// a device).
void useBenchDevice();

} // namespace bench
