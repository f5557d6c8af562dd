// Writes a new topic-title file (.ttl): one title per stored file, in stored
// file number order, with 512 spare record slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class TopicTitlesWriter {
public:
    static constexpr uint16_t kSpareSlots = 512;

    // titles[i] is the 8-bit title of stored file i (empty for none).
    static std::vector<uint8_t> write(const std::string& titleString,
                                      const std::vector<std::string>& titles);
};

} // namespace engine
