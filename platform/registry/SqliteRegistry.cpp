// The registry kept in an SQLite database: one table of keys (each with its
// parent's id), one of values (ordered by a creation sequence). Names are
// stored twice as UTF-16 blobs: as written (little-endian) and folded to upper
// case (big-endian, so that blob order is the order of the 16-bit units).
#include "platform/registry/Registry.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

namespace Platform::Registry {

namespace {

constexpr int BusyTimeoutMs = 10000;
constexpr int SchemaVersion = 1;

const char* const SchemaSql = "CREATE TABLE IF NOT EXISTS keys("
                              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " hive INTEGER NOT NULL,"
                              " parent INTEGER NOT NULL,"
                              " name BLOB NOT NULL,"
                              " folded BLOB NOT NULL,"
                              " UNIQUE(hive, parent, folded));"
                              "CREATE TABLE IF NOT EXISTS vals("
                              " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " hive INTEGER NOT NULL,"
                              " key INTEGER NOT NULL,"
                              " name BLOB NOT NULL,"
                              " folded BLOB NOT NULL,"
                              " type INTEGER NOT NULL,"
                              " data BLOB NOT NULL,"
                              " UNIQUE(hive, key, folded));"
                              "PRAGMA user_version = 1;";

// The id of every hive's root key; real keys count from 1.
constexpr int64_t RootId = 0;

int HiveCode(Hive hive)
{
    return static_cast<int>(hive);
}

bool IsKnownType(ValueType type)
{
    switch (type) {
    case ValueType::RegSz:
    case ValueType::RegBinary:
    case ValueType::RegDword:
    case ValueType::RegQword:
        return true;
    }
    return false;
}

// Upper case of one 16-bit unit, unit by unit as the registry compares names;
// surrogates and characters whose upper case leaves the 16-bit range stay as they are.
char16_t FoldUnit(char16_t unit)
{
    if (unit < 0x80)
        return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - 32) : unit;
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return unit;
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (unicode == static_cast<locale_t>(0))
        return unit;
    const wint_t upper = towupper_l(static_cast<wint_t>(unit), unicode);
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : unit;
}

std::vector<uint8_t> AsStored(std::u16string_view name)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(name.size() * 2);
    for (char16_t unit : name) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

std::vector<uint8_t> AsFolded(std::u16string_view name)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(name.size() * 2);
    for (char16_t unit : name) {
        const char16_t folded = FoldUnit(unit);
        bytes.push_back(static_cast<uint8_t>(folded >> 8));
        bytes.push_back(static_cast<uint8_t>(folded & 0xFF));
    }
    return bytes;
}

std::u16string FromStored(const void* data, int size)
{
    std::u16string name;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int i = 0; i + 1 < size; i += 2)
        name.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return name;
}

bool IsValidName(std::u16string_view name, size_t maxLength)
{
    return name.size() <= maxLength && name.find(u'\0') == std::u16string_view::npos;
}

// The levels of a key path. A trailing backslash is tolerated; any other empty
// level, or one that is too long, makes the path invalid.
std::optional<std::vector<std::u16string_view>> SplitKeyPath(std::u16string_view path)
{
    std::vector<std::u16string_view> levels;
    if (path.empty())
        return levels;
    if (path.back() == u'\\')
        path.remove_suffix(1);
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(u'\\', start);
        const std::u16string_view level = path.substr(start, end == std::u16string_view::npos ? path.size() - start
                                                                                              : end - start);
        if (level.empty() || !IsValidName(level, MaxKeyNameLength))
            return std::nullopt;
        levels.push_back(level);
        if (end == std::u16string_view::npos)
            return levels;
        start = end + 1;
    }
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool IsValid() const { return statement_ != nullptr; }

    Statement& Bind(int index, int64_t value)
    {
        if (statement_ && sqlite3_bind_int64(statement_, index, value) != SQLITE_OK)
            Invalidate();
        return *this;
    }
    Statement& Bind(int index, const void* data, size_t size)
    {
        if (!statement_)
            return *this;
        // A null pointer would bind SQL NULL, not an empty blob.
        const int rc = size == 0 ? sqlite3_bind_zeroblob(statement_, index, 0)
                                 : sqlite3_bind_blob64(statement_, index, data, size, SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            Invalidate();
        return *this;
    }
    Statement& Bind(int index, const std::vector<uint8_t>& bytes) { return Bind(index, bytes.data(), bytes.size()); }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return statement_ ? sqlite3_step(statement_) : SQLITE_ERROR; }
    bool Run() { return Step() == SQLITE_DONE; }

    int64_t ColumnInt(int column) const { return sqlite3_column_int64(statement_, column); }
    const void* ColumnBlob(int column) const { return sqlite3_column_blob(statement_, column); }
    int ColumnBytes(int column) const { return sqlite3_column_bytes(statement_, column); }

