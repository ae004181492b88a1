// Test labels: threaded
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Platform::Registry {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes)
{
    return std::vector<uint8_t>(bytes);
}

// Every test gets its own hive file under the test scratch folder.
class RegistryTest : public ::testing::Test {
protected:
    // Points both stores into a folder of this test. The folder's name holds the test's name and
    // the process id, so tests running side by side do not meet. The "system" folder is only
    // named, not made: LocalMachine has no store unless a test writes one. The hive file does not
    // exist yet either, which ReadingNeverCreatesTheFile relies on.
    void SetUp() override
    {
        const char* tmp = std::getenv("VESK_TEST_TMP");
        folder_ = fs::path(tmp ? tmp : "/tmp") /
                  ("registry-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                   std::to_string(::getpid()));
        // Clears what an aborted run with the same process id may have left.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        file_ = (folder_ / "registry.sqlite3").string();
        ::setenv("VESK_REGISTRY", file_.c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (folder_ / "system").c_str(), 1);
    }

    void TearDown() override
    {
        ::unsetenv("VESK_REGISTRY");
        ::unsetenv("XDG_CONFIG_DIRS");
        fs::remove_all(folder_);
    }

    // A failed listing is recorded as a test failure but does not stop the test; the caller then
    // goes on with whatever names were filled in.
    static std::vector<std::u16string> SubKeys(const Key& key)
    {
        std::vector<std::u16string> names;
        EXPECT_TRUE(key.ListSubKeys(names));
        return names;
    }

    static std::vector<std::u16string> ValueNames(const Key& key)
    {
        std::vector<std::u16string> names;
        EXPECT_TRUE(key.ListValues(names));
        return names;
    }

    // For an empty vector data() may be null, with a size of 0; the "empty" case in
    // ValuesKeepTypeAndBytes expects such a value to be stored.
    static bool SetBytes(Key& key, std::u16string_view name, ValueType type, const std::vector<uint8_t>& data)
    {
        return key.SetValue(name, type, data.data(), data.size());
    }

    fs::path folder_;
    std::string file_;
};

TEST_F(RegistryTest, CreateMakesMissingParentsThatExistOnTheirOwn)
{
    // One call makes three keys. Each is then opened by itself, in other spellings of upper and
    // lower case, and the empty path opens the root of the hive.
    ASSERT_TRUE(Key::Create(Hive::CurrentUser, u"SOFTWARE\\Maker\\App"));
    for (std::u16string_view path : {u"SOFTWARE", u"software\\MAKER", u"Software\\Maker\\app", u""})
        EXPECT_TRUE(Key::Open(Hive::CurrentUser, path)) << std::string(path.begin(), path.end());
    EXPECT_FALSE(Key::Open(Hive::CurrentUser, u"SOFTWARE\\Other"));

    // An empty key, without values or sub-keys, stays.
    auto app = Key::Open(Hive::CurrentUser, u"SOFTWARE\\Maker\\App");
    ASSERT_TRUE(app);
    EXPECT_TRUE(SubKeys(*app).empty());
    EXPECT_TRUE(ValueNames(*app).empty());

    // Creating an existing key opens it; names keep the spelling of their creation.
    ASSERT_TRUE(Key::Create(Hive::CurrentUser, u"software\\maker\\NEW"));
    auto maker = Key::Open(Hive::CurrentUser, u"SOFTWARE\\Maker");
    ASSERT_TRUE(maker);
    // The second Create walked through "software\\maker" in lower case, found the existing keys
    // and added only "NEW".
    EXPECT_EQ(SubKeys(*maker), (std::vector<std::u16string> {u"App", u"NEW"}));
}

TEST_F(RegistryTest, BadPathsAreRefused)
{
    // The limit holds for a single key name: exactly MaxKeyNameLength characters pass, one more is
    // refused.
    const std::u16string longest(MaxKeyNameLength, u'k');
    EXPECT_TRUE(Key::Create(Hive::CurrentUser, longest));
    // One backslash at the end is dropped, so the key is found again as "trailing". A backslash at
    // the start or two in a row would mean an empty name and are refused.
    EXPECT_TRUE(Key::Create(Hive::CurrentUser, u"trailing\\"));
    EXPECT_TRUE(Key::Open(Hive::CurrentUser, u"trailing"));
    // The length 5 is given for the last path so that it contains the NUL and the "x"; without it
    // the string would end at "nul" and be a valid name.
    for (const std::u16string& path :
         {longest + u"k", std::u16string(u"\\lead"), std::u16string(u"a\\\\b"), std::u16string(u"nul\0x", 5)}) {
        EXPECT_FALSE(Key::Create(Hive::CurrentUser, path));
        EXPECT_FALSE(Key::Open(Hive::CurrentUser, path));
    }
}

TEST_F(RegistryTest, ValuesKeepTypeAndBytes)
{
    auto key = Key::Create(Hive::CurrentUser, u"Values");
    ASSERT_TRUE(key);
    // Data comes back byte for byte, whatever the type says. "odd" is a RegSz of three bytes,
    // neither whole UTF-16 units nor terminated, and must not be padded or rejected. The "qword"
    // bytes, lowest first, stand for 2 + 2^32 = 4294967298, so a cut to 32 bits would show. The
    // empty name is a value like the others.
    const struct {
        std::u16string_view name;
        ValueType type;
        std::vector<uint8_t> data;
    } cases[] = {
        {u"sz", ValueType::RegSz, Bytes({0xE9, 0x00, 0x00, 0x00})},
        {u"odd", ValueType::RegSz, Bytes({0x41, 0x00, 0x42})},
        {u"dword", ValueType::RegDword, Bytes({5, 0, 0, 0})},
        {u"qword", ValueType::RegQword, Bytes({2, 0, 0, 0, 1, 0, 0, 0})},
        {u"binary", ValueType::RegBinary, Bytes({0x00, 0xFF, 0x00})},
        {u"empty", ValueType::RegBinary, {}},
        {u"", ValueType::RegSz, Bytes({0x78, 0x00})},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(SetBytes(*key, c.name, c.type, c.data));
    // A fresh key object reads the values from the file.
    auto reopened = Key::Open(Hive::CurrentUser, u"VALUES");
    ASSERT_TRUE(reopened);
    for (const auto& c : cases) {
        const auto value = reopened->QueryValue(c.name);
        ASSERT_TRUE(value) << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(value->type, c.type);
        EXPECT_EQ(value->data, c.data);
    }
    EXPECT_FALSE(reopened->QueryValue(u"missing"));
}

TEST_F(RegistryTest, ReplacingAValueKeepsItsNameAndPlace)
{
    auto key = Key::Create(Hive::CurrentUser, u"Order");
    ASSERT_TRUE(key);
    for (std::u16string_view name : {u"zeta", u"Alpha", u"mid"})
        ASSERT_TRUE(SetBytes(*key, name, ValueType::RegDword, Bytes({1, 0, 0, 0})));
    // Another spelling reaches the same value: type and data are replaced, while the name stays
    // "zeta" and the value stays first in the list.
    ASSERT_TRUE(SetBytes(*key, u"ZETA", ValueType::RegSz, Bytes({0x41, 0x00, 0x00, 0x00})));
    EXPECT_EQ(ValueNames(*key), (std::vector<std::u16string> {u"zeta", u"Alpha", u"mid"}));
    const auto replaced = key->QueryValue(u"Zeta");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->type, ValueType::RegSz);
    EXPECT_EQ(replaced->data, Bytes({0x41, 0x00, 0x00, 0x00}));

    // A value deleted and written again comes last.
    EXPECT_TRUE(key->DeleteValue(u"ALPHA"));
    // Already gone under its other spelling, so a second delete reports failure.
    EXPECT_FALSE(key->DeleteValue(u"alpha"));
    ASSERT_TRUE(SetBytes(*key, u"alpha", ValueType::RegDword, Bytes({2, 0, 0, 0})));
    EXPECT_EQ(ValueNames(*key), (std::vector<std::u16string> {u"zeta", u"mid", u"alpha"}));
}

TEST_F(RegistryTest, SubKeysEnumerateInCaseInsensitiveOrder)
{
    // Created out of order, so the sorted listing cannot be an accident of insertion. Names are
    // compared upper-cased: "Z" is 0x5A, "_" is 0x5F and "É" is 0xC9, which puts "été" last, and
    // "beta" comes before "Beta2" as the shorter of the two.
    for (std::u16string_view name : {u"beta", u"Gamma", u"alpha", u"Beta2", u"\u00e9t\u00e9", u"_under", u"Zulu"})
        ASSERT_TRUE(Key::Create(Hive::CurrentUser, std::u16string(u"Keys\\") + std::u16string(name)));
    // Names match case-insensitively beyond ASCII too.
    EXPECT_TRUE(Key::Open(Hive::CurrentUser, u"keys\\\u00c9T\u00c9"));
    auto keys = Key::Open(Hive::CurrentUser, u"Keys");
    ASSERT_TRUE(keys);
    // Upper-cased, "_" (0x5F) sorts after the letters.
    EXPECT_EQ(SubKeys(*keys), (std::vector<std::u16string> {u"alpha", u"beta", u"Beta2", u"Gamma", u"Zulu", u"_under",
                                                            u"\u00e9t\u00e9"}));
}

TEST_F(RegistryTest, DeletingAKeyNeedsItToHaveNoSubKeys)
{
    ASSERT_TRUE(Key::Create(Hive::CurrentUser, u"Root\\a\\b"));
    // This object stays open through the whole test, past the deletion of its key and the making
    // of a new one at the same path.
    auto b = Key::Open(Hive::CurrentUser, u"Root\\a\\b", Access::Write);
    ASSERT_TRUE(b);
    ASSERT_TRUE(SetBytes(*b, u"c", ValueType::RegDword, Bytes({1, 0, 0, 0})));

    auto root = Key::Open(Hive::CurrentUser, u"Root", Access::Write);
    ASSERT_TRUE(root);
    // "a" still holds "b", so it is refused. An empty path, which would mean the key itself, is
    // refused as well.
    EXPECT_FALSE(root->DeleteSubKey(u"a"));
    EXPECT_FALSE(root->DeleteSubKey(u"missing"));
    EXPECT_FALSE(root->DeleteSubKey(u""));
    // The path is relative to root, may go down several levels and ignores case. Only the last key
    // is deleted, and the value "c" inside it is no obstacle.
    EXPECT_TRUE(root->DeleteSubKey(u"A\\B"));
    EXPECT_FALSE(Key::Open(Hive::CurrentUser, u"Root\\a\\b"));

    // The open object refers to the deleted key, not to its path.
    EXPECT_FALSE(b->QueryValue(u"c"));
    EXPECT_FALSE(SetBytes(*b, u"c", ValueType::RegDword, Bytes({1, 0, 0, 0})));
    std::vector<std::u16string> names;
    EXPECT_FALSE(b->ListValues(names));
    // A key of the same name made again starts without the old values.
    auto again = Key::Create(Hive::CurrentUser, u"Root\\a\\b");
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->QueryValue(u"c"));
    // Even with a key at the old path again, the old object must not write into it; otherwise a
    // stale holder could change a key it never opened.
    EXPECT_FALSE(SetBytes(*b, u"c", ValueType::RegDword, Bytes({1, 0, 0, 0})));

