// Finds the pieces of one area (index blocks, topic titles, stored streams)
// that overlap each other. Each piece belongs to one record of the file, its
// owner; two owners sharing bytes means one of them was damaged, and the
// bytes of both can no longer be trusted.
//
// The pieces are sorted by offset and swept once, so an index of 65,000
// entries costs a sort, not a comparison of every pair. A run of pieces that
// overlap one another is one defect and gets one diagnostic.
#pragma once

#include "library/engine/check/TitleProblem.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

struct AreaPiece {
    uint64_t offset = 0;
    uint64_t length = 0;
    uint64_t owner = 0; // the record, entry or node number
};

// Reports each run of overlapping pieces once, under the owner of the first
// piece found inside an earlier one ("entry 3: block at offset 40 (10 bytes)
// overlaps the block of entry 2 at offset 36 (16 bytes)"), and answers the
// owners of every piece in such a run, ascending.
std::vector<uint64_t> reportOverlaps(std::vector<AreaPiece> pieces, std::string_view ownerKind,
                                     std::string_view pieceName, ProblemSink& sink);

// The piece of one owner; none, with its diagnostic given, when it has no
// place in the area.
using PiecePlacer = std::function<std::optional<AreaPiece>(uint64_t owner)>;

// Whether owners may share bytes: heaps forbid it; older files without a
// heap may keep one text for several records.
enum class SharedBytes { Forbidden, Allowed };

// Places the pieces of owners 0 to count - 1 and, where sharing is
// forbidden, reports those that overlap; answers, per owner, whether its
// piece has a place of its own (the bytes of the others mean nothing).
std::vector<bool> placeApart(uint64_t count, const PiecePlacer& place, std::string_view ownerKind,
                             std::string_view pieceName, ProblemSink& sink,
                             SharedBytes shared = SharedBytes::Forbidden);

} // namespace engine
