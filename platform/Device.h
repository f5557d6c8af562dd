// The device: a host directory that holds the handheld's file system, and in
// its hidden folder ".zento" the registry, the window station and the
// device's settings (screen size, density, installed code pages).
//
// Device paths are written with backslashes from the device root
// ("\Program Files\Quorvel\Tavrex\Tavrex.exe"); "/" separates as well.
// Looking one up ignores case as the handheld does; components that do not
// exist yet keep the case given. No device path, however it is built ("..",
// links, absolute host paths), maps to a host path outside the device root.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScreenSettings {
    int width = 240;
    int height = 320;
    int dpiX = 96;
    int dpiY = 96;
};

class Device {
public:
    // The device root: explicitRoot when given, else $ZENTO_DEVICE, else
    // $XDG_DATA_HOME/zento/device (~/.local/share when XDG_DATA_HOME is unset).
    // The root and its hidden folder are created when missing.
    static std::optional<Device> locate(const std::filesystem::path& explicitRoot = {});
    // A device rooted at an existing folder, for reading the files in it
    // (a title lying outside any device). Its hidden folder is not made, so
    // nothing is written beside those files: without it the registry and
    // the window station of this device are simply not there.
    static std::optional<Device> viewOf(const std::filesystem::path& folder);

    // The device of this process, located on first use. setCurrent also sets
    // ZENTO_DEVICE, so that programs started from here use the same device.
    static Device& current();
    static void setCurrent(const Device&);

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path stateFolder() const { return m_root / ".zento"; }

    // Host path for a device path, following existing components without
    // regard to case. None when the path would leave the device root, names
    // the hidden folder, holds a NUL, or passes through a link that points
    // outside the root or nowhere. "\" is the root itself.
    std::optional<std::filesystem::path> hostPath(std::u16string_view devicePath) const;
    // Host path of the directory entry a device path names, the entry itself
    // when it is a link: its folders are confined as in hostPath, its last
    // component is not followed. Programs are placed on the device as links
    // to their builds; this is how they are found, started, moved and removed.
    std::optional<std::filesystem::path> entryPath(std::u16string_view devicePath) const;
    // Device path ("\...") for a host path inside the device, or none.
    std::optional<std::u16string> devicePath(const std::filesystem::path& hostPath) const;

    // Settings kept in ".zento/settings.json"; a missing or damaged file, or
    // a field out of range, reads as the default. Setters refuse sizes and
    // densities below 1 and code pages outside 1..65535.
    ScreenSettings screen() const;
    bool setScreen(const ScreenSettings&);
    std::vector<int> installedCodePages() const;
    bool setInstalledCodePages(const std::vector<int>&);

private:
    explicit Device(std::filesystem::path root) : m_root(std::move(root)) {}
    enum class LastLink { Followed, Kept };
    std::optional<std::filesystem::path> resolve(std::u16string_view devicePath, LastLink) const;
    bool isInside(const std::filesystem::path& canonicalPath) const;
    std::filesystem::path m_root;
};

} // namespace platform
