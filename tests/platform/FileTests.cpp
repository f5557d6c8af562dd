// Files named by device paths: handles, replacing writes and folder removal
// that never follows a link.

#include "platform/Device.h"
#include "platform/File.h"

#include "support/TempDevice.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;
using testing_support::TempDevice;

namespace {

// Views the characters of text as bytes without copying, so the span is valid only while the
// viewed text lives, as the literals and local strings passed here do.
std::span<const std::byte> bytesOf(std::string_view text) {
    return std::as_bytes(std::span(text));
}

// Copies the bytes into a string of the same length, so zero bytes from holes are kept.
std::string textOf(const std::vector<std::byte>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// directory_iterator yields entries in no set order, so the names are sorted before lists are
// compared.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(File, ReadsWritesAppendsAndTruncates) {
    TempDevice device;
    // Device paths start at the device root with a backslash; CreateTruncate makes the file or
    // empties it.
    auto file = File::open(u"\\notes.bin", FileAccess::CreateTruncate);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->writeAt(0, bytesOf("hello")), 5u);
    EXPECT_TRUE(file->append(bytesOf(" world")));
    // The file is 11 bytes long before this write, so bytes 11 to 19 stay unwritten and the size
    // becomes 21.
    EXPECT_EQ(file->writeAt(20, bytesOf("!")), 1u); // a hole reads as zero bytes
    EXPECT_EQ(file->size(), 21u);

    std::vector<std::byte> buffer(8);
    // From offset 6 the 8 bytes are "world" followed by three bytes of the hole, so only the first
    // 5 characters are compared.
    EXPECT_EQ(file->readAt(6, buffer), 8u);
    EXPECT_EQ(textOf(buffer).substr(0, 5), "world");
    // Offset 18 of 21 leaves 3 bytes: a short count is returned, not a failure.
    EXPECT_EQ(file->readAt(18, buffer), 3u); // past the end reads less
    EXPECT_EQ(file->readAt(1000, buffer), 0u);
    EXPECT_TRUE(file->truncate(5));
    EXPECT_TRUE(file->flush());
    // Resetting the optional closes the handle before the host copy is read.
    file.reset();

    EXPECT_EQ(device.readFile("notes.bin"), "hello");
    EXPECT_FALSE(File::open(u"\\missing.bin", FileAccess::Read));
    EXPECT_FALSE(File::open(u"\\", FileAccess::Read)); // a folder is no file
    // An upper-case name opens the file that was created in lower case; the result is dereferenced
    // unchecked, so this open must succeed.
    File moved = std::move(*File::open(u"\\NOTES.BIN", FileAccess::ReadWrite));
    EXPECT_EQ(moved.size(), 5u);
}

TEST(File, FolderOperationsAndListing) {
    TempDevice device;
    EXPECT_TRUE(createDirectory(u"\\Temp"));
    // \temp differs from \Temp only in letter case, and the test expects the name to count as
    // taken.
    EXPECT_FALSE(createDirectory(u"\\temp")); // the name is taken
    EXPECT_FALSE(createDirectory(u"\\a\\b")); // its parent is missing
    EXPECT_TRUE(directoryExists(u"\\TEMP"));
    device.writeFile("Temp/b.txt", "b");
    device.writeFile("Temp/A.txt", "a");
    // The link points outside the device; the listing must still show it, flagged as a link and
    // not as a folder.
    fs::create_symlink("/etc", device.host("Temp/etc"));

    auto entries = listDirectory(u"\\temp");
    // Entries are expected in name order: A.txt, b.txt, etc.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, u"A.txt");
    EXPECT_EQ(entries[1].name, u"b.txt");
    EXPECT_EQ(entries[2].name, u"etc");
    EXPECT_TRUE(entries[2].isLink);
    EXPECT_FALSE(entries[2].isDirectory);
    // The .zento entry that appears in the host root in a later test must not appear in the device
    // root's listing.
    for (const auto& entry : listDirectory(u"\\"))
        EXPECT_NE(entry.name, u".zento");

    EXPECT_TRUE(fileExists(u"\\temp\\a.TXT"));
    EXPECT_FALSE(fileExists(u"\\temp"));
    EXPECT_TRUE(moveFile(u"\\temp\\a.txt", u"\\temp\\c.txt"));
    // An existing target is never replaced; the read below confirms b.txt kept its text.
    EXPECT_FALSE(moveFile(u"\\temp\\c.txt", u"\\temp\\b.txt")); // never overwrites
    EXPECT_EQ(device.readFile("Temp/b.txt"), "b");
    EXPECT_FALSE(deleteFile(u"\\temp"));
    // Deleting the link removes only the link, which the check on /etc/passwd confirms.
    EXPECT_TRUE(deleteFile(u"\\temp\\etc")); // the link, not /etc
    EXPECT_TRUE(fs::exists("/etc/passwd"));
    EXPECT_TRUE(deleteFile(u"\\temp\\c.txt"));
    EXPECT_FALSE(fileExists(u"\\temp\\c.txt"));
}

