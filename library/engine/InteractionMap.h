// The drug interaction map of a title (<dir>/<name>.map), owned by the title
// object. Until the interaction analyzer is part of the library no map
// loads, and a title keeps none.
#pragma once

#include <string_view>

namespace engine {

class InteractionMap {
public:
    // Reads the map at an engine path; false when it holds no data.
    bool load(std::u16string_view) { return false; }
};

} // namespace engine
