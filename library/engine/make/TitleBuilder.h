// The title builder: checks a title source, numbers its stored files in name
// order, compresses them and writes the title's files (.act, .ttl, and when
// the source has them .idx with .i00..., .toc and .tag) into a destination
// folder, all at once or not at all.
#pragma once

#include "library/engine/make/TitleSource.h"

#include <filesystem>
#include <functional>
#include <string>

namespace engine {

// Told after each stored file is compressed: how many are done of how many.
using MakeProgress = std::function<void(size_t done, size_t total)>;

class TitleBuilder {
public:
    // Builds the title into destination. On failure answers false with a
    // message naming the culprit in problem, and leaves destination as it was.
    static bool make(const TitleSource& source, const std::filesystem::path& destination,
                     const MakeProgress& progress, std::string& problem);

    // The index file name of index number: the base name, ".i" and two or
    // more digits.
    static std::string indexFileName(const std::string& baseName, size_t number);
};

} // namespace engine
