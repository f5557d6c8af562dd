// The temporary device of a fuzz harness and the input helpers.

#include "fuzz/FuzzDevice.h"

#include "library/engine/EnginePath.h"
#include "platform/Device.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fuzzing {

namespace {

// Made on first use and removed when the process ends.
class ProcessDevice {
public:
    ProcessDevice() {
        std::string pattern = "/tmp/zento-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            abort();
        m_root = pattern;
        setenv("ZENTO_DEVICE", m_root.c_str(), 1);
        auto device = platform::Device::locate(m_root);
        if (!device)
            abort();
        platform::Device::setCurrent(*device);
    }
    ~ProcessDevice() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    std::filesystem::path hostPath(std::u16string_view enginePath) const {
        auto host = platform::Device::current().hostPath(engine::toDevicePath(enginePath));
        if (!host)
            abort();
        return *host;
    }

private:
    std::filesystem::path m_root;
};

ProcessDevice& device() {
    static ProcessDevice made;
    return made;
}

} // namespace

std::u16string writeInput(std::u16string_view enginePath, std::span<const uint8_t> bytes) {
    auto host = device().hostPath(enginePath);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return std::u16string(enginePath);
}

void removeFile(std::u16string_view enginePath) {
    std::error_code ignored;
    std::filesystem::remove(device().hostPath(enginePath), ignored);
}

std::string readFile(std::u16string_view enginePath) {
    std::ifstream in(device().hostPath(enginePath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void require(bool holds, const char* what) {
    if (holds)
        return;
    fprintf(stderr, "property broken: %s\n", what);
    abort();
}

std::vector<std::span<const uint8_t>> splitInput(std::span<const uint8_t> bytes,
                                                 std::string_view separator) {
    std::vector<std::span<const uint8_t>> parts;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t start = 0;
    for (size_t at = text.find(separator); at != text.npos; at = text.find(separator, start)) {
        parts.push_back(bytes.subspan(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(bytes.subspan(start));
    return parts;
}

} // namespace fuzzing

// Saving a user file flushes it to the disk twice (the temporary file and its
// folder); the harnesses need no durability, and without the flushes the
// harnesses that save run a hundred times faster. The libraries' calls bind
// to this definition, which the program exports.
extern "C" int fsync(int) {
    return 0;
}
