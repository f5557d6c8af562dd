// File names in the window station for agreed names (see StationNames.h).

#include "platform/StationNames.h"

#include "platform/Device.h"
#include "platform/Text.h"

namespace platform {

namespace {

// Escaped bytes take three characters each, so a name of 81 bytes that all need escaping already
// passes this bound.
constexpr size_t kLongestFileName = 240;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// A '.' is escaped when it would come first, so no file name starts with a dot, which rules out
// "." and "..".
bool keptAsIs(char c, bool first) {
    if (c == '.')
        return !first;
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::filesystem::path stationFolder(std::string_view subfolder) {
    auto folder = Device::current().stateFolder() / "station";
    if (!subfolder.empty())
        folder /= subfolder;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::optional<std::string> stationFileName(std::u16string_view name) {
    std::string fileName;
    // Works on the UTF-8 bytes one at a time. Example: "a b" becomes "a%20b", and ".x" becomes
    // "%2Ex".
    for (char c : toUtf8(name)) {
        if (keptAsIs(c, fileName.empty())) {
            fileName += c;
        } else {
            auto byte = static_cast<unsigned char>(c);
            fileName += '%';
            fileName += kHexDigits[byte >> 4];
            fileName += kHexDigits[byte & 0xF];
        }
    }
    // An empty name gives an empty file name and thus none.
    if (fileName.empty() || fileName.size() > kLongestFileName)
        return std::nullopt;
    return fileName;
}

std::optional<std::u16string> nameOfStationFile(std::string_view fileName) {
    std::string utf8;
    for (size_t i = 0; i < fileName.size(); ++i) {
        char c = fileName[i];
        if (c != '%') {
            // A literal '.' is accepted only once something has been decoded, matching where the
            // encoder leaves it unescaped.
            if (!keptAsIs(c, utf8.empty()))
                return std::nullopt;
            utf8 += c;
            continue;
        }
        // An escape needs two more characters after the '%'; a name ending in "%" or "%A" is
        // rejected.
        if (i + 2 >= fileName.size())
            return std::nullopt;
        // hexValue accepts only upper-case digits, so "%2e" is rejected here.
        int high = hexValue(fileName[i + 1]);
        int low = hexValue(fileName[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        utf8 += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (utf8.empty())
        return std::nullopt;
    std::u16string name = fromUtf8(utf8);
    // Re-encoding and comparing accepts only the exact form the encoder writes: "%61" decodes to
    // "a", whose encoding is "a", so it fails.
    if (stationFileName(name) != fileName)
        return std::nullopt;
    return name;
}

} // namespace platform
