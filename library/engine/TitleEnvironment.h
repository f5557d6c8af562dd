// What a title object needs to know of the application that opens it: the
// run's answers that change how a title's indexes are named, and the way to
// create a product record for a title found on the device. The application
// fills this in; the engine never reaches up for it.
#pragma once

#include <functional>
#include <string>

namespace engine {

struct TitleEnvironment {
    bool noMonograph = false;          // the title has no monographs (-nomono)
    bool compatibilityChecker = false; // the product is a compatibility checker (-H)
    // Creates the record of the product named by folder, whose files are in directory.
    std::function<void(const std::u16string& folder, const std::u16string& directory)>
        registerProduct;
};

} // namespace engine
