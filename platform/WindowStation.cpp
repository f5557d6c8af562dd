// The device-wide table of top-level windows (layout in WindowStation.h).

#include "platform/WindowStation.h"

#include "platform/Device.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/UniqueFd.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>

namespace platform {

namespace {

struct StationTable {
    WindowHandle foreground = 0;
    std::vector<WindowHandle> recent; // windows brought forward, the latest last
    std::vector<StationEntry> windows;
};

// The process that made the entry still runs: its id is taken, and by a
// process that started when the entry's did (where the system lets that be
// seen).
bool processAlive(const StationEntry& entry) {
    if (entry.pid <= 0 || (::kill(entry.pid, 0) != 0 && errno != EPERM))
        return false;
    auto started = processStartTime(entry.pid);
    return !started || *started == entry.started;
}

bool isSocket(const std::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

std::optional<StationEntry> entryFromJson(const nlohmann::json& item) {
    if (!item.is_object())
        return std::nullopt;
    auto handle = item.find("handle");
    auto pid = item.find("pid");
    auto started = item.find("started");
    auto className = item.find("class");
    auto title = item.find("title");
    if (handle == item.end() || !handle->is_number_unsigned() || pid == item.end() ||
        !pid->is_number_integer() || started == item.end() || !started->is_number_unsigned() ||
        className == item.end() || !className->is_string() || title == item.end() ||
        !title->is_string())
        return std::nullopt;
    StationEntry entry;
    entry.handle = handle->get<uint64_t>();
    int64_t pidValue = pid->get<int64_t>();
    if (pidValue <= 0 || pidValue > INT32_MAX)
        return std::nullopt;
    entry.pid = static_cast<int>(pidValue);
    entry.started = started->get<uint64_t>();
    entry.className = fromUtf8(className->get<std::string>());
    entry.title = fromUtf8(title->get<std::string>());
    return entry;
}

// Reads the table; a missing or damaged file reads as an empty table (its
// windows then look unknown, which only lets their classes be taken again).
StationTable parseTable(const std::string& text) {
    StationTable table;
    auto document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object())
        return table;
    if (auto foreground = document.find("foreground");
        foreground != document.end() && foreground->is_number_unsigned())
        table.foreground = foreground->get<uint64_t>();
    if (auto recent = document.find("recent"); recent != document.end() && recent->is_array())
        for (const auto& handle : *recent)
            if (handle.is_number_unsigned())
                table.recent.push_back(handle.get<uint64_t>());
    if (auto windows = document.find("windows"); windows != document.end() && windows->is_array())
        for (const auto& item : *windows)
            if (auto entry = entryFromJson(item))
                table.windows.push_back(*entry);
    return table;
}

std::filesystem::path socketFile(const std::filesystem::path& folder, WindowHandle handle) {
    char name[32];
    std::snprintf(name, sizeof(name), "%016llx.sock", static_cast<unsigned long long>(handle));
    return folder / name;
}

std::string formatTable(const StationTable& table) {
    nlohmann::json windows = nlohmann::json::array();
    for (const auto& entry : table.windows)
        windows.push_back({{"handle", entry.handle},
                           {"pid", entry.pid},
                           {"started", entry.started},
                           {"class", toUtf8(entry.className)},
                           {"title", toUtf8(entry.title)}});
    nlohmann::json document = {
        {"foreground", table.foreground}, {"recent", table.recent}, {"windows", windows}};
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One look at or change of the table, under the station lock. Changes are
// written when the transaction ends: a new file renamed over the old, so a
// reader never sees half a table. (The table describes running processes
// only, so it is not flushed to disk: after a power loss every entry would be
// dead anyway.)
class Transaction {
public:
    // Without a station folder there is no lock: the table then reads empty
    // and nothing is written.
    explicit Transaction(const std::filesystem::path& folder) : m_folder(folder) {
        m_lock.reset(::open((folder / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (!m_lock)
            return;
        while (::flock(m_lock.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        std::ifstream in(tablePath(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        m_table = parseTable(text.str());
    }

    ~Transaction() {
        if (!m_changed || !m_lock)
            return;
        auto fresh = m_folder / "windows.json.new";
        {
            std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
            out << formatTable(m_table);
            if (!out)
                return;
        }
        std::rename(fresh.c_str(), tablePath().c_str());
    }

    StationTable& table() { return m_table; }
    void changed() { m_changed = true; }

    // Drops dead entries (and their sockets); when the foreground window has
    // gone, the window brought forward before it comes back.
    void pruneDead() {
        std::erase_if(m_table.windows, [&](const StationEntry& entry) {
            if (alive(entry))
                return false;
            removeSocketOf(entry.handle);
            m_changed = true;
            return true;
        });
        settleForeground();
    }

    void bringForward(WindowHandle handle) {
        std::erase(m_table.recent, handle);
        m_table.recent.push_back(handle);
        m_table.foreground = handle;
        m_changed = true;
    }

    // Forgets windows that are no longer listed; the foreground is the
    // latest window still there, or none.
    void settleForeground() {
        size_t before = m_table.recent.size();
        std::erase_if(m_table.recent, [&](WindowHandle handle) { return !find(handle); });
        WindowHandle latest = m_table.recent.empty() ? 0 : m_table.recent.back();
        if (m_table.foreground && !find(m_table.foreground)) {
            m_table.foreground = latest;
            m_changed = true;
        }
        m_changed = m_changed || before != m_table.recent.size();
    }

    StationEntry* find(WindowHandle handle) {
        for (auto& entry : m_table.windows)
            if (entry.handle == handle)
                return &entry;
        return nullptr;
    }

    void removeSocketOf(WindowHandle handle) {
        std::error_code ignored;
        std::filesystem::remove(socketFile(m_folder, handle), ignored);
    }

private:
    bool alive(const StationEntry& entry) const {
        return processAlive(entry) && isSocket(socketFile(m_folder, entry.handle));
    }
    std::filesystem::path tablePath() const { return m_folder / "windows.json"; }

    std::filesystem::path m_folder;
    UniqueFd m_lock;
    StationTable m_table;
    bool m_changed = false;
};

} // namespace

WindowStation WindowStation::current() {
    return WindowStation(Device::current().stateFolder() / "station");
}

bool WindowStation::makeFolder() const {
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    return !error;
}

std::filesystem::path WindowStation::socketPath(WindowHandle handle) const {
    return socketFile(m_folder, handle);
}

bool WindowStation::add(const StationEntry& entry) {
    Transaction transaction(m_folder);
    transaction.pruneDead();
    auto& windows = transaction.table().windows;
    // Classes beginning with '#' (message boxes and dialogs standing on their
    // own) may have any number of windows.
    bool unique = !entry.className.starts_with(u'#');
    for (const auto& other : windows)
        if (other.handle == entry.handle ||
            (unique && equalsIgnoringCase(other.className, entry.className)))
            return false;
    windows.push_back(entry);
    transaction.changed();
    return true;
}

void WindowStation::remove(WindowHandle handle) {
    Transaction transaction(m_folder);
    auto& table = transaction.table();
    if (std::erase_if(table.windows, [&](const auto& entry) { return entry.handle == handle; }))
        transaction.changed();
    transaction.settleForeground();
    transaction.removeSocketOf(handle);
}

bool WindowStation::update(WindowHandle handle, const std::function<void(StationEntry&)>& change) {
    Transaction transaction(m_folder);
    transaction.pruneDead();
    StationEntry* entry = transaction.find(handle);
    if (!entry)
        return false;
    change(*entry);
    transaction.changed();
    return true;
}

std::vector<StationEntry> WindowStation::liveEntries() const {
    Transaction transaction(m_folder);
    transaction.pruneDead();
    return transaction.table().windows;
}

std::optional<StationEntry> WindowStation::liveEntry(WindowHandle handle) const {
    Transaction transaction(m_folder);
    transaction.pruneDead();
    if (StationEntry* entry = transaction.find(handle))
        return *entry;
    return std::nullopt;
}

bool WindowStation::setForeground(WindowHandle handle) {
    Transaction transaction(m_folder);
    transaction.pruneDead();
    if (!transaction.find(handle))
        return false;
    transaction.bringForward(handle);
    return true;
}

WindowHandle WindowStation::bringPreviousForward() {
    Transaction transaction(m_folder);
    transaction.pruneDead();
    auto& recent = transaction.table().recent;
    if (recent.size() < 2)
        return 0;
    // The window in front goes to the back of the line.
    WindowHandle current = recent.back();
    recent.pop_back();
    recent.insert(recent.begin(), current);
    transaction.bringForward(recent.back());
    return recent.back();
}

WindowHandle WindowStation::foreground() const {
    Transaction transaction(m_folder);
    transaction.pruneDead();
    return transaction.table().foreground;
}

} // namespace platform
