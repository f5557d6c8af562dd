// The registry in SQLite. One connection per process, opened on first use in
// the current device's hidden folder and opened again when the current device
// changes (or in a child forked from a process that had one open, which must
// not share its parent's connection). The database runs in WAL mode with a
// busy timeout so that readers and writers of several processes wait for each
// other rather than fail; every multi-statement write is one IMMEDIATE
// transaction.
//
// Layout:
//   keys(id, parent, name, folded)      the tree; id 1 is HKEY_LOCAL_MACHINE,
//                                       the only key without a parent
//   vals(key, name, folded, type, data) the values of each key
// name is kept as first written, folded (the name lower-cased) is what lookups
// and the (parent, folded) and (key, folded) uniqueness compare. Deleting a
// key cascades to its subkeys and values; ids are never reused, so a handle to
// a deleted key cannot reach a key created later. Strings are stored as UTF-8
// text, DWORDs as integers, binary data as blobs.

#include "platform/Registry.h"

#include "platform/Device.h"
#include "platform/Text.h"

#include <sqlite3.h>

#include <limits>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr int kBusyTimeoutMilliseconds = 60000;
constexpr int64_t kRootKeyId = 1;
constexpr size_t kLongestKeyName = 255;
constexpr size_t kLongestValueName = 16383;
constexpr size_t kLargestData = 16 * 1024 * 1024;

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    UNIQUE(parent, folded));
INSERT OR IGNORE INTO keys(id, parent, name, folded) VALUES(1, NULL, '', '');
CREATE TABLE IF NOT EXISTS vals(
    key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    type INTEGER NOT NULL,
    data,
    PRIMARY KEY(key, folded));
)";

