// The device registry: HKEY_LOCAL_MACHINE as a tree of keys holding string,
// DWORD and binary values, kept in SQLite (WAL mode) in the device's hidden
// folder so that several processes can read and write it at once. Key paths
// are relative to HKEY_LOCAL_MACHINE and written with backslashes
// ("Software\K2\Tavrex"); key and value names compare without regard to case.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

enum class RegistryType : uint32_t { String = 1, Binary = 3, Dword = 4 };

using RegistryData = std::variant<std::u16string, uint32_t, std::vector<uint8_t>>;

struct RegistryValue {
    std::u16string name;
    RegistryData data;
    RegistryType type() const;
};

class RegistryKey {
public:
    // Opens an existing key; none when it does not exist.
    static std::optional<RegistryKey> open(std::u16string_view path);
    // Opens a key, creating it and every missing parent.
    static std::optional<RegistryKey> create(std::u16string_view path);
    // Deletes a key with all its subkeys and values.
    static bool deleteTree(std::u16string_view path);

    const std::u16string& path() const { return m_path; }

    std::optional<RegistryData> query(std::u16string_view name) const;
    std::optional<std::u16string> queryString(std::u16string_view name) const;
    std::optional<uint32_t> queryDword(std::u16string_view name) const;

    bool set(std::u16string_view name, const RegistryData&);
    bool setString(std::u16string_view name, std::u16string_view value);
    bool setDword(std::u16string_view name, uint32_t value);
    bool deleteValue(std::u16string_view name);

    // Enumeration by index, in name order; none past the end.
    std::optional<std::u16string> subkeyAt(size_t index) const;
    std::optional<RegistryValue> valueAt(size_t index) const;
    std::vector<std::u16string> subkeys() const;
    std::vector<RegistryValue> values() const;

private:
    RegistryKey(int64_t id, std::u16string path) : m_id(id), m_path(std::move(path)) {}
    int64_t m_id = 0;
    std::u16string m_path;
};

} // namespace platform
