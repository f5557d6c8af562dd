// The device root, the mapping of device paths onto host paths inside it, and
// the device settings kept in its hidden folder.
//
// A device path is split at '\' and '/'; "." is dropped and ".." removes the
// component before it, so ".." can never climb above the root. Each component
// is then looked up in the host folder: the exact name first, else the first
// (in byte order) name equal to it without regard to case; a component that
// does not exist keeps the case given, and so do all after it. Every link met
// on the way is resolved and must land inside the root and outside the hidden
// folder, otherwise the path maps to nothing.

#include "platform/Device.h"

#include "platform/File.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits.h>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr std::string_view kStateFolderName = ".zento";
constexpr std::string_view kSettingsFileName = "settings.json";
constexpr int kLargestScreenValue = 100000;
constexpr int kLargestCodePage = 65535;

bool isStateFolderName(std::string_view name) {
    return equalsIgnoringCase(fromUtf8(name), fromUtf8(kStateFolderName));
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

fs::path defaultRoot() {
    if (const char* device = std::getenv("ZENTO_DEVICE"); device && *device)
        return device;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return fs::path(data) / "zento" / "device";
    return fs::path(homeFolder()) / ".local" / "share" / "zento" / "device";
}

// The components of a device path with "." and ".." applied; none when the
// path holds a NUL or ".." would climb above the root.
std::optional<std::vector<std::string>> splitDevicePath(std::u16string_view devicePath) {
    if (devicePath.find(u'\0') != std::u16string_view::npos)
        return std::nullopt;
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= devicePath.size()) {
        size_t end = devicePath.find_first_of(u"\\/", start);
        if (end == std::u16string_view::npos)
            end = devicePath.size();
        std::string component = toUtf8(devicePath.substr(start, end - start));
        if (component == "..") {
            if (components.empty())
                return std::nullopt;
            components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.push_back(std::move(component));
        }
        start = end + 1;
    }
    return components;
}

// A folder's entry that a component names, and whether it is a link.
struct FoundEntry {
    std::string name;
    bool isLink = false;
};

std::optional<bool> linkStatus(const fs::path& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return S_ISLNK(status.st_mode);
}

// The entry of folder that matches name: name itself when it exists, else
// the smallest name equal to it without regard to case. One lstat in the
// common case of an exact name.
std::optional<FoundEntry> findEntry(const fs::path& folder, const std::string& name) {
    if (auto link = linkStatus(folder / name))
        return FoundEntry{name, *link};
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error)
        return std::nullopt;
    std::u16string wanted = fromUtf8(name);
    std::optional<std::string> found;
    for (; listing != fs::directory_iterator(); listing.increment(error)) {
        std::string candidate = listing->path().filename().string();
        if (equalsIgnoringCase(fromUtf8(candidate), wanted) && (!found || candidate < *found))
            found = candidate;
    }
    if (!found)
        return std::nullopt;
    auto link = linkStatus(folder / *found);
    return link ? std::optional<FoundEntry>(FoundEntry{*found, *link}) : std::nullopt;
}

std::optional<fs::path> realPath(const fs::path& path) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return std::nullopt;
    return fs::path(resolved);
}

fs::path settingsFile(const Device& device) {
    return device.stateFolder() / kSettingsFileName;
}

// The settings file as last read, kept while its size and change time stay
// the same: windows ask for the screen's layout on nearly every message.
struct SettingsCache {
    std::mutex mutex;
    fs::path path;
    ino_t inode = 0; // a change is a new file renamed into place
    struct timespec changed {};
    off_t size = -1;
    nlohmann::json settings;
};

SettingsCache& settingsCache() {
    static SettingsCache* cache = new SettingsCache; // lives until exit
    return *cache;
}

nlohmann::json readSettings(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return nlohmann::json::object();
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto settings = nlohmann::json::parse(text, nullptr, false);
    return settings.is_object() ? settings : nlohmann::json::object();
}

