// Files named by device paths. A File is an open handle (closed by its
// destructor); the free functions do what the device's file system calls do.
// User files are saved with writeFileReplacing: a temporary file in the same
// folder, flushed, then renamed over the old one, so a crash leaves the old
// or the new file whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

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

bool fileExists(std::u16string_view devicePath);
bool directoryExists(std::u16string_view devicePath);
bool deleteFile(std::u16string_view devicePath);
// Creates one folder; its parent must exist.
bool createDirectory(std::u16string_view devicePath);
// Removes a folder and everything in it without following links.
bool removeDirectoryTree(std::u16string_view devicePath);
bool moveFile(std::u16string_view from, std::u16string_view to);

struct DirectoryEntry {
    std::u16string name;
    bool isDirectory = false;
    bool isLink = false;
};
std::vector<DirectoryEntry> listDirectory(std::u16string_view devicePath);

std::optional<std::vector<std::byte>> readWholeFile(std::u16string_view devicePath);
bool writeFileReplacing(std::u16string_view devicePath, std::span<const std::byte> bytes);

} // namespace platform