private:
    void Invalidate()
    {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }

    sqlite3_stmt* statement_ = nullptr;
};

bool Execute(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs body inside one transaction: committed when body answers true, rolled back otherwise.
// Writers take the write lock at the start, so that waiting for another writer
// happens in the busy handler and never fails on a stale snapshot.
template <typename Body> bool InTransaction(sqlite3* db, bool write, Body&& body)
{
    if (!Execute(db, write ? "BEGIN IMMEDIATE" : "BEGIN"))
        return false;
    if (body() && Execute(db, "COMMIT"))
        return true;
    Execute(db, "ROLLBACK");
    return false;
}

std::string EnvironmentText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

bool MakeDirectory(const std::string& path)
{
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// The per-user store; an empty text when no place for it is known.
// When makeFolders is set, the default folder is created on the way.
std::string UserStorePath(bool makeFolders)
{
    const std::string named = EnvironmentText("VESK_REGISTRY");
    if (!named.empty())
        return named;
    std::string base = EnvironmentText("XDG_CONFIG_HOME");
    if (base.empty() || base.front() != '/') {
        const std::string home = EnvironmentText("HOME");
        if (home.empty())
            return std::string();
        base = home + "/.config";
    }
    const std::string folder = base + "/Tolvane";
    if (makeFolders && !(MakeDirectory(base) && MakeDirectory(folder)))
        return std::string();
    return folder + "/registry.sqlite3";
}

// The system store: the first $XDG_CONFIG_DIRS folder holding it. Empty when there is none.
std::string SystemStorePath()
{
    std::string dirs = EnvironmentText("XDG_CONFIG_DIRS");
    if (dirs.empty())
        dirs = "/etc/xdg";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && dir.front() == '/') {
            const std::string path = dir + "/Tolvane/registry.sqlite3";
            if (FileExists(path))
                return path;
        }
        start = end + 1;
    }
    return std::string();
}

// Creates the store file, readable and writable by its owner only.
bool CreateStoreFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST;
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

sqlite3* OpenDatabase(const std::string& path, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    return db;
}

bool PrepareForWriting(sqlite3* db)
{
    // WAL lets readers go on while one process writes; where the file system
    // refuses it the rollback journal stays, which is just as safe.
    Execute(db, "PRAGMA journal_mode = WAL");
    Execute(db, "PRAGMA synchronous = NORMAL");
    {
        // Finalised before the write transaction: a statement left on its row
        // would hold a read lock and could deadlock against another writer.
        Statement version(db, "PRAGMA user_version");
        if (version.Step() == SQLITE_ROW && version.ColumnInt(0) >= SchemaVersion)
            return true;
    }
    return InTransaction(db, true, [db] { return Execute(db, SchemaSql); });
}

} // namespace

struct Key::Store {
    // Null while the store's file does not exist: an empty hive that has only its root.
    sqlite3* db = nullptr;

    ~Store()
    {
        if (db)
            sqlite3_close_v2(db);
    }

    // The child key of a parent; 0 when there is none or the query fails.
    int64_t FindChild(Hive hive, int64_t parent, std::u16string_view name) const
    {
        Statement find(db, "SELECT id FROM keys WHERE hive = ?1 AND parent = ?2 AND folded = ?3");
        find.Bind(1, HiveCode(hive)).Bind(2, parent).Bind(3, AsFolded(name));
        return find.Step() == SQLITE_ROW ? find.ColumnInt(0) : 0;
    }

    // True when the key still exists (a hive root always does).
    bool KeyExists(int64_t id) const
    {
        if (id == RootId)
            return true;
        Statement find(db, "SELECT 1 FROM keys WHERE id = ?1");
        find.Bind(1, id);
        return find.Step() == SQLITE_ROW;
    }

    bool HasSubKeys(Hive hive, int64_t id) const
    {
        Statement find(db, "SELECT 1 FROM keys WHERE hive = ?1 AND parent = ?2 LIMIT 1");
        find.Bind(1, HiveCode(hive)).Bind(2, id);
        return find.Step() == SQLITE_ROW;
    }