nlohmann::json loadSettings(const Device& device) {
    fs::path file = settingsFile(device);
    struct stat status {};
    if (stat(file.c_str(), &status) != 0)
        return nlohmann::json::object();
    SettingsCache& cache = settingsCache();
    std::lock_guard lock(cache.mutex);
    if (cache.path != file || cache.inode != status.st_ino || cache.size != status.st_size ||
        cache.changed.tv_sec != status.st_mtim.tv_sec ||
        cache.changed.tv_nsec != status.st_mtim.tv_nsec) {
        cache.settings = readSettings(file);
        cache.path = file;
        cache.inode = status.st_ino;
        cache.size = status.st_size;
        cache.changed = status.st_mtim;
    }
    return cache.settings;
}

// Held while settings are read, changed and written back, so that two
// processes changing different settings at once keep both changes.
class SettingsLock {
public:
    explicit SettingsLock(const Device& device)
        : m_fd(::open((device.stateFolder() / "settings.lock").c_str(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        while (m_fd >= 0 && flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    ~SettingsLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd = -1;
};

bool saveSettings(const Device& device, const nlohmann::json& settings) {
    std::string text = settings.dump(2) + "\n";
    return writeHostFileReplacing(settingsFile(device), std::as_bytes(std::span(text)));
}

int numberInRange(const nlohmann::json& object, const char* key, int lowest, int highest,
                  int fallback) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_number_integer())
        return fallback;
    auto value = object[key].get<int64_t>();
    return value >= lowest && value <= highest ? static_cast<int>(value) : fallback;
}

std::mutex g_currentLock;

std::optional<Device>& currentSlot() {
    static std::optional<Device> slot;
    return slot;
}

} // namespace

std::optional<Device> Device::locate(const fs::path& explicitRoot) {
    std::error_code error;
    fs::path root = explicitRoot.empty() ? defaultRoot() : explicitRoot;
    root = fs::absolute(root, error);
    if (error)
        return std::nullopt;
    fs::create_directories(root / kStateFolderName, error);
    if (error)
        return std::nullopt;
    auto canonicalRoot = realPath(root);
    if (!canonicalRoot || !fs::is_directory(*canonicalRoot / kStateFolderName, error))
        return std::nullopt;
    return Device(*canonicalRoot);
}

std::optional<Device> Device::viewOf(const fs::path& folder) {
    std::error_code error;
    auto canonicalFolder = realPath(fs::absolute(folder, error));
    if (error || !canonicalFolder || !fs::is_directory(*canonicalFolder, error))
        return std::nullopt;
    return Device(*canonicalFolder);
}

Device& Device::current() {
    std::lock_guard lock(g_currentLock);
    auto& slot = currentSlot();
    if (!slot) {
        if (auto located = locate())
            slot.emplace(*located);
        else
            slot.emplace(Device(fs::absolute(defaultRoot())));
    }
    return *slot;
}

// Programs this process starts inherit the device through ZENTO_DEVICE.
void Device::setCurrent(const Device& device) {
    std::lock_guard lock(g_currentLock);
    currentSlot().emplace(device);
    setenv("ZENTO_DEVICE", device.root().c_str(), 1);
}

bool Device::isInside(const fs::path& canonicalPath) const {
    fs::path relative = canonicalPath.lexically_relative(m_root);
    if (relative.empty())
        return false;
    std::string first = relative.begin()->string();
    return first != ".." && !isStateFolderName(first);
}

std::optional<fs::path> Device::resolve(std::u16string_view devicePath, LastLink lastLink) const {
    auto components = splitDevicePath(devicePath);
    if (!components)
        return std::nullopt;
    if (!components->empty() && isStateFolderName(components->front()))
        return std::nullopt;
    fs::path host = m_root;
    bool existing = true;
    for (size_t i = 0; i < components->size(); ++i) {
        const std::string& component = (*components)[i];
        std::optional<FoundEntry> found = existing ? findEntry(host, component) : std::nullopt;
        existing = found.has_value();
        host /= found ? found->name : component;
        bool last = i + 1 == components->size();
        if (existing && found->isLink && (lastLink == LastLink::Followed || !last)) {
            auto target = realPath(host);
            if (!target || !isInside(*target))
                return std::nullopt;
        }
    }
    return host;
}

std::optional<fs::path> Device::hostPath(std::u16string_view devicePath) const {
    return resolve(devicePath, LastLink::Followed);
}

std::optional<fs::path> Device::entryPath(std::u16string_view devicePath) const {
    return resolve(devicePath, LastLink::Kept);
}

std::optional<std::u16string> Device::devicePath(const fs::path& hostPath) const {
    std::error_code error;
    fs::path absolute = fs::absolute(hostPath, error).lexically_normal();
    if (error)
        return std::nullopt;
    if (!absolute.has_filename() && absolute.has_parent_path())
        absolute = absolute.parent_path();
    fs::path relative = absolute.lexically_relative(m_root);
    if (relative.empty() || *relative.begin() == "..") {
        // The host path may reach the root through a link (a temporary
        // folder that is itself a link): compare with its folder resolved.
        auto folder = realPath(absolute.parent_path());
        if (!folder)
            return std::nullopt;
        relative = (*folder / absolute.filename()).lexically_relative(m_root);
        if (relative.empty() || *relative.begin() == "..")
            return std::nullopt;
    }
    std::u16string result;
    for (const fs::path& component : relative) {
        if (component == ".")
            continue;
        if (result.empty() && isStateFolderName(component.string()))
            return std::nullopt;
        result += u'\\';
        result += fromUtf8(component.string());
    }
    return result.empty() ? u"\\" : result;
}

ScreenSettings Device::screen() const {
    auto settings = loadSettings(*this);
    const nlohmann::json screen =
        settings.contains("screen") ? settings["screen"] : nlohmann::json();
    ScreenSettings defaults;
    ScreenSettings result;
    result.width = numberInRange(screen, "width", 1, kLargestScreenValue, defaults.width);
    result.height = numberInRange(screen, "height", 1, kLargestScreenValue, defaults.height);
    result.dpiX = numberInRange(screen, "dpiX", 1, kLargestScreenValue, defaults.dpiX);
    result.dpiY = numberInRange(screen, "dpiY", 1, kLargestScreenValue, defaults.dpiY);
    return result;
}

bool Device::setScreen(const ScreenSettings& screen) {
    for (int value : {screen.width, screen.height, screen.dpiX, screen.dpiY}) {
        if (value < 1 || value > kLargestScreenValue)
            return false;
    }
    SettingsLock lock(*this);
    auto settings = readSettings(settingsFile(*this));
    settings["screen"] = {{"width", screen.width},
                          {"height", screen.height},
                          {"dpiX", screen.dpiX},
                          {"dpiY", screen.dpiY}};
    return saveSettings(*this, settings);
}

std::vector<int> Device::installedCodePages() const {
    const std::vector<int> defaults = {1252};
    auto settings = loadSettings(*this);
    if (!settings.contains("codePages") || !settings["codePages"].is_array())
        return defaults;
    std::vector<int> pages;
    for (const auto& page : settings["codePages"]) {
        if (!page.is_number_integer())
            return defaults;
        auto number = page.get<int64_t>();
        if (number < 1 || number > kLargestCodePage)
            return defaults;
        pages.push_back(static_cast<int>(number));
    }
    return pages;
}

bool Device::setInstalledCodePages(const std::vector<int>& pages) {
    if (std::any_of(pages.begin(), pages.end(),
                    [](int page) { return page < 1 || page > kLargestCodePage; }))
        return false;
    SettingsLock lock(*this);
    auto settings = readSettings(settingsFile(*this));
    settings["codePages"] = pages;
    return saveSettings(*this, settings);
}

} // namespace platform