TEST(File, LinksToOutsideCountAsPlacedFilesButAreNeverOpened) {
    TempDevice device;
    fs::create_directories(device.host("Program Files"));
    // A link leading out of the device counts as an existing file, yet both File::open and
    // readWholeFile refuse it.
    fs::create_symlink("/bin/sh", device.host("Program Files/Shell.exe"));
    EXPECT_TRUE(fileExists(u"\\program files\\shell.exe"));
    EXPECT_FALSE(File::open(u"\\program files\\shell.exe", FileAccess::Read));
    EXPECT_FALSE(readWholeFile(u"\\program files\\shell.exe"));
}

// A link in a written file's place is never written through: opening it for
// writing is refused, and a replacing write replaces the link itself.
TEST(File, WritesNeverFollowALinkInTheFilesPlace) {
    TempDevice device;
    device.writeFile("T/target.txt", "kept");
    fs::create_symlink(device.host("T/target.txt"), device.host("T/link.txt"));
    // Every writing mode is refused on the link, while the read-only open below succeeds.
    for (FileAccess access :
         {FileAccess::ReadWrite, FileAccess::CreateReadWrite, FileAccess::CreateTruncate})
        EXPECT_FALSE(File::open(u"\\T\\link.txt", access));
    ASSERT_TRUE(File::open(u"\\T\\link.txt", FileAccess::Read));
    // The replacing write puts a regular file in the link's place; target.txt keeps its text.
    ASSERT_TRUE(writeFileReplacing(u"\\T\\link.txt", bytesOf("new")));
    EXPECT_FALSE(fs::is_symlink(device.host("T/link.txt")));
    EXPECT_EQ(device.readFile("T/link.txt"), "new");
    EXPECT_EQ(device.readFile("T/target.txt"), "kept");
}

TEST(File, WriteFileReplacingLeavesTheOldOrTheNewFileWhole) {
    TempDevice device;
    const std::string oldText(3000, 'o');
    const std::string newText(5000, 'n');
    device.writeFile("Bookmarks.bmk", oldText);

    // A write that fails half way (the file size limit stops it) leaves the
    // old file as it was and no temporary file behind.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child, so the exit code carries the result.
        signal(SIGXFSZ, SIG_IGN);
        // The 4000-byte limit lies between the 3000-byte old text and the 5000-byte new one, so
        // the new text cannot be written in full.
        rlimit limit{4000, 4000};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The child exits 0 when the write reports failure, so exit code 1 means a cut-short write
        // was reported as done.
        _exit(writeFileReplacing(u"\\bookmarks.BMK", bytesOf(newText)) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a failed replacement was reported as done";
    EXPECT_EQ(device.readFile("Bookmarks.bmk"), oldText);
    // Only .zento and the file remain, so nothing left over from the failed write stays behind.
    EXPECT_EQ(namesIn(device.root()), (std::vector<std::string>{".zento", "Bookmarks.bmk"}));

    ASSERT_TRUE(writeFileReplacing(u"\\bookmarks.BMK", bytesOf(newText)));
    EXPECT_EQ(device.readFile("Bookmarks.bmk"), newText);
    EXPECT_EQ(namesIn(device.root()), (std::vector<std::string>{".zento", "Bookmarks.bmk"}));
    auto read = readWholeFile(u"\\Bookmarks.bmk");
    ASSERT_TRUE(read);
    EXPECT_EQ(textOf(*read), newText);

    // A missing parent folder fails, and so does a path that climbs above the device root with
    // "..".
    EXPECT_FALSE(writeFileReplacing(u"\\missing folder\\x.bmk", bytesOf("x")));
    EXPECT_FALSE(writeFileReplacing(u"\\..\\escape.bmk", bytesOf("x")));
}

TEST(File, RemoveDirectoryTreeNeverFollowsLinks) {
    TempDevice device;
    // outside is a sibling of the device root on the host: for a root named dev it is dev-outside
    // next to it. It is removed at the end.
    fs::path outside =
        device.root().parent_path() / (device.root().filename().string() + "-outside");
    fs::create_directories(outside / "kept");
    std::ofstream(outside / "kept" / "precious.txt") << "keep me";
    device.writeFile("Title/0/page.htm", "page");
    device.writeFile("Title/picts/a.gif", "gif");
    fs::create_directory_symlink(outside / "kept", device.host("Title/0/folderlink"));
    fs::create_symlink(outside / "kept" / "precious.txt", device.host("Title/picts/filelink"));

    // The tree holds links to a folder and to a file outside it; the removal deletes the links
    // without entering them.
    EXPECT_TRUE(removeDirectoryTree(u"\\title"));
    EXPECT_FALSE(fs::exists(device.host("Title")));
    EXPECT_TRUE(fs::exists(outside / "kept" / "precious.txt"));

    // A link named itself is removed as a link.
    fs::create_directory_symlink(outside / "kept", device.host("Linked"));
    EXPECT_TRUE(removeDirectoryTree(u"\\linked"));
    EXPECT_FALSE(fs::is_symlink(device.host("Linked")));
    EXPECT_TRUE(fs::exists(outside / "kept" / "precious.txt"));

    // The device root itself is refused, and so is a folder that does not exist.
    EXPECT_FALSE(removeDirectoryTree(u"\\"));
    EXPECT_FALSE(removeDirectoryTree(u"\\missing"));
    // The device's state folder survives all the removals above.
    EXPECT_TRUE(fs::is_directory(Device::current().stateFolder()));
    fs::remove_all(outside);
}
