// A folder in which a title is built: a fresh hidden folder beside the
// destination, renamed onto the destination once every file is written and
// removed when the build stops early, so no half-written title is ever left
// where the finished one belongs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace engine {

class StagingFolder {
public:
    // Makes the staging folder beside destination (whose parent is created
    // when missing); none with a message in problem when it cannot.
    static std::optional<StagingFolder> create(const std::filesystem::path& destination,
                                               std::string& problem);
    StagingFolder(StagingFolder&&) noexcept;
    StagingFolder& operator=(StagingFolder&&) = delete;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder();

    const std::filesystem::path& path() const { return m_path; }

    bool writeFile(const std::string& fileName, std::span<const uint8_t> bytes,
                   std::string& problem);

    // Puts the staged files at the destination. An existing destination is
    // replaced only when it holds a title of the same base name (or nothing),
    // so a mistyped output folder is never wiped.
    bool commit(const std::string& baseName, std::string& problem);

private:
    StagingFolder(std::filesystem::path path, std::filesystem::path destination)
        : m_path(std::move(path)), m_destination(std::move(destination)) {}

    std::filesystem::path m_path;
    std::filesystem::path m_destination;
};

} // namespace engine