// A prepared statement, finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            m_statement = nullptr;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(m_statement); }

    explicit operator bool() const { return m_statement != nullptr; }

    Statement& bind(int index, int64_t value) {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }
    Statement& bind(int index, std::string_view text) {
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBlob(int index, const std::vector<uint8_t>& bytes) {
        sqlite3_bind_blob(m_statement, index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return m_statement ? sqlite3_step(m_statement) : SQLITE_ERROR; }
    bool run() { return step() == SQLITE_DONE; }

    int columnType(int column) const { return sqlite3_column_type(m_statement, column); }
    int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::string text(int column) const {
        auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return bytes ? std::string(bytes, sqlite3_column_bytes(m_statement, column))
                     : std::string();
    }
    std::vector<uint8_t> blob(int column) const {
        auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(m_statement, column));
        return bytes
                   ? std::vector<uint8_t>(bytes, bytes + sqlite3_column_bytes(m_statement, column))
                   : std::vector<uint8_t>();
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// BEGIN IMMEDIATE takes the write lock at once, so two writers never both
// hold a read lock and deadlock on upgrading it. Rolled back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : m_db(db) {
        m_open = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() {
        if (m_open)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    explicit operator bool() const { return m_open; }
    bool commit() {
        m_open = !(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK);
        return !m_open;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_open = false;
};

struct Connection {
    sqlite3* db = nullptr;
    fs::path path;
    pid_t owner = 0;
};

std::mutex g_registryLock;
Connection g_connection;

bool execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool prepareDatabase(sqlite3* db) {
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    if (!execute(db, "PRAGMA journal_mode=WAL") || !execute(db, "PRAGMA synchronous=NORMAL") ||
        !execute(db, "PRAGMA foreign_keys=ON"))
        return false;
    Transaction transaction(db);
    return transaction && execute(db, kSchema) && transaction.commit();
}

// The connection for the current device; the caller holds g_registryLock.
sqlite3* connection() {
    fs::path wanted = Device::current().stateFolder() / "registry.db";
    if (g_connection.db && g_connection.owner == getpid() && g_connection.path == wanted)
        return g_connection.db;
    // A connection inherited through fork belongs to the parent: it is left
    // alone, since closing it here could disturb the parent's locks.
    if (g_connection.db && g_connection.owner == getpid())
        sqlite3_close_v2(g_connection.db);
    g_connection = {};
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(wanted.c_str(), &db, flags, nullptr) != SQLITE_OK || !prepareDatabase(db)) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    g_connection = {db, wanted, getpid()};
    return db;
}

std::string foldedName(std::u16string_view name) {
    return toUtf8(lowerCase(name));
}

std::vector<std::u16string_view> keyComponents(std::u16string_view path) {
    std::vector<std::u16string_view> components;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = path.size();
        if (end > start)
            components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

struct FoundKey {
    int64_t id = 0;
    std::u16string path;
};

// Walks path from the root, creating missing keys when create is set.
std::optional<FoundKey> walkKeys(sqlite3* db, std::u16string_view path, bool create) {
    FoundKey key{kRootKeyId, {}};
    for (std::u16string_view component : keyComponents(path)) {
        if (component.size() > kLongestKeyName)
            return std::nullopt;
        Statement find(db, "SELECT id, name FROM keys WHERE parent = ? AND folded = ?");
        find.bind(1, key.id).bind(2, foldedName(component));
        std::u16string name;
        if (find.step() == SQLITE_ROW) {
            key.id = find.integer(0);
            name = fromUtf8(find.text(1));
        } else if (create) {
            Statement insert(db, "INSERT INTO keys(parent, name, folded) VALUES(?, ?, ?)");
            insert.bind(1, key.id).bind(2, toUtf8(component)).bind(3, foldedName(component));
            if (!insert.run())
                return std::nullopt;
            key.id = sqlite3_last_insert_rowid(db);
            name = component;
        } else {
            return std::nullopt;
        }
        key.path += key.path.empty() ? name : u"\\" + name;
    }
    return key;
}

// The data of the current row, whose columns begin at first (type, data);
// none when the stored type and data do not agree.
std::optional<RegistryData> rowData(const Statement& row, int first) {
    auto type = row.integer(first);
    int stored = row.columnType(first + 1);
    if (type == static_cast<int64_t>(RegistryType::String) && stored == SQLITE_TEXT)
        return RegistryData{fromUtf8(row.text(first + 1))};
    if (type == static_cast<int64_t>(RegistryType::Dword) && stored == SQLITE_INTEGER) {
        int64_t number = row.integer(first + 1);
        if (number < 0 || number > std::numeric_limits<uint32_t>::max())
            return std::nullopt;
        return RegistryData{static_cast<uint32_t>(number)};
    }
    if (type == static_cast<int64_t>(RegistryType::Binary) &&
        (stored == SQLITE_BLOB || stored == SQLITE_NULL))
        return RegistryData{row.blob(first + 1)};
    return std::nullopt;
}

void bindData(Statement& statement, int index, const RegistryData& data) {
    if (auto* text = std::get_if<std::u16string>(&data))
        statement.bind(index, toUtf8(*text));
    else if (auto* number = std::get_if<uint32_t>(&data))
        statement.bind(index, static_cast<int64_t>(*number));
    else
        statement.bindBlob(index, std::get<std::vector<uint8_t>>(data));
}

size_t byteSize(const RegistryData& data) {
    if (auto* text = std::get_if<std::u16string>(&data))
        return text->size() * sizeof(char16_t);
    if (auto* bytes = std::get_if<std::vector<uint8_t>>(&data))
        return bytes->size();
    return sizeof(uint32_t);
}

std::optional<int64_t> offsetOf(size_t index) {
    if (index > static_cast<size_t>(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
    return static_cast<int64_t>(index);
}

} // namespace

RegistryType RegistryValue::type() const {
    if (std::holds_alternative<std::u16string>(data))
        return RegistryType::String;
    if (std::holds_alternative<uint32_t>(data))
        return RegistryType::Dword;
    return RegistryType::Binary;
}

std::optional<RegistryKey> RegistryKey::open(std::u16string_view path) {
    std::lock_guard lock(g_registryLock);
    sqlite3* db = connection();
    auto key = db ? walkKeys(db, path, false) : std::nullopt;
    if (!key)
        return std::nullopt;
    return RegistryKey(key->id, std::move(key->path));
}

std::optional<RegistryKey> RegistryKey::create(std::u16string_view path) {
    std::lock_guard lock(g_registryLock);
    sqlite3* db = connection();
    if (!db)
        return std::nullopt;
    Transaction transaction(db);
    auto key = transaction ? walkKeys(db, path, true) : std::nullopt;
    if (!key || !transaction.commit())
        return std::nullopt;
    return RegistryKey(key->id, std::move(key->path));
}

// HKEY_LOCAL_MACHINE itself cannot be deleted.
bool RegistryKey::deleteTree(std::u16string_view path) {
    std::lock_guard lock(g_registryLock);
    sqlite3* db = connection();
    if (!db)
        return false;
    Transaction transaction(db);
    auto key = transaction ? walkKeys(db, path, false) : std::nullopt;
    if (!key || key->id == kRootKeyId)
        return false;
    Statement remove(db, "DELETE FROM keys WHERE id = ?");
    remove.bind(1, key->id);
    return remove.run() && transaction.commit();
}

std::optional<RegistryData> RegistryKey::query(std::u16string_view name) const {
    std::lock_guard lock(g_registryLock);
    sqlite3* db = connection();
    if (!db)
        return std::nullopt;
    Statement find(db, "SELECT type, data FROM vals WHERE key = ? AND folded = ?");
    find.bind(1, m_id).bind(2, foldedName(name));
    if (find.step() != SQLITE_ROW)
        return std::nullopt;
    return rowData(find, 0);
}

std::optional<std::u16string> RegistryKey::queryString(std::u16string_view name) const {
    auto data = query(name);
    if (!data || !std::holds_alternative<std::u16string>(*data))
        return std::nullopt;
    return std::get<std::u16string>(*data);
}

std::optional<uint32_t> RegistryKey::queryDword(std::u16string_view name) const {
    auto data = query(name);
    if (!data || !std::holds_alternative<uint32_t>(*data))
        return std::nullopt;
    return std::get<uint32_t>(*data);
}

// A value set again keeps the name it was first written with. Setting a
// value in a key deleted meanwhile fails rather than leave it orphaned.
bool RegistryKey::set(std::u16string_view name, const RegistryData& data) {
    if (name.size() > kLongestValueName || byteSize(data) > kLargestData)
        return false;
    std::lock_guard lock(g_registryLock);
    sqlite3* db = connection();
    if (!db)
        return false;
    Statement upsert(db, "INSERT INTO vals(key, name, folded, type, data) VALUES(?, ?, ?, ?, ?) "
                         "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, "
                         "data = excluded.data");
    RegistryValue value{std::u16string(name), data};
    upsert.bind(1, m_id).bind(2, toUtf8(name)).bind(3, foldedName(name));
    upsert.bind(4, static_cast<int64_t>(value.type()));
    bindData(upsert, 5, data);
    return upsert.run();
}

bool RegistryKey::setString(std::u16string_view name, std::u16string_view value) {
    return set(name, RegistryData{std::u16string(value)});
}

bool RegistryKey::setDword(std::u16string_view name, uint32_t value) {
    return set(name, RegistryData{value});
}

bool RegistryKey::deleteValue(std::u16string_view name) {
    std::lock_guard lock(g_registryLock);
    sqlite3* db = connection();
    if (!db)
        return false;
    Statement remove(db, "DELETE FROM vals WHERE key = ? AND folded = ?");
    remove.bind(1, m_id).bind(2, foldedName(name));
    return remove.run() && sqlite3_changes(db) > 0;
}

std::optional<std::u16string> RegistryKey::subkeyAt(size_t index) const {
    auto offset = offsetOf(index);
    std::lock_guard lock(g_registryLock);
    sqlite3* db = connection();
    if (!db || !offset)
        return std::nullopt;
    Statement find(db, "SELECT name FROM keys WHERE parent = ? ORDER BY folded LIMIT 1 OFFSET ?");
    find.bind(1, m_id).bind(2, *offset);
    if (find.step() != SQLITE_ROW)
        return std::nullopt;
    return fromUtf8(find.text(0));
}

std::optional<RegistryValue> RegistryKey::valueAt(size_t index) const {
    auto offset = offsetOf(index);
    std::lock_guard lock(g_registryLock);
    sqlite3* db = connection();
    if (!db || !offset)
        return std::nullopt;
    Statement find(db, "SELECT name, type, data FROM vals WHERE key = ? "
                       "ORDER BY folded LIMIT 1 OFFSET ?");
    find.bind(1, m_id).bind(2, *offset);
    if (find.step() != SQLITE_ROW)
        return std::nullopt;
    auto data = rowData(find, 1);
    if (!data)
        return std::nullopt;
    return RegistryValue{fromUtf8(find.text(0)), std::move(*data)};
}

std::vector<std::u16string> RegistryKey::subkeys() const {
    std::vector<std::u16string> names;
    std::lock_guard lock(g_registryLock);
    sqlite3* db = connection();
    if (!db)
        return names;
    Statement list(db, "SELECT name FROM keys WHERE parent = ? ORDER BY folded");
    list.bind(1, m_id);
    while (list.step() == SQLITE_ROW)
        names.push_back(fromUtf8(list.text(0)));
    return names;
}

// A value whose stored type and data disagree is skipped.
std::vector<RegistryValue> RegistryKey::values() const {
    std::vector<RegistryValue> result;
    std::lock_guard lock(g_registryLock);
    sqlite3* db = connection();
    if (!db)
        return result;
    Statement list(db, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY folded");
    list.bind(1, m_id);
    while (list.step() == SQLITE_ROW) {
        if (auto data = rowData(list, 1))
            result.push_back({fromUtf8(list.text(0)), std::move(*data)});
    }
    return result;
}

} // namespace platform
