// Overlapping pieces of an area: one sorted sweep.

#include "library/engine/check/PieceOverlaps.h"

#include <algorithm>

namespace engine {

namespace {

uint64_t endOf(const AreaPiece& piece) {
    return piece.offset + piece.length;
}

// "at offset 40 (10 bytes)"
std::string placeText(const AreaPiece& piece) {
    return "at offset " + std::to_string(piece.offset) + " (" + std::to_string(piece.length) +
           " bytes)";
}

} // namespace

// Sorting by offset lets each piece be compared only with the piece of the current run that
// reaches farthest. Equal offsets are ordered by owner, so for two pieces at one offset the higher
// owner is the one named in the report.
std::vector<uint64_t> reportOverlaps(std::vector<AreaPiece> pieces, std::string_view ownerKind,
                                     std::string_view pieceName, ProblemSink& sink) {
    std::sort(pieces.begin(), pieces.end(), [](const AreaPiece& a, const AreaPiece& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.owner < b.owner;
    });
    std::vector<uint64_t> overlapping;
    size_t runStart = 0;
    size_t reaching = 0; // the piece of the run that ends last
    bool runOverlaps = false;
    auto closeRun = [&](size_t runEnd) {
        if (runOverlaps)
            for (size_t k = runStart; k < runEnd; ++k)
                overlapping.push_back(pieces[k].owner);
    };
    for (size_t k = 1; k < pieces.size(); ++k) {
        // A piece starting at or past the run's farthest end opens a new run. For example, after
        // (offset 36, 16 bytes), which ends at 52, a piece at 40 joins the run and one at 60
        // starts another, which collects the owners of the first two.
        if (pieces[k].offset >= endOf(pieces[reaching])) {
            closeRun(k);
            runStart = reaching = k;
            runOverlaps = false;
            continue;
        }
        // Only the first overlap of a run gets a diagnostic; later members join silently.
        if (!runOverlaps) {
            const std::string name(pieceName);
            sink.add(TitleCheck::AreaBounds, numbered(ownerKind, pieces[k].owner),
                     name + " " + placeText(pieces[k]) + " overlaps the " + name + " of " +
                         numbered(ownerKind, pieces[reaching].owner) + " " +
                         placeText(pieces[reaching]));
        }
        runOverlaps = true;
        // Keeping the farthest end catches a piece that overlaps an earlier long piece but not its
        // direct neighbour.
        if (endOf(pieces[k]) > endOf(pieces[reaching]))
            reaching = k;
    }
    // Closes the last run; empty or single-piece input collects nothing.
    closeRun(pieces.size());
    std::sort(overlapping.begin(), overlapping.end());
    return overlapping;
}

std::vector<bool> placeApart(uint64_t count, const PiecePlacer& place, std::string_view ownerKind,
                             std::string_view pieceName, ProblemSink& sink, SharedBytes shared) {
    std::vector<bool> alone(count, false);
    std::vector<AreaPiece> pieces;
    for (uint64_t owner = 0; owner < count; ++owner) {
        if (std::optional<AreaPiece> piece = place(owner)) {
            pieces.push_back(*piece);
            alone[owner] = true;
        }
    }
    // With sharing allowed, every placed piece counts as alone; owners whose placer answered none
    // stay false.
    if (shared == SharedBytes::Forbidden)
        for (uint64_t owner : reportOverlaps(std::move(pieces), ownerKind, pieceName, sink))
            alone[owner] = false;
    return alone;
}

} // namespace engine
