#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The settings registry: hives of keys that exist on their own, each holding
// sub-keys and typed values. Names are UTF-16, keep their case and match
// case-insensitively; key paths separate levels with a backslash. Sub-keys
// enumerate in case-insensitive name order, values in creation order.
//
// The per-user hive lives in a database file ($VESK_REGISTRY, else
// $XDG_CONFIG_HOME/Tolvane/registry.sqlite3, else ~/.config/...), which
// several processes may use at once; every write is one transaction.
// HKEY_LOCAL_MACHINE is the read-only system store
// (<first $XDG_CONFIG_DIRS entry holding it, else /etc/xdg>/Tolvane/registry.sqlite3).
//
// Any thread; not real-time safe (file I/O, may wait for another writer).
// One Key object is not to be used by two threads at once.
namespace Platform::Registry {

enum class Hive { CurrentUser, LocalMachine, ClassesRoot };

// Registry value types, with the registry's own codes.
enum class ValueType : uint32_t { RegSz = 1, RegBinary = 3, RegDword = 4, RegQword = 11 };

struct Value {
    ValueType type = ValueType::RegBinary;
    std::vector<uint8_t> data;
};

enum class Access { Read, Write };

// Longest key name (one level) and value name, in UTF-16 units.
constexpr size_t MaxKeyNameLength = 255;
constexpr size_t MaxValueNameLength = 16383;

// An open key. It refers to the key itself, not its path: once the key is
// deleted, every operation on it fails.
class Key {
public:
    // Opens an existing key; an empty path opens the hive's root. Null on failure
    // (missing key, bad path, write access to HKEY_LOCAL_MACHINE, unusable store).
    static std::unique_ptr<Key> Open(Hive hive, std::u16string_view path, Access access = Access::Read);
    // Opens a key for writing, first creating it and its missing parents.
    static std::unique_ptr<Key> Create(Hive hive, std::u16string_view path);

    ~Key();
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    // Type and bytes of a value; nothing when it is missing or the key is gone.
    std::optional<Value> QueryValue(std::u16string_view name) const;
    // Stores a value, replacing one of the same name of any type (the name keeps
    // its first spelling and its place in the order). Needs write access.
    bool SetValue(std::u16string_view name, ValueType type, const void* data, size_t size);
    bool DeleteValue(std::u16string_view name);
    // Deletes a key below this one with its values; fails while it has sub-keys.
    bool DeleteSubKey(std::u16string_view path);

    // False (and an empty list) when the key is gone or the store fails.
    bool ListSubKeys(std::vector<std::u16string>& names) const;
    bool ListValues(std::vector<std::u16string>& names) const;

    // The backend's connection to the store.
    struct Store;

private:
    Key(std::unique_ptr<Store> store, Hive hive, int64_t id, Access access);

    std::unique_ptr<Store> store_;
    Hive hive_;
    int64_t id_;
    Access access_;
};

} // namespace Platform::Registry