    // From the bottom up, as "a" can go only once "b" has gone.
    EXPECT_TRUE(root->DeleteSubKey(u"a\\b"));
    EXPECT_TRUE(root->DeleteSubKey(u"a"));
    EXPECT_TRUE(SubKeys(*root).empty());
}

TEST_F(RegistryTest, ReadAccessRefusesWrites)
{
    ASSERT_TRUE(Key::Create(Hive::CurrentUser, u"k\\sub"));
    // Opened without naming an access, which gives reading only.
    auto key = Key::Open(Hive::CurrentUser, u"k");
    ASSERT_TRUE(key);
    EXPECT_FALSE(SetBytes(*key, u"v", ValueType::RegDword, Bytes({1, 0, 0, 0})));
    EXPECT_FALSE(key->DeleteSubKey(u"sub"));
    // The refused delete must also have had no effect.
    EXPECT_TRUE(Key::Open(Hive::CurrentUser, u"k\\sub"));
}

TEST_F(RegistryTest, ReadingNeverCreatesTheFile)
{
    // The root of a hive can be opened even while there is no file behind it; it simply has no
    // sub-keys or values.
    auto root = Key::Open(Hive::CurrentUser, u"");
    ASSERT_TRUE(root);
    EXPECT_TRUE(SubKeys(*root).empty());
    EXPECT_FALSE(root->QueryValue(u"v"));
    EXPECT_FALSE(Key::Open(Hive::CurrentUser, u"SOFTWARE"));
    // Asking for write access does not create anything either; that is left to Create.
    EXPECT_FALSE(Key::Open(Hive::CurrentUser, u"SOFTWARE", Access::Write));
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(RegistryTest, FileIsPrivateToItsOwner)
{
    ASSERT_TRUE(Key::Create(Hive::CurrentUser, u"k"));
    struct stat info;
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, DefaultFileFollowsXdgConfigHome)
{
    ::unsetenv("VESK_REGISTRY");
    const fs::path config = folder_ / "config";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied, because the setenv that follows may invalidate the pointer from getenv.
    const std::string saved = oldConfig ? oldConfig : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The result is kept and judged only after the variable is restored: a failing ASSERT returns
    // at once and would leave the changed value to later tests.
    const bool created = static_cast<bool>(Key::Create(Hive::CurrentUser, u"k"));
    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(created);
    // Neither folder existed before, so Create has to make them along with the file.
    const fs::path file = config / "Tolvane" / "registry.sqlite3";
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, ClassesRootIsItsOwnTree)
{
    // The same path in two hives must be two keys: each gets its own data under the same value
    // name, and neither write may show up in the other.
    auto user = Key::Create(Hive::CurrentUser, u"Shared");
    auto classes = Key::Create(Hive::ClassesRoot, u"Shared");
    ASSERT_TRUE(user && classes);
    ASSERT_TRUE(SetBytes(*user, u"v", ValueType::RegDword, Bytes({1, 0, 0, 0})));
    ASSERT_TRUE(SetBytes(*classes, u"v", ValueType::RegDword, Bytes({2, 0, 0, 0})));
    EXPECT_EQ(user->QueryValue(u"v")->data, Bytes({1, 0, 0, 0}));
    EXPECT_EQ(classes->QueryValue(u"v")->data, Bytes({2, 0, 0, 0}));
    ASSERT_TRUE(Key::Create(Hive::ClassesRoot, u"OnlyClasses"));
    EXPECT_FALSE(Key::Open(Hive::CurrentUser, u"OnlyClasses"));
}

TEST_F(RegistryTest, LocalMachineIsReadOnly)
{
    // Creating and opening for write both fail, even for the root.
    EXPECT_FALSE(Key::Create(Hive::LocalMachine, u"SOFTWARE"));
    EXPECT_FALSE(Key::Open(Hive::LocalMachine, u"", Access::Write));
    // Without a system store the hive has only its root.
    auto root = Key::Open(Hive::LocalMachine, u"");
    ASSERT_TRUE(root);
    EXPECT_TRUE(SubKeys(*root).empty());
    EXPECT_FALSE(Key::Open(Hive::LocalMachine, u"SOFTWARE"));
    // The refused calls must not have created the user's file as a side effect.
    EXPECT_FALSE(fs::exists(file_));
}

// Builds a system store under root/Tolvane/ through the per-user hive, then moves its tree over
// to the machine hive; journal is the journal mode the file is left in.
void WriteSystemStore(const fs::path& root, const char* journal, const std::string& userFile)
{
    // The per-user hive can be written and the machine hive cannot, so VESK_REGISTRY points at the
    // system path while the key is made. It is set back to userFile at the end, or the tests would
    // go on using the system store as the user's file.
    const fs::path system = root / "Tolvane" / "registry.sqlite3";
    fs::create_directories(system.parent_path());
    ::setenv("VESK_REGISTRY", system.c_str(), 1);
    {
        auto key = Key::Create(Hive::CurrentUser, u"SOFTWARE\\Maker");
        ASSERT_TRUE(key);
        // The temporary vector lives until the end of the full statement, so its data pointer is
        // valid during the call. The four bytes are "/" in UTF-16 and its terminator.
        ASSERT_TRUE(key->SetValue(u"Path", ValueType::RegSz, Bytes({0x2F, 0x00, 0x00, 0x00}).data(), 4));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(system.c_str(), &db), SQLITE_OK);
    // Rows carry the hive they belong to as a number; setting it to 1 in both tables turns the
    // user's tree into the machine's. WAL mode is recorded in the database file, so later readers
    // meet it too.
    const std::string sql = std::string("PRAGMA journal_mode = ") + journal +
                            "; UPDATE keys SET hive = 1; UPDATE vals SET hive = 1;";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ::setenv("VESK_REGISTRY", userFile.c_str(), 1);
}

TEST_F(RegistryTest, LocalMachineReadsTheSystemStore)
{
    const fs::path system = folder_ / "system" / "Tolvane" / "registry.sqlite3";
    WriteSystemStore(folder_ / "system", "DELETE", file_);
    ::chmod(system.c_str(), 0400);

    auto key = Key::Open(Hive::LocalMachine, u"software\\maker");
    ASSERT_TRUE(key);
    const auto value = key->QueryValue(u"path");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, Bytes({0x2F, 0x00, 0x00, 0x00}));
    // The store is there now, and write access is still refused.
    EXPECT_FALSE(Key::Open(Hive::LocalMachine, u"SOFTWARE\\Maker", Access::Write));
    // The machine's keys must not shine through into the user's hive.
    EXPECT_FALSE(Key::Open(Hive::CurrentUser, u"SOFTWARE"));
    ::chmod(system.c_str(), 0600);
}

