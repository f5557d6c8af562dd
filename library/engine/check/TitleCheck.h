// The title checker: reads every file of a title family (the topic store
// <dir>/<name>.act and, when present, the index list .idx with its index
// files .iNN, the contents .toc, the topic titles .ttl and the page tabs
// .tag) and reports each defect it finds as one problem. The check trusts no
// count or offset read from a file: every loop is bounded by the bytes the
// file really has, and nothing is allocated because a file claims a size.
//
// Each kind of file has its own check over the file's bytes, so that tests
// and fuzzers can run one on any bytes; the store's topic count, when the
// store could be read, lets the others check their topic numbers.
#pragma once

#include "library/engine/check/TitleProblem.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TitleCheckReport {
    std::vector<std::string> checkedFiles; // file names, in the order checked
    std::vector<TitleProblem> problems;

    bool isSound() const { return problems.empty(); }
};

// Checks the title whose topic store is at actPath (an engine path on the
// current device). Companion files that are missing are not problems; a
// missing store is.
TitleCheckReport checkTitle(std::u16string_view actPath);

// The store's topic count, or none when its record table cannot be trusted.
std::optional<uint32_t> checkStoreFile(std::span<const std::byte> file, ProblemSink&);
void checkIndexFile(std::span<const std::byte> file, std::optional<uint32_t> topicCount,
                    ProblemSink&);
void checkContentsFile(std::span<const std::byte> file, std::optional<uint32_t> topicCount,
                       ProblemSink&);
void checkTopicTitlesFile(std::span<const std::byte> file, std::optional<uint32_t> topicCount,
                          ProblemSink&);
void checkPageTabsFile(std::span<const std::byte> file, ProblemSink&);

} // namespace engine
