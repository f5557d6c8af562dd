// Fuzzes the index file reader (.iNN): opens the input as an index, reads
// its first entries, looks texts up with and without folding and with the
// prefix pass, jumps as the index view does and loads the displayed window
// every way it moves.

#include "fuzz/FuzzDevice.h"
#include "library/engine/Collation.h"
#include "library/engine/IndexFile.h"

#include <algorithm>

namespace {

constexpr int32_t kMaxEntries = 64;
constexpr int kWindow = 12;
constexpr const char16_t* kTexts[] = {u"a",      u"Zeta", u"  -Zeta", u"(x", u"\u00E9t",
                                      u"\u00DF", u"zzzz", u"0",       u" . "};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto path = fuzzing::writeInput(u"/Fuzz/fuzz.i00", {data, size});
    engine::IndexFile index;
    if (!index.open(path))
        return 0;
    for (int32_t i = 0; i < std::min(index.entryCount(), kMaxEntries); ++i) {
        index.entry(i);
        index.entryName(i);
    }
    index.entry(index.entryCount());
    for (const char16_t* text : kTexts) {
        for (bool folding : {false, true}) {
            for (int mode : {0, engine::kDefaultLookupMode | engine::kLookupPrefixPass}) {
                auto found = index.lookup(text, folding, mode);
                fuzzing::require(found.position < std::max(index.entryCount(), 1),
                                 "lookup answers a position inside the index");
            }
            engine::jump(index, text, kWindow, folding);
        }
    }
    index.setPosition(index.entryCount() / 2);
    for (auto step : {engine::DisplayStep::Forward, engine::DisplayStep::OneBefore,
                      engine::DisplayStep::OneAfter, engine::DisplayStep::EndingHere})
        index.loadDisplayed(kWindow, step);
    for (int k = 0; k < engine::kFormLabelCount; ++k)
        index.formLabel(k);
    index.property("Date");
    return 0;
}