// A store the administrator keeps in WAL mode, in a root-owned folder, read by any other user.
TEST_F(RegistryTest, LocalMachineReadsARootOwnedStoreInWalModeAsAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a store that another user cannot write";
    // Under /tmp, which the other user can walk into; 0755 folders and a 0644 file, all root's.
    char pattern[] = "/tmp/vesk-machine-store-XXXXXX";
    // mkdtemp makes the folder for its owner alone, so it is opened up to 0755 below before the
    // other user tries to enter.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    WriteSystemStore(root, "WAL", file_);
    ::chmod(root.c_str(), 0755);
    ::chmod((root / "Tolvane").c_str(), 0755);
    ::chmod((root / "Tolvane" / "registry.sqlite3").c_str(), 0644);
    ::setenv("XDG_CONFIG_DIRS", root.c_str(), 1);

    // Giving up root cannot be undone, so a child does it and the parent keeps the right to clean
    // up.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The group is changed first, because after setuid the process would no longer be allowed to
    // change it. The child leaves through _exit with a code for each stage, so it runs none of the
    // parent's cleanup or test reporting.
    if (child == 0) {
        // nobody: no write access anywhere near the store.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        // SQLite normally wants a shared-memory file beside a WAL database, and this user cannot
        // create one in root's folder. Opening has to work all the same.
        auto key = Key::Open(Hive::LocalMachine, u"SOFTWARE\\Maker");
        if (!key)
            ::_exit(11);
        const auto value = key->QueryValue(u"Path");
        ::_exit(value && value->data == Bytes({0x2F, 0x00, 0x00, 0x00}) ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Outside folder_, so TearDown would not remove it. It goes before the exit status is judged,
    // so a failing child does not leave it behind.
    fs::remove_all(root);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not drop privileges, 11: no key, 12: wrong value";
}

// Built by appending: GCC 12 takes "x" + std::to_string(n) for an overlapping copy.
std::string RacePath(int i, int t)
{
    // i picks one of five shared parents and t the thread's own key below it: i = 7, t = 2 gives
    // "Race\\Shared2\\t2".
    return std::string("Race\\Shared").append(std::to_string(i % 5)).append("\\t").append(std::to_string(t));
}

std::string RaceName(int i)
{
    return std::string("v").append(std::to_string(i));
}

TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing)
{
    // Four threads times fifty writes make 200 values in 20 keys. Each key receives ten of them;
    // thread 2, for instance, writes v2, v7 and so on to v47 under Shared2.
    constexpr int Threads = 4;
    constexpr int PerThread = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        // t is captured by value, as the loop changes it while the threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < PerThread; ++i) {
                // Every thread also creates the same new parents at the same time.
                const std::string path = RacePath(i, t);
                // Widening character by character is enough, since the paths are plain ASCII.
                auto key = Key::Create(Hive::CurrentUser, std::u16string(path.begin(), path.end()));
                const uint8_t byte = static_cast<uint8_t>(i);
                const std::string name = RaceName(i);
                // A failing ASSERT ends only this thread's function; the other threads go on, and
                // the check after the join finds the values that are missing.
                ASSERT_TRUE(key);
                ASSERT_TRUE(key->SetValue(std::u16string(name.begin(), name.end()), ValueType::RegBinary, &byte, 1));
            }
        });
    }
    // All writers must be done before reading back, or a value not yet written would look lost.
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < Threads; ++t) {
        for (int i = 0; i < PerThread; ++i) {
            const std::string path = RacePath(i, t);
            const std::string name = RaceName(i);
            auto key = Key::Open(Hive::CurrentUser, std::u16string(path.begin(), path.end()));
            ASSERT_TRUE(key);
            const auto value = key->QueryValue(std::u16string(name.begin(), name.end()));
            ASSERT_TRUE(value) << path << " " << name;
            // Each value holds its own i, so a write that landed under the wrong name would show
            // here.
            EXPECT_EQ(value->data, Bytes({static_cast<uint8_t>(i)}));
        }
    }
    auto race = Key::Open(Hive::CurrentUser, u"Race");
    ASSERT_TRUE(race);
    // Exactly five: threads that created the same parent at the same moment must have ended up
    // sharing one key, not made duplicates.
    EXPECT_EQ(SubKeys(*race).size(), 5u);
}

} // namespace
} // namespace Platform::Registry