    // Follows the levels from a key; 0 when one is missing.
    int64_t Resolve(Hive hive, int64_t from, const std::vector<std::u16string_view>& levels) const
    {
        int64_t id = from;
        for (std::u16string_view level : levels) {
            id = FindChild(hive, id, level);
            if (id == 0)
                return 0;
        }
        return id;
    }
};

namespace {

std::unique_ptr<Key::Store> OpenUserStore(bool write, bool mayCreate)
{
    auto store = std::make_unique<Key::Store>();
    const std::string path = UserStorePath(write && mayCreate);
    if (path.empty())
        return nullptr;
    if (!FileExists(path)) {
        if (!(write && mayCreate))
            return store;
        if (!CreateStoreFile(path))
            return nullptr;
    }
    store->db = OpenDatabase(path, SQLITE_OPEN_READWRITE);
    if (!store->db && !write)
        store->db = OpenDatabase(path, SQLITE_OPEN_READONLY);
    if (!store->db)
        return nullptr;
    if (write && !PrepareForWriting(store->db))
        return nullptr;
    return store;
}

// An SQLite URI naming the file as it is; only the characters URIs give a meaning are escaped.
std::string FileUri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7F) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += char(c);
        }
    }
    return uri;
}

std::unique_ptr<Key::Store> OpenSystemStore()
{
    auto store = std::make_unique<Key::Store>();
    const std::string path = SystemStorePath();
    // The product never writes the system store, and most users cannot write its folder: a
    // store in WAL mode would need a "-shm" file there just to be read. Opened as immutable it
    // needs no lock and no side file.
    if (!path.empty())
        store->db = OpenDatabase(FileUri(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    return store;
}

// The names a query gives for the key id of hive, the query's ?1 and ?2, in its order: false (and
// an empty list) when the key is gone or the store fails.
bool ListNames(const Key::Store& store, Hive hive, int64_t id, const char* sql, std::vector<std::u16string>& names)
{
    names.clear();
    if (!store.db)
        return id == RootId;
    const bool listed = InTransaction(store.db, false, [&] {
        if (!store.KeyExists(id))
            return false;
        Statement list(store.db, sql);
        list.Bind(1, HiveCode(hive)).Bind(2, id);
        int rc;
        while ((rc = list.Step()) == SQLITE_ROW)
            names.push_back(FromStored(list.ColumnBlob(0), list.ColumnBytes(0)));
        return rc == SQLITE_DONE;
    });
    if (!listed)
        names.clear();
    return listed;
}

} // namespace

Key::Key(std::unique_ptr<Store> store, Hive hive, int64_t id, Access access)
    : store_(std::move(store)), hive_(hive), id_(id), access_(access)
{
}

Key::~Key() = default;

std::unique_ptr<Key> Key::Open(Hive hive, std::u16string_view path, Access access)
{
    const auto levels = SplitKeyPath(path);
    if (!levels)
        return nullptr;
    const bool write = access == Access::Write;
    if (write && hive == Hive::LocalMachine)
        return nullptr;
    // Opening an existing key for writing creates the store only for the root.
    auto store = hive == Hive::LocalMachine ? OpenSystemStore() : OpenUserStore(write, levels->empty());
    if (!store)
        return nullptr;
    if (levels->empty())
        return std::unique_ptr<Key>(new Key(std::move(store), hive, RootId, access));
    if (!store->db)
        return nullptr;
    int64_t id = 0;
    InTransaction(store->db, false, [&] {
        id = store->Resolve(hive, RootId, *levels);
        return true;
    });
    if (id == 0)
        return nullptr;
    return std::unique_ptr<Key>(new Key(std::move(store), hive, id, access));
}

std::unique_ptr<Key> Key::Create(Hive hive, std::u16string_view path)
{
    const auto levels = SplitKeyPath(path);
    if (!levels || hive == Hive::LocalMachine)
        return nullptr;
    auto store = OpenUserStore(true, true);
    if (!store)
        return nullptr;
    int64_t id = RootId;
    const bool created = InTransaction(store->db, true, [&] {
        for (std::u16string_view level : *levels) {
            const int64_t child = store->FindChild(hive, id, level);
            if (child != 0) {
                id = child;
                continue;
            }
            Statement insert(store->db, "INSERT INTO keys(hive, parent, name, folded) VALUES(?1, ?2, ?3, ?4)");
            insert.Bind(1, HiveCode(hive)).Bind(2, id).Bind(3, AsStored(level)).Bind(4, AsFolded(level));
            if (!insert.Run())
                return false;
            id = sqlite3_last_insert_rowid(store->db);
        }
        return true;
    });
    if (!created)
        return nullptr;
    return std::unique_ptr<Key>(new Key(std::move(store), hive, id, Access::Write));
}

std::optional<Value> Key::QueryValue(std::u16string_view name) const
{
    if (!store_->db || !IsValidName(name, MaxValueNameLength))
        return std::nullopt;
    Statement query(store_->db, "SELECT type, data FROM vals WHERE hive = ?1 AND key = ?2 AND folded = ?3");
    query.Bind(1, HiveCode(hive_)).Bind(2, id_).Bind(3, AsFolded(name));
    if (query.Step() != SQLITE_ROW)
        return std::nullopt;
    Value value;
    value.type = static_cast<ValueType>(query.ColumnInt(0));
    const auto* data = static_cast<const uint8_t*>(query.ColumnBlob(1));
    value.data.assign(data, data + query.ColumnBytes(1));
    return value;
}

bool Key::SetValue(std::u16string_view name, ValueType type, const void* data, size_t size)
{
    if (access_ != Access::Write || !store_->db || !IsValidName(name, MaxValueNameLength) || !IsKnownType(type) ||
        (size != 0 && !data))
        return false;
    return InTransaction(store_->db, true, [&] {
        if (!store_->KeyExists(id_))
            return false;
        const std::vector<uint8_t> folded = AsFolded(name);
        Statement update(store_->db,
                         "UPDATE vals SET type = ?1, data = ?2 WHERE hive = ?3 AND key = ?4 AND folded = ?5");
        update.Bind(1, static_cast<int64_t>(type))
            .Bind(2, data, size)
            .Bind(3, HiveCode(hive_))
            .Bind(4, id_)
            .Bind(5, folded);
        if (!update.Run())
            return false;
        if (sqlite3_changes(store_->db) != 0)
            return true;
        Statement insert(store_->db,
                         "INSERT INTO vals(hive, key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        insert.Bind(1, HiveCode(hive_)).Bind(2, id_).Bind(3, AsStored(name)).Bind(4, folded);
        insert.Bind(5, static_cast<int64_t>(type)).Bind(6, data, size);
        return insert.Run();
    });
}

bool Key::DeleteValue(std::u16string_view name)
{
    if (access_ != Access::Write || !store_->db || !IsValidName(name, MaxValueNameLength))
        return false;
    return InTransaction(store_->db, true, [&] {
        Statement remove(store_->db, "DELETE FROM vals WHERE hive = ?1 AND key = ?2 AND folded = ?3");
        remove.Bind(1, HiveCode(hive_)).Bind(2, id_).Bind(3, AsFolded(name));
        return remove.Run() && sqlite3_changes(store_->db) == 1;
    });
}

bool Key::DeleteSubKey(std::u16string_view path)
{
    const auto levels = SplitKeyPath(path);
    if (access_ != Access::Write || !store_->db || !levels || levels->empty())
        return false;
    return InTransaction(store_->db, true, [&] {
        if (!store_->KeyExists(id_))
            return false;
        const int64_t target = store_->Resolve(hive_, id_, *levels);
        if (target == 0 || store_->HasSubKeys(hive_, target))
            return false;
        Statement values(store_->db, "DELETE FROM vals WHERE hive = ?1 AND key = ?2");
        values.Bind(1, HiveCode(hive_)).Bind(2, target);
        Statement key(store_->db, "DELETE FROM keys WHERE id = ?1");
        key.Bind(1, target);
        return values.Run() && key.Run() && sqlite3_changes(store_->db) == 1;
    });
}

bool Key::ListSubKeys(std::vector<std::u16string>& names) const
{
    return ListNames(*store_, hive_, id_, "SELECT name FROM keys WHERE hive = ?1 AND parent = ?2 ORDER BY folded",
                     names);
}

bool Key::ListValues(std::vector<std::u16string>& names) const
{
    return ListNames(*store_, hive_, id_, "SELECT name FROM vals WHERE hive = ?1 AND key = ?2 ORDER BY seq", names);
}

} // namespace Platform::Registry
