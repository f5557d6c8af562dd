// Staging folder of a title build: made with mkdtemp beside the destination,
// swapped in by renames, removed on every early return.

#include "library/engine/make/StagingFolder.h"

#include <fstream>
#include <stdlib.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// A failed query counts as false: anything that is not a directory is never replaced, and a
// non-empty directory is replaced only when it holds "<baseName>.act" as a regular file.
bool isReplaceable(const fs::path& destination, const std::string& baseName) {
    std::error_code error;
    if (!fs::is_directory(destination, error))
        return false;
    if (fs::is_empty(destination, error))
        return true;
    return fs::is_regular_file(destination / (baseName + ".act"), error);
}

} // namespace

std::optional<StagingFolder> StagingFolder::create(const fs::path& destination,
                                                   std::string& problem) {
    // A trailing slash leaves an empty file name after normalizing, so the last real folder is
    // taken instead.
    fs::path absolute = fs::absolute(destination).lexically_normal();
    if (absolute.filename().empty())
        absolute = absolute.parent_path();
    std::error_code error;
    // Errors here are ignored; if the parent is still missing, mkdtemp fails and reports it.
    fs::create_directories(absolute.parent_path(), error);
    // For destination /x/Title the pattern is /x/.Title.making-XXXXXX, which keeps the staging
    // folder in the same parent so the later renames stay within one file system.
    std::string pattern =
        (absolute.parent_path() / ("." + absolute.filename().string() + ".making-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern then holds the path of the folder it made.
    if (!mkdtemp(pattern.data())) {
        problem = "cannot make a folder beside " + absolute.string();
        return std::nullopt;
    }
    // mkdtemp makes the folder private; a title folder is readable by all.
    fs::permissions(pattern,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    error);
    return StagingFolder(fs::path(pattern), absolute);
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : m_path(std::move(other.m_path)), m_destination(std::move(other.m_destination)) {
    // An empty path tells the destructor of the moved-from object to remove nothing.
    other.m_path.clear();
}

StagingFolder::~StagingFolder() {
    if (m_path.empty())
        return;
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

bool StagingFolder::writeFile(const std::string& fileName, std::span<const uint8_t> bytes,
                              std::string& problem) {
    std::ofstream out(m_path / fileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing first means that a failure to write buffered bytes shows in the stream state
    // checked next.
    out.flush();
    if (!out) {
        problem = "cannot write " + (m_path / fileName).string();
        return false;
    }
    return true;
}

// The old title is moved aside, the staged folder is renamed onto the destination, and only then
// is the old title removed; if the rename fails, the old title is put back.
bool StagingFolder::commit(const std::string& baseName, std::string& problem) {
    std::error_code error;
    fs::path previous;
    if (fs::exists(m_destination, error)) {
        if (!isReplaceable(m_destination, baseName)) {
            problem = m_destination.string() + " exists and does not hold the title " + baseName +
                      "; it is left as it is";
            return false;
        }
        // The old title goes beside the staging folder, e.g. /x/.Title.making-ab12cd.old.
        previous = m_path;
        previous += ".old";
        fs::rename(m_destination, previous, error);
        if (error) {
            problem =
                "cannot move the old " + m_destination.string() + " aside: " + error.message();
            return false;
        }
    }
    fs::rename(m_path, m_destination, error);
    if (error) {
        problem =
            "cannot rename the new title to " + m_destination.string() + ": " + error.message();
        if (!previous.empty())
            fs::rename(previous, m_destination, error);
        return false;
    }
    // The staged folder is now the destination, so the destructor must not remove it.
    m_path.clear();
    if (!previous.empty())
        fs::remove_all(previous, error);
    return true;
}

} // namespace engine
