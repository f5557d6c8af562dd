// A temporary device for one test: a fresh device root that this process and
// every program it starts use (ZENTO_DEVICE), removed when the test ends.
#pragma once

#include "platform/Device.h"

#include <filesystem>
#include <string>

namespace testing_support {

class TempDevice {
public:
    TempDevice();
    ~TempDevice();
    TempDevice(const TempDevice&) = delete;
    TempDevice& operator=(const TempDevice&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    // Host path of a device path written with '/' or '\' ("Program Files/x").
    std::filesystem::path host(const std::string& relative) const;
    void writeFile(const std::string& relative, const std::string& contents) const;
    std::string readFile(const std::string& relative) const;

private:
    std::filesystem::path m_root;
};

} // namespace testing_support
