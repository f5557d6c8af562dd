// Fuzzes the bookmark (.bmk) and history (.hty) readers: loads the input as
// each list, and checks that what a list saves it loads back and saves again
// byte for byte.

#include "fuzz/FuzzDevice.h"
#include "library/engine/BookmarkList.h"
#include "library/engine/HistoryList.h"

namespace {

template <typename List>
void loadAndResave(std::u16string_view input, std::u16string_view savedOnce,
                   std::u16string_view savedTwice) {
    List first;
    first.load(input);
    fuzzing::require(first.save(savedOnce), "a loaded list saves");
    List second;
    second.load(savedOnce);
    fuzzing::require(second.count() == first.count(), "a saved list loads whole");
    fuzzing::require(second.save(savedTwice), "a reloaded list saves");
    fuzzing::require(fuzzing::readFile(savedOnce) == fuzzing::readFile(savedTwice),
                     "saving a reloaded list changes nothing");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bookmarks = fuzzing::writeInput(u"/Fuzz/fuzz.bmk", {data, size});
    loadAndResave<engine::BookmarkList>(bookmarks, u"/Fuzz/once.bmk", u"/Fuzz/twice.bmk");
    auto history = fuzzing::writeInput(u"/Fuzz/fuzz.hty", {data, size});
    loadAndResave<engine::HistoryList>(history, u"/Fuzz/once.hty", u"/Fuzz/twice.hty");
    return 0;
}
