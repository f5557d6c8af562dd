// Synthetic titles for benchmarks and scale tests: any number of small pages
// (up to the store's 16-bit limit), a few shared pictures, a main index with
// one term per page, a class index whose terms lead to many pages each, and
// a contents tree of headings over groups of pages. The same count always
// gives the same title.
#pragma once

#include "library/engine/make/TitleSource.h"

#include <cstddef>

namespace engine {

class SyntheticTitle {
public:
    static constexpr size_t kPictureCount = 8;
    static constexpr size_t kMaxPages = 0xFFFF - kPictureCount;

    // The source of a title of pageCount pages (at most kMaxPages).
    static TitleSource source(size_t pageCount);
};

} // namespace engine
