// Fuzzes the mapping of device paths and the text conversions under it. The
// input, read as UTF-16, is a device path on a device that holds links
// pointing inside, outside and into the hidden folder; whatever it maps to
// must stay inside the device root, outside the hidden folder, and map back.
// The input read as UTF-8 must convert to UTF-16 and back without change
// after the first conversion.

#include "fuzz/FuzzDevice.h"
#include "platform/CodePage.h"
#include "platform/Device.h"
#include "platform/Text.h"

#include <filesystem>
#include <limits.h>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

// Links of every kind in the fuzz device, made once per process.
const fs::path& preparedRoot() {
    static const fs::path root = [] {
        fuzzing::writeInput(u"/Program Files/Quorvel/Tavrex/Tavrex.act", {});
        fs::path made = platform::Device::current().root();
        std::error_code ignored;
        fs::create_directory_symlink("/tmp", made / "out", ignored);
        fs::create_directory_symlink(made / ".zento", made / "state", ignored);
        fs::create_directory_symlink(made / "Program Files", made / "in", ignored);
        fs::create_symlink("../../..", made / "Program Files" / "up", ignored);
        return made;
    }();
    return root;
}

// The deepest existing folder on the way to path, with its links resolved.
fs::path resolvedPrefix(fs::path path) {
    char resolved[PATH_MAX];
    while (!realpath(path.c_str(), resolved) && path.has_relative_path())
        path = path.parent_path();
    return resolved;
}

bool staysInside(const fs::path& path, const fs::path& root) {
    fs::path relative = path.lexically_relative(root);
    if (relative.empty())
        return false;
    std::string first = relative.begin()->string();
    return first != ".." && !platform::equalsIgnoringCase(platform::fromUtf8(first), u".zento");
}

void checkDevicePath(std::u16string_view devicePath, const fs::path& root) {
    auto host = platform::Device::current().hostPath(devicePath);
    if (!host)
        return;
    fuzzing::require(staysInside(*host, root), "a mapped path lies inside the device");
    fuzzing::require(staysInside(resolvedPrefix(*host), root),
                     "a mapped path resolves inside the device");
    auto back = platform::Device::current().devicePath(*host);
    fuzzing::require(back.has_value(), "a mapped path maps back");
    fuzzing::require(platform::Device::current().hostPath(*back) == host,
                     "mapping back and again gives the same host path");
}

void checkConversions(std::string_view bytes, std::u16string_view units) {
    std::u16string once = platform::fromUtf8(bytes);
    fuzzing::require(platform::fromUtf8(platform::toUtf8(once)) == once,
                     "converted text converts back unchanged");
    std::string narrow = platform::toCodePage1252(units);
    fuzzing::require(narrow.size() <= units.size(), "one byte per character at most");
    fuzzing::require(platform::fromCodePage1252(narrow).size() == narrow.size(),
                     "one unit per 1252 byte");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& root = preparedRoot();
    std::u16string units;
    for (size_t at = 0; at + 1 < size; at += 2)
        units += static_cast<char16_t>(data[at] | (data[at + 1] << 8));
    checkDevicePath(units, root);
    checkConversions(std::string_view(reinterpret_cast<const char*>(data), size), units);
    return 0;
}
