// Files named by device paths. A File is an open handle (closed by its
// destructor); the free functions do what the device's file system calls do.
// User files are saved with writeFileReplacing: a temporary file in the same
// folder, flushed, then renamed over the old one, so a crash leaves the old
// or the new file whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Every access but Read refuses a file whose own entry is a link: writes into
// the device never follow one.
enum class FileAccess { Read, ReadWrite, CreateReadWrite, CreateTruncate };

class File {
public:
    static std::optional<File> open(std::u16string_view devicePath, FileAccess);
    File(File&&) noexcept;
    File& operator=(File&&) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Bytes actually read or written; reading past the end reads less.
    size_t readAt(uint64_t offset, std::span<std::byte> into) const;
    size_t writeAt(uint64_t offset, std::span<const std::byte> bytes);
    bool append(std::span<const std::byte> bytes);
    uint64_t size() const;
    bool truncate(uint64_t size);
    bool flush();
    int descriptor() const { return m_fd; }

private:
    explicit File(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// True for a file, or a link to a file: a program placed on the device is a
// link to its build and exists, though File::open refuses what lies outside.
bool fileExists(std::u16string_view devicePath);
bool directoryExists(std::u16string_view devicePath);
// Deletes a file or a link (never what the link points to); not a folder.
bool deleteFile(std::u16string_view devicePath);
// Creates one folder; its parent must exist. False when the name is taken.
bool createDirectory(std::u16string_view devicePath);
// Removes a folder and everything in it without following links: a link is
// removed as a link, its target untouched. The device root is refused.
bool removeDirectoryTree(std::u16string_view devicePath);
// Renames a file, link or folder; false when the new name is already taken.
bool moveFile(std::u16string_view from, std::u16string_view to);

// The entries of a folder, sorted without regard to case; a link is reported
// as a link (isDirectory false), whatever it points to.
struct DirectoryEntry {
    std::u16string name;
    bool isDirectory = false;
    bool isLink = false;
};
std::vector<DirectoryEntry> listDirectory(std::u16string_view devicePath);

// None when the file cannot be read or is larger than kLargestWholeFile.
constexpr uint64_t kLargestWholeFile = uint64_t(1) << 30;
std::optional<std::vector<std::byte>> readWholeFile(std::u16string_view devicePath);
bool writeFileReplacing(std::u16string_view devicePath, std::span<const std::byte> bytes);
// Copies a host file (outside the device) onto the device: its bytes go to a
// temporary file beside the target, which is then renamed over the target's
// entry. A link in the target's place is replaced, never written through.
bool copyHostFileReplacing(const std::filesystem::path& hostSource,
                           std::u16string_view deviceTarget);
// Removes what writeFileReplacing of this file left behind when its process
// died between making the temporary file and renaming it (".NAME.XXXXXX"
// beside the file). Call it before a file is first read; answers how many
// were removed.
int removeAbandonedReplacements(std::u16string_view devicePath);
// Keeps a copy of the file beside it under NAME.damaged, or NAME.damaged.1,
// .2 and so on when that name is taken, so that an earlier copy is never
// overwritten; answers the copy's device path, none when no copy was made.
std::optional<std::u16string> keepDamagedCopy(std::u16string_view devicePath);
// The same for a host path, for the platform's own files in the hidden folder.
bool writeHostFileReplacing(const std::filesystem::path& hostPath,
                            std::span<const std::byte> bytes);

} // namespace platform
