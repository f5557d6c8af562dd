/*
 * Makes a fresh folder under the system temporary directory for each test. It points ZENTO_DEVICE
 * at it and makes it the current platform device when it can be located there. host maps device
 * paths written with either slash onto that folder, and writeFile and readFile go through host.
 * The destructor removes the whole folder.
 */
#include "support/TempDevice.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testing_support {

TempDevice::TempDevice()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zento-device-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place. If it fails, the root is the unchanged
    // pattern.
    char* made = mkdtemp(pattern.data());
    m_root = made ? std::filesystem::path(made) : std::filesystem::path(pattern);
    // Set in this process so that programs it starts through the environment see the same root.
    setenv("ZENTO_DEVICE", m_root.c_str(), 1);
    // When no device can be located at the root, the current device is left as it was.
    if (auto device = platform::Device::locate(m_root))
        platform::Device::setCurrent(*device);
}

TempDevice::~TempDevice()
{
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::filesystem::path TempDevice::host(const std::string& relative) const
{
    // For example, "\Program Files\x" becomes "Program Files/x". Leading slashes are stripped
    // because joining an absolute path with / would discard m_root.
    std::string cleaned = relative;
    for (char& c : cleaned)
        if (c == '\\')
            c = '/';
    while (!cleaned.empty() && cleaned.front() == '/')
        cleaned.erase(cleaned.begin());
    return m_root / cleaned;
}

void TempDevice::writeFile(const std::string& relative, const std::string& contents) const
{
    auto path = host(relative);
    // Parent folders are made first, so writing a deep path needs no setup.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

std::string TempDevice::readFile(const std::string& relative) const
{
    std::ifstream in(host(relative), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace testing_support
