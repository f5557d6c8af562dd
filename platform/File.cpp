// Files and folders named by device paths, over POSIX descriptors. Every path
// goes through the device's confinement first; entries are deleted, moved and
// removed without following a link in the last component.

#include "platform/File.h"

#include "platform/Device.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The largest offset pread and pwrite can take. readAt and writeAt stop before it, so the cast to
// off_t cannot overflow.
constexpr uint64_t kLargestOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());

// A descriptor closed when it goes out of scope.
class UniqueDescriptor {
public:
    explicit UniqueDescriptor(int fd) : m_fd(fd) {}
    UniqueDescriptor(const UniqueDescriptor&) = delete;
    UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;
    ~UniqueDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Gives up the descriptor without closing it, for callers that must check the result of close
    // themselves.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

struct DirectoryCloser {
    void operator()(DIR* listing) const { closedir(listing); }
};
using UniqueDirectory = std::unique_ptr<DIR, DirectoryCloser>;

// A file opened for writing is never reached through a link in its own
// place: what a link points to is not written.
int openFlags(FileAccess access) {
    // Only Read may follow a link. Every mode that can write adds O_NOFOLLOW, so open fails when
    // the last component is a link.
    switch (access) {
    case FileAccess::Read:
        return O_RDONLY;
    case FileAccess::ReadWrite:
        return O_RDWR | O_NOFOLLOW;
    case FileAccess::CreateReadWrite:
        return O_RDWR | O_CREAT | O_NOFOLLOW;
    case FileAccess::CreateTruncate:
        return O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW;
    }
    return O_RDONLY;
}

// Uses lstat, so it describes the entry itself and reports a link as a link.
std::optional<struct stat> entryStatus(const fs::path& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status;
}

// Uses stat, so it follows links to their target. A dangling link gives nullopt.
std::optional<struct stat> targetStatus(const fs::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status;
}

// Compared as paths, so only the exact root path matches.
bool isDeviceRoot(const fs::path& path) {
    return path == Device::current().root();
}

// Loops over short writes and retries on EINTR. A write of zero bytes counts as failure, so the
// loop cannot spin.
bool writeAll(int fd, std::span<const std::byte> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Syncs the folder itself, so new names and renames in it reach the disk.
bool flushFolder(const fs::path& folder) {
    UniqueDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && fsync(fd.get()) == 0;
}

// Skips "." and "..", so recursive callers never walk into them.
std::vector<std::string> entryNames(DIR* listing) {
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return names;
}

// Removes name in the folder open as folderFd: a folder with everything in
// it, anything else (a link included) as the entry itself.
bool removeEntryAt(int folderFd, const char* name) {
    // A name that is already gone counts as removed.
    struct stat status {};
    if (fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return unlinkat(folderFd, name, 0) == 0;
    // Opened with O_NOFOLLOW, so a folder swapped for a link between fstatat and here is not
    // entered.
    int fd = openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    UniqueDirectory listing(fdopendir(fd));
    // fdopendir does not take ownership when it fails, so the descriptor is closed by hand.
    if (!listing) {
        ::close(fd);
        return false;
    }
    bool removedAll = true;
    for (const std::string& child : entryNames(listing.get()))
        removedAll = removeEntryAt(dirfd(listing.get()), child.c_str()) && removedAll;
    // The listing is closed before the folder itself is removed.
    listing.reset();
    return removedAll && unlinkat(folderFd, name, AT_REMOVEDIR) == 0;
}

} // namespace

// Opened without blocking, so that a named pipe placed on the device cannot
// hang the caller; anything but a regular file is refused.
std::optional<File> File::open(std::u16string_view devicePath, FileAccess access) {
    auto host = Device::current().hostPath(devicePath);
    if (!host)
        return std::nullopt;
    // The 0666 mode applies only when the file is created, and the process umask narrows it
    // further.
    int fd = ::open(host->c_str(), openFlags(access) | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return std::nullopt;
    // Wrapped before the type check, so a rejected descriptor is closed by File's destructor.
    File file(fd);
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return file;
}

File::File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

File::~File() {
    if (m_fd >= 0)
        ::close(m_fd);
}

size_t File::readAt(uint64_t offset, std::span<std::byte> into) const {
    size_t done = 0;
    // Stops at end of file (pread answers 0) or on an error, and answers how many bytes arrived. A
    // short count is not an error by itself.
    while (done < into.size() && offset + done < kLargestOffset) {
        ssize_t got =
            pread(m_fd, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

size_t File::writeAt(uint64_t offset, std::span<const std::byte> bytes) {
    size_t done = 0;
    // Stops on an error or a zero-byte write and answers how many bytes went out, so callers
    // compare the count with the size they asked for.
    while (done < bytes.size() && offset + done < kLargestOffset) {
        ssize_t wrote = pwrite(m_fd, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            break;
        done += static_cast<size_t>(wrote);
    }
    return done;
}

// Writes at the size known at this moment. Answers true only when every byte was written.
bool File::append(std::span<const std::byte> bytes) {
    return writeAt(size(), bytes) == bytes.size();
}

// Also answers 0 when fstat fails, so 0 does not prove the file is empty.
uint64_t File::size() const {
    struct stat status {};
    if (fstat(m_fd, &status) != 0)
        return 0;
    return static_cast<uint64_t>(status.st_size);
}

// Sizes beyond the range of off_t are refused rather than wrapped.
bool File::truncate(uint64_t size) {
    return size <= kLargestOffset && ftruncate(m_fd, static_cast<off_t>(size)) == 0;
}

bool File::flush() {
    return fsync(m_fd) == 0;
}

// Uses entryPath with stat, so a link to a regular file counts as a file, while a dangling link or
// a folder does not.
bool fileExists(std::u16string_view devicePath) {
    auto entry = Device::current().entryPath(devicePath);
    auto status = entry ? targetStatus(*entry) : std::nullopt;
    return status && S_ISREG(status->st_mode);
}

bool directoryExists(std::u16string_view devicePath) {
    auto host = Device::current().hostPath(devicePath);
    auto status = host ? targetStatus(*host) : std::nullopt;
    return status && S_ISDIR(status->st_mode);
}

// Uses lstat, so a link is removed itself and its target is left untouched. Folders are refused.
bool deleteFile(std::u16string_view devicePath) {
    auto entry = Device::current().entryPath(devicePath);
    auto status = entry ? entryStatus(*entry) : std::nullopt;
    return status && !S_ISDIR(status->st_mode) && unlink(entry->c_str()) == 0;
}

bool createDirectory(std::u16string_view devicePath) {
    auto host = Device::current().hostPath(devicePath);
    // Fails when the folder already exists or its parent is missing. No parent folders are
    // created.
    return host && mkdir(host->c_str(), 0777) == 0;
}

// A link named here is removed as a link; the device root never is.
bool removeDirectoryTree(std::u16string_view devicePath) {
    // The entry is removed through its parent folder's descriptor, by its final name only.
    auto entry = Device::current().entryPath(devicePath);
    if (!entry || isDeviceRoot(*entry))
        return false;
    auto status = entryStatus(*entry);
    // Any other kind of entry, a regular file included, is refused.
    if (!status || !(S_ISDIR(status->st_mode) || S_ISLNK(status->st_mode)))
        return false;
    UniqueDescriptor folder(
        ::open(entry->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.get() >= 0 && removeEntryAt(folder.get(), entry->filename().c_str());
}

bool moveFile(std::u16string_view from, std::u16string_view to) {
    auto source = Device::current().entryPath(from);
    auto target = Device::current().entryPath(to);
    if (!source || !target || isDeviceRoot(*source) || isDeviceRoot(*target))
        return false;
    // RENAME_NOREPLACE fails with EEXIST when the target is taken, leaving the target intact.
    if (renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // File systems without the no-replace rename: check, then rename.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return !entryStatus(*target) && rename(source->c_str(), target->c_str()) == 0;
}

std::vector<DirectoryEntry> listDirectory(std::u16string_view devicePath) {
    std::vector<DirectoryEntry> entries;
    auto host = Device::current().hostPath(devicePath);
    if (!host)
        return entries;
    UniqueDirectory listing(opendir(host->c_str()));
    if (!listing)
        return entries;
    // The .zento entry is hidden only at the device root, matched regardless of case.
    bool atRoot = isDeviceRoot(*host);
    for (const std::string& name : entryNames(listing.get())) {
        if (atRoot && equalsIgnoringCase(fromUtf8(name), u".zento"))
            continue;
        struct stat status {};
        // Entries that vanish between the listing and fstatat are left out.
        if (fstatat(dirfd(listing.get()), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        entries.push_back({fromUtf8(name), S_ISDIR(status.st_mode), S_ISLNK(status.st_mode)});
    }
    // Sorted case-insensitively, so the order does not depend on readdir's order.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return compareIgnoringCase(a.name, b.name) < 0; });
    return entries;
}

std::optional<std::vector<std::byte>> readWholeFile(std::u16string_view devicePath) {
    auto file = File::open(devicePath, FileAccess::Read);
    if (!file)
        return std::nullopt;
    uint64_t size = file->size();
    // Files larger than kLargestWholeFile are refused instead of read.
    if (size > kLargestWholeFile)
        return std::nullopt;
    std::vector<std::byte> bytes(static_cast<size_t>(size));
    // Trimmed to what was actually read, so a file that shrank in the meantime gives fewer bytes.
    bytes.resize(file->readAt(0, bytes));
    return bytes;
}

bool writeFileReplacing(std::u16string_view devicePath, std::span<const std::byte> bytes) {
    auto host = Device::current().hostPath(devicePath);
    return host && writeHostFileReplacing(*host, bytes);
}

namespace {

// The name writeHostFileReplacing gives its temporary file beside hostPath,
// with the six characters mkostemp fills in.
std::string temporaryPattern(const fs::path& hostPath) {
    // For example, /d/notes.txt gives /d/.notes.txt.XXXXXX. Keeping it in the same folder keeps
    // the later rename on one file system.
    return (hostPath.parent_path() / ("." + hostPath.filename().string() + ".XXXXXX")).string();
}

// Accepts exactly what temporaryPattern and mkostemp produce. For notes.txt (9 characters) that is
// a 17-character name such as .notes.txt.a1B2c3, whose last six characters are letters or digits.
bool isTemporaryOf(std::string_view name, std::string_view fileName) {
    constexpr size_t kUniquePart = 6;
    if (name.size() != fileName.size() + 2 + kUniquePart || name[0] != '.' ||
        name.substr(1, fileName.size()) != fileName || name[1 + fileName.size()] != '.')
        return false;
    std::string_view unique = name.substr(name.size() - kUniquePart);
    return std::all_of(unique.begin(), unique.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The bytes in a new temporary file beside hostPath (".NAME.XXXXXX"),
// flushed to the disk, with the given permissions; answers its path.
std::optional<fs::path> writeTemporaryBeside(const fs::path& hostPath,
                                             std::span<const std::byte> bytes, mode_t mode) {
    std::string temporary = temporaryPattern(hostPath);
    // mkostemp fills in the six X's within the string and creates the file exclusively, so an
    // existing file is never reused.
    UniqueDescriptor fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    // Permissions are set before any byte is written. The result of close is checked too, since a
    // failure there can mean lost data.
    bool written = fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), bytes) &&
                   fsync(fd.get()) == 0 && ::close(fd.release()) == 0;
    if (!written) {
        unlink(temporary.c_str());
        return std::nullopt;
    }
    return fs::path(temporary);
}

// Renames from to to unless to is taken; false when it is.
bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
    // When the target is taken, errno is left as EEXIST for the caller; keepDamagedCopy relies on
    // this.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // File systems without the no-replace rename: a hard link fails on a
    // taken name as well.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // link fails with EEXIST on a taken name. After it succeeds, both names exist until the old
    // one is unlinked.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

} // namespace

// The new bytes go to a temporary file beside the old one, are flushed to the
// disk, and the temporary file is renamed over the old one; the folder is
// flushed last so that the rename itself survives a crash. A replaced file
// keeps its permissions. A link in the file's place is replaced by the file:
// what it points to is never written.
bool writeHostFileReplacing(const fs::path& hostPath, std::span<const std::byte> bytes) {
    if (!hostPath.has_filename())
        return false;
    auto old = entryStatus(hostPath);
    // Permission bits, including the setuid, setgid and sticky bits, come only from an old regular
    // file. A link, a folder or a missing file gives 0644.
    mode_t mode = old && S_ISREG(old->st_mode) ? (old->st_mode & 07777) : 0644;
    auto temporary = writeTemporaryBeside(hostPath, bytes, mode);
    if (!temporary)
        return false;
    // If the rename fails, the temporary is removed and the old file is left as it was.
    if (rename(temporary->c_str(), hostPath.c_str()) != 0) {
        unlink(temporary->c_str());
        return false;
    }
    // A failed folder flush is not reported, because the new content is already in place.
    flushFolder(hostPath.parent_path());
    return true;
}

bool copyHostFileReplacing(const fs::path& hostSource, std::u16string_view deviceTarget) {
    auto target = Device::current().entryPath(deviceTarget);
    // Uses entryPath, so a link at the target is replaced rather than followed. The device root is
    // never a target.
    if (!target || !target->has_filename() || isDeviceRoot(*target))
        return false;
    UniqueDescriptor source(::open(hostSource.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    // O_NONBLOCK keeps a named pipe from hanging the open. Anything but a regular file is refused.
    if (source.get() < 0 || fstat(source.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    std::string temporary = temporaryPattern(*target);
    UniqueDescriptor fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    // Only the source's 0777 permission bits are copied, not the setuid, setgid or sticky bits.
    bool copied = fchmod(fd.get(), status.st_mode & 0777) == 0;
    // Copies in 64 KiB chunks. A read of 0 bytes is the end; a read error fails the whole copy and
    // removes the temporary.
    std::vector<std::byte> chunk(1 << 16);
    while (copied) {
        ssize_t got = ::read(source.get(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        copied = writeAll(fd.get(), std::span(chunk.data(), size_t(got)));
    }
    copied = copied && fsync(fd.get()) == 0 && ::close(fd.release()) == 0 &&
             rename(temporary.c_str(), target->c_str()) == 0;
    if (!copied) {
        unlink(temporary.c_str());
        return false;
    }
    flushFolder(target->parent_path());
    return true;
}

// Deletes leftover temporaries of writeHostFileReplacing for this path and answers how many went.
// Only regular files whose names match the exact pattern are removed.
int removeAbandonedReplacements(std::u16string_view devicePath) {
    auto host = Device::current().hostPath(devicePath);
    if (!host || !host->has_filename())
        return 0;
    UniqueDirectory listing(opendir(host->parent_path().c_str()));
    if (!listing)
        return 0;
    int removed = 0;
    for (const std::string& name : entryNames(listing.get())) {
        struct stat status {};
        if (isTemporaryOf(name, host->filename().string()) &&
            fstatat(dirfd(listing.get()), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && unlinkat(dirfd(listing.get()), name.c_str(), 0) == 0)
            ++removed;
    }
    return removed;
}

std::optional<std::u16string> keepDamagedCopy(std::u16string_view devicePath) {
    constexpr int kMostCopies = 100;
    const Device& device = Device::current();
    auto host = device.hostPath(devicePath);
    // Reads through File::open, so the damaged file must still be a readable regular file within
    // kLargestWholeFile.
    auto bytes = host ? readWholeFile(devicePath) : std::nullopt;
    if (!bytes)
        return std::nullopt;
    auto temporary = writeTemporaryBeside(*host, *bytes, 0644);
    if (!temporary)
        return std::nullopt;
    // Tries NAME.damaged, then NAME.damaged.1, and so on up to NAME.damaged.99, never overwriting
    // an earlier copy. Any failure other than a taken name ends the search.
    for (int copy = 0; copy < kMostCopies; ++copy) {
        fs::path name = host->string() + ".damaged";
        if (copy > 0)
            name += "." + std::to_string(copy);
        if (renameWithoutReplacing(*temporary, name)) {
            flushFolder(host->parent_path());
            return device.devicePath(name);
        }
        if (errno != EEXIST)
            break;
    }
    // Reached when every name was taken or a rename failed otherwise. The temporary copy is
    // removed and nothing is answered.
    unlink(temporary->c_str());
    return std::nullopt;
}

} // namespace platform
