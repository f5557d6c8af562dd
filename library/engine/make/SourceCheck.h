// The checks a title source must pass before any file is written: every
// name a title file gives a 16-bit length or number fits it, every page
// named by an index, the contents or a see-also list is stored, no name is
// given twice, and every text reads back as it was written (no control
// characters, no index term that reading or lookups would trim). Each
// failure is one message naming the culprit.
#pragma once

#include "library/engine/make/TitleSource.h"

#include <optional>
#include <string>

namespace engine {

// Largest number of stored files: numbers are 16-bit and 0xFFFF means none.
constexpr size_t kMaxStoredFiles = 0xFFFF;
// Largest text of a fixed 32-byte field that still keeps a terminating zero.
constexpr size_t kMaxFieldText = 31;

// The first problem of source as a message for people; none when it is sound.
std::optional<std::string> findSourceProblem(const TitleSource& source);

} // namespace engine
