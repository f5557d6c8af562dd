/*
 * Reads and writes a product's values under Software\K2\<product>, plus a few shared keys. Reads
 * open the key and fall back to empty strings or absent numbers; writes create the key first.
 * Strings read are cut to 259 characters. Paths are kept in device form with backslashes, and
 * engineFormOfDevicePath and registerTitle convert to and from the engine's slash form.
 */
#include "library/app/ProductRecord.h"

#include "library/app/ScreenUnits.h"
#include "platform/File.h"
#include "platform/Process.h"
#include "platform/Registry.h"

#include <algorithm>

namespace app {

namespace {

// Registry strings are read into 520-byte buffers: 259 characters at most.
constexpr size_t kRegistryStringLimit = 259;
constexpr uint32_t kMinimumCategoryWidth = 25;

// An absent value becomes an empty string, and a longer one is cut, so 300 characters come back as
// 259.
std::u16string limited(std::optional<std::u16string> value)
{
    if (!value)
        return {};
    if (value->size() > kRegistryStringLimit)
        value->resize(kRegistryStringLimit);
    return *value;
}

std::u16string withTrailingBackslash(std::u16string path)
{
    if (!path.empty() && path.back() != u'\\')
        path += u'\\';
    return path;
}

// Keeps everything up to and including the last slash or backslash: \Apps\Reader.exe gives \Apps\,
// and a bare name gives an empty string.
std::u16string folderOf(std::u16string_view path)
{
    size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, slash + 1));
}

} // namespace

std::u16string productKeyPath(std::u16string_view product)
{
    return u"Software\\K2\\" + std::u16string(product);
}

ProductRecord ProductRecord::load(std::u16string_view product)
{
    ProductRecord record;
    auto key = platform::RegistryKey::open(productKeyPath(product));
    // A record that cannot be opened comes back with every string empty and initCache absent.
    if (!key)
        return record;
    auto read = [&](std::u16string_view name) { return limited(key->queryString(name)); };
    record.installPath = withTrailingBackslash(read(u"InstallPath"));
    record.homePath = read(u"HomePath");
    record.reader = read(u"Reader");
    record.group = read(u"Group");
    record.displayName = read(u"DisplayName");
    // ID and Type keep at most their first four characters.
    record.id = read(u"ID").substr(0, 4);
    record.type = read(u"Type").substr(0, 4);
    record.initCache = key->queryDword(u"InitCache");
    return record;
}

std::u16string readProductString(std::u16string_view product, std::u16string_view name)
{
    auto key = platform::RegistryKey::open(productKeyPath(product));
    return key ? limited(key->queryString(name)) : std::u16string();
}

bool writeProductString(std::u16string_view product, std::u16string_view name,
                        std::u16string_view value)
{
    // Uses create rather than open, so writing a value for a product with no record makes the key.
    auto key = platform::RegistryKey::create(productKeyPath(product));
    return key && key->setString(name, value);
}

bool writeProductDword(std::u16string_view product, std::u16string_view name, uint32_t value)
{
    auto key = platform::RegistryKey::create(productKeyPath(product));
    return key && key->setDword(name, value);
}

void deleteProductValue(std::u16string_view product, std::u16string_view name)
{
    if (auto key = platform::RegistryKey::open(productKeyPath(product)))
        key->deleteValue(name);
}

void ensureProductKeys(std::u16string_view product)
{
    std::u16string base = productKeyPath(product);
    // The empty suffix creates the product's own key before its three subkeys.
    for (std::u16string_view sub : {u"", u"\\Preferences", u"\\Find", u"\\FindState"})
        platform::RegistryKey::create(base + std::u16string(sub));
}

bool isProductInstalled(std::u16string_view product)
{
    std::u16string reader = readProductString(product, u"Reader");
    std::u16string fileName = readProductString(product, u"File Name");
    return !reader.empty() && !fileName.empty() && platform::fileExists(reader) &&
           platform::fileExists(fileName);
}

std::u16string locateTitle(std::u16string_view product)
{
    std::u16string program = platform::moduleFileName();
    std::u16string fileName = readProductString(product, u"File Name");
    // It falls back only when the program's folder is a rooted path starting with a backslash and
    // holds <product>.act. Otherwise the stored File Name, which may be empty or name a missing
    // file, is returned as it is.
    if (fileName.empty() || !platform::fileExists(fileName)) {
        std::u16string folder = folderOf(program);
        std::u16string beside = folder + std::u16string(product) + u".act";
        if (!folder.empty() && folder.front() == u'\\' && platform::fileExists(beside)) {
            writeProductString(product, u"InstallPath", folder);
            writeProductString(product, u"File Name", beside);
            fileName = beside;
        }
    }
    writeProductString(product, u"Reader", program);
    return fileName;
}

void registerTitle(std::u16string_view product, std::u16string_view directory)
{
    std::u16string folder(directory);
    // The engine hands over a slash path, which is turned back to backslashes before it is stored.
    std::replace(folder.begin(), folder.end(), u'/', u'\\');
    folder = withTrailingBackslash(folder);
    writeProductString(product, u"InstallPath", folder);
    writeProductString(product, u"File Name", folder + std::u16string(product) + u".act");
    writeProductString(product, u"Reader", platform::moduleFileName());
    if (auto path = platform::RegistryKey::create(productKeyPath(product) + u"\\Path"))
        path->setString(u"Directory", folder);
    if (auto actor = platform::RegistryKey::create(productKeyPath(product) + u"\\Actor"))
        actor->setString(u"Name", product);
}

int categoryWindowWidth(std::u16string_view product, int dpiX)
{
    uint32_t stored = kMinimumCategoryWidth;
    if (auto key = platform::RegistryKey::open(productKeyPath(product) + u"\\Preferences"))
        stored = key->queryDword(u"Cat Window Width").value_or(kMinimumCategoryWidth);
    // The value is read as signed, so a stored value of 2^31 or more turns negative and is raised
    // to 25 like any smaller one: 20 gives 25, and 40 stays 40.
    int units = static_cast<int32_t>(stored);
    return storedWidthToDevice(std::max<int>(units, kMinimumCategoryWidth), dpiX);
}

void setStorageManagerDelays()
{
    if (auto key = platform::RegistryKey::create(u"System\\StorageManager")) {
        key->setDword(u"PNPUnloadDelay", 8192);
        key->setDword(u"PNPWaitIODelay", 8192);
    }
}

void writeLibraryVersion()
{
    // Called from attachLibrary, so once per process.
    if (auto key = platform::RegistryKey::create(u"Software\\Quorvel\\SharedComponents\\Reader"))
        key->setString(u"CurrentVersion", u"1.2.16");
}

std::u16string engineFormOfDevicePath(std::u16string_view devicePath)
{
    std::u16string path(devicePath);
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return path;
}

} // namespace app
