/*
 * Deletes leftovers at start in two places: the files of the wireless update folder, and a
 * product's history, bookmarks, cache and unpacked subfolders. Before deleting, each path is
 * checked to be neither the device root nor off the device, and clearProductCache also requires
 * <product>.act there.
 */
#include "library/app/CacheCleanup.h"

#include "library/app/ProductRecord.h"
#include "platform/Device.h"
#include "platform/File.h"
#include "platform/Registry.h"
#include "platform/Text.h"

#include <array>

namespace app {

namespace {

constexpr std::array<std::u16string_view, 4> kKeptFolders = {u"about", u"home", u"picts",
                                                             u"Zentopanel"};

// Compares without regard to case, so HOME is kept just like home.
bool isKeptFolder(std::u16string_view name)
{
    for (auto kept : kKeptFolders)
        if (platform::equalsIgnoringCase(name, kept))
            return true;
    return false;
}

std::u16string asFolder(std::u16string_view path)
{
    std::u16string folder(path);
    if (!folder.empty() && folder.back() != u'\\')
        folder += u'\\';
    return folder;
}

// True for the device root however it is written (\, \.\, \Temp\..),
// and for a folder that is not on the device at all.
bool isDeviceRootOrOutside(std::u16string_view folder)
{
    // A path the device cannot map, or a comparison that fails, counts as the root, so callers
    // refuse rather than delete.
    const platform::Device& device = platform::Device::current();
    auto host = device.hostPath(folder);
    if (!host)
        return true;
    std::error_code error;
    return std::filesystem::equivalent(*host, device.root(), error) || error;
}

} // namespace

void emptyUpdateFolder()
{
    auto key = platform::RegistryKey::open(u"Software\\Quorvel\\Wireless");
    if (!key)
        return;
    std::u16string folder = key->queryString(u"TempFolder").value_or(u"");
    if (folder.empty() || isDeviceRootOrOutside(folder) || !platform::directoryExists(folder))
        return;
    folder = asFolder(folder);
    // Plain files and links, links to folders included, are deleted; real subfolders and their
    // contents stay.
    for (const auto& entry : platform::listDirectory(folder))
        if (!entry.isDirectory || entry.isLink)
            platform::deleteFile(folder + entry.name);
}

bool clearProductCache(std::u16string_view product, std::u16string_view installPath)
{
    std::u16string folder = asFolder(installPath);
    // It refuses before deleting anything. The three files are deleted first, then the subfolders.
    if (isDeviceRootOrOutside(folder) || !platform::fileExists(folder + std::u16string(product) + u".act"))
        return false;
    for (std::u16string_view extension : {u".hty", u".bmk", u".cch"})
        platform::deleteFile(folder + std::u16string(product) + std::u16string(extension));
    // A link is never followed nor taken for a content folder.
    for (const auto& entry : platform::listDirectory(folder))
        if (entry.isDirectory && !entry.isLink && !isKeptFolder(entry.name))
            platform::removeDirectoryTree(folder + entry.name);
    return true;
}

void applyInitCache(std::u16string_view product, const ProductRecord& record)
{
    // An empty install path skips everything. Otherwise InitCache is set to 0 even when
    // clearProductCache refused, so the clean-up is tried only once.
    if (record.installPath.empty() || (record.initCache && *record.initCache == 0))
        return;
    clearProductCache(product, record.installPath);
    writeProductDword(product, u"InitCache", 0);
}

} // namespace app
