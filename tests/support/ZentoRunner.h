// Runs the built zento tool on a test's device and collects what it printed:
// its exit code, its standard output (bytes as written) and its standard
// error. Standard input is empty, so a command that would read it ends.
#pragma once

#include "support/TempDevice.h"

#include <string>
#include <vector>

namespace testing_support {

struct ZentoRun {
    int exitCode = -1; // 128 + signal when zento was killed by one; -1 when it could not start
    std::string out;
    std::string err;
};

// Runs "zento --device ROOT arguments...".
ZentoRun runZento(const TempDevice& device, const std::vector<std::string>& arguments);

} // namespace testing_support
