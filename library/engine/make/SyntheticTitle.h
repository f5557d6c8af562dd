// Synthetic titles for benchmarks and scale tests: any number of pages (up to
// the store's 16-bit limit), a few shared pictures, a main index with one
// term per page, a class index whose terms lead to many pages each, and a
// contents tree of headings over groups of pages. The same count always
// gives the same title.
//
// Realistic pages are text-like HTML of 2 to 40 KB, about 8 KB in the median
// (the sizes of the pages of real reference monographs), that compress about
// as well as such pages do; they are made while the title is built, one at a
// time, so a title of any size is never held in memory whole. Small pages
// are one line of HTML each, for tests of the tables at the format's limits.
#pragma once

#include "library/engine/make/TitleSource.h"

#include <cstddef>

namespace engine {

enum class SyntheticPages { Realistic, Small };

class SyntheticTitle {
public:
    static constexpr size_t kPictureCount = 8;
    static constexpr size_t kMaxPages = 0xFFFF - kPictureCount;
    static constexpr size_t kSmallestPage = 2 * 1024;
    static constexpr size_t kMedianPage = 8 * 1024;
    static constexpr size_t kLargestPage = 40 * 1024;

    // The source of a title of pageCount pages (at most kMaxPages).
    static TitleSource source(size_t pageCount, SyntheticPages pages = SyntheticPages::Realistic);
};

} // namespace engine
