// The temporary device of a fuzz harness: a root under /tmp made once per
// process and set as the current device, so that every input is written to a
// file and opened through the engine the way the reader opens a title's file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

// Writes bytes to the file at an engine path ("/Fuzz/fuzz.act") on the
// process's device, making its folder; answers the engine path.
std::u16string writeInput(std::u16string_view enginePath, std::span<const uint8_t> bytes);

// Removes the file at an engine path when there is one.
void removeFile(std::u16string_view enginePath);

// The bytes of the file at an engine path; empty when it cannot be read.
std::string readFile(std::u16string_view enginePath);

// Stops the run (a crash libFuzzer records) when a property of the reader
// does not hold: the harnesses check that what a reader saves, it reads back
// and saves again unchanged.
void require(bool holds, const char* what);

// The input cut at every occurrence of separator, for harnesses that need
// several files at once.
std::vector<std::span<const uint8_t>> splitInput(std::span<const uint8_t> bytes,
                                                 std::string_view separator);

} // namespace fuzzing
