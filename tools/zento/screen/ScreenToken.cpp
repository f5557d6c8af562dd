// The device's screen token (see ScreenToken.h).

#include "tools/zento/screen/ScreenToken.h"

#include "platform/UniqueFd.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>

namespace zento::screen {

namespace {

// A token is this many random bytes, so its text is twice as many hex digits, 64 in all.
constexpr size_t kTokenBytes = 32;
constexpr const char* kTokenFile = "screen-token";

// Accepts only exactly 64 lower-case hex digits, the form randomToken writes; upper-case digits, a
// wrong length or an empty text all fail.
bool isToken(std::string_view text) {
    if (text.size() != 2 * kTokenBytes)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The token in the file when the file is the owner's alone and holds one.
std::optional<std::string> readToken(const std::filesystem::path& file) {
    // O_NOFOLLOW makes opening a symbolic link fail, and the fstat checks then refuse anything but
    // a regular file owned by the effective user with no group or other permission bits.
    platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat status {};
    if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid() || (status.st_mode & 077) != 0)
        return std::nullopt;
    // Two bytes beyond the token leave room for its newline plus one more, so a file with trailing
    // content reads as 65 or 66 characters and fails isToken instead of being cut down to a
    // valid-looking 64.
    std::array<char, 2 * kTokenBytes + 2> buffer{};
    ssize_t length = ::read(fd.get(), buffer.data(), buffer.size());
    if (length < 0)
        return std::nullopt;
    std::string text(buffer.data(), size_t(length));
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return isToken(text) ? std::optional<std::string>(text) : std::nullopt;
}

// Writes a new token beside the file, readable by the owner only, and
// renames it into place.
std::optional<std::string> writeToken(const std::filesystem::path& file) {
    auto token = randomToken();
    if (!token)
        return std::nullopt;
    // mkostemp replaces the six X's with a unique name in the same folder, so the later rename
    // stays within one file system.
    std::string temporary = file.string() + ".XXXXXX";
    platform::UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    std::string line = *token + "\n";
    // fsync before rename ensures that the name, once in place, holds the whole line; if any step
    // fails, the temporary file is removed and the old file, if any, is left unchanged.
    bool written = ::fchmod(fd.get(), 0600) == 0 &&
                   ::write(fd.get(), line.data(), line.size()) == ssize_t(line.size()) &&
                   ::fsync(fd.get()) == 0;
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    return token;
}

} // namespace

std::optional<std::string> randomToken() {
    std::array<unsigned char, kTokenBytes> bytes{};
    size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may fill fewer bytes than asked, so the loop asks again for the rest; an error
        // or zero bytes gives up with no token.
        ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got <= 0)
            return std::nullopt;
        filled += size_t(got);
    }
    std::string text;
    for (unsigned char byte : bytes) {
        char digits[3];
        // The buffer holds two digits plus the terminating NUL, so a byte of 0x0a becomes "0a" and
        // the 32 bytes make 64 characters.
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

std::optional<std::string> deviceToken(const std::filesystem::path& stateFolder) {
    std::filesystem::path file = stateFolder / kTokenFile;
    // Any failure to read, such as a missing file, loose permissions or bad contents, makes a new
    // token that replaces the file.
    if (auto token = readToken(file))
        return token;
    return writeToken(file);
}

bool sameToken(std::string_view a, std::string_view b) {
    // Only the length can end the comparison early; a token's length is fixed and reveals nothing.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // Every byte pair is XORed and ORed in with no early exit, so "ab" against "ac" gives 'b'^'c'
    // = 1 and false only after the whole loop.
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace zento::screen
