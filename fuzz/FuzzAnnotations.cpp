// Fuzzes the notes reader (.ant) in both layouts: loads the input (a legacy
// file is converted, every page it names still existing), and checks that
// what the notes save they load back and save again byte for byte.

#include "fuzz/FuzzDevice.h"
#include "library/engine/AnnotationSet.h"
#include "library/engine/EnginePath.h"

namespace {

// Every page is still in the title, titled by its file name.
std::optional<std::u16string> pageTitleOf(std::u16string_view storedPath) {
    return std::u16string(engine::fileNameOf(storedPath));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto path = fuzzing::writeInput(u"/Fuzz/fuzz.ant", {data, size});
    engine::AnnotationSet first(u"fuzz", pageTitleOf);
    first.load(path);
    for (size_t i = 0; i < first.count(); ++i)
        first.voiceNotePath(first.item(i)->getKey());
    fuzzing::require(first.save(u"/Fuzz/once.ant"), "loaded notes save");
    engine::AnnotationSet second(u"fuzz", pageTitleOf);
    second.load(u"/Fuzz/once.ant");
    fuzzing::require(second.count() == first.count(), "saved notes load whole");
    fuzzing::require(second.save(u"/Fuzz/twice.ant"), "reloaded notes save");
    fuzzing::require(fuzzing::readFile(u"/Fuzz/once.ant") == fuzzing::readFile(u"/Fuzz/twice.ant"),
                     "saving reloaded notes changes nothing");
    return 0;
}
