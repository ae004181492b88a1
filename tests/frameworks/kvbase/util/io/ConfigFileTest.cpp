// Test labels: threaded
#include "kvbase/util/io/ConfigFile.h"

#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace Util {
namespace {

namespace fs = std::filesystem;
using Platform::Registry::Access;
using Platform::Registry::Hive;
using Platform::Registry::Key;
using Platform::Registry::Value;
using Platform::Registry::ValueType;
using Bytes = std::vector<uint8_t>;

// Both constants name the same key. ConfigFile turns the slashes into backslashes, while the
// direct registry calls below are given backslashes from the start.
const char* const Root = "SOFTWARE/Maker/App";
const char16_t* const WideRoot = u"SOFTWARE\\Maker\\App";

// Every test gets its own hive file under the test scratch folder.
class ConfigFileTest : public ::testing::Test {
protected:
    // Runs before each test body. Both variables must be set before the first registry access, or
    // the test would work on whatever hive the environment names.
    void SetUp() override
    {
        const char* tmp = std::getenv("VESK_TEST_TMP");
        folder_ = fs::path(tmp ? tmp : "/tmp") /
                  ("configfile-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                   std::to_string(::getpid()));
        // A crashed run with the same process id may have left this folder behind, and its old
        // values would upset tests that expect a fresh hive.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ::setenv("VESK_REGISTRY", (folder_ / "registry.sqlite3").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (folder_ / "system").c_str(), 1);
    }

    void TearDown() override
    {
        ::unsetenv("VESK_REGISTRY");
        ::unsetenv("XDG_CONFIG_DIRS");
        fs::remove_all(folder_);
    }

    // The raw value below the root, as the registry holds it.
    static std::optional<Value> Raw(std::u16string_view key, std::u16string_view name)
    {
        const auto opened = Key::Open(Hive::CurrentUser, key);
        // A missing key and a missing value both come back as nullopt, so a caller that cares
        // which it was must open the key itself.
        return opened ? opened->QueryValue(name) : std::nullopt;
    }

    // Stores bytes as given, without going through ConfigFile, so that a test can set up a value
    // of any type. A failing ASSERT here returns from this helper only and not from the test that
    // called it.
    static void Plant(std::u16string_view name, ValueType type, const Bytes& data)
    {
        const auto key = Key::Create(Hive::CurrentUser, WideRoot);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->SetValue(name, type, data.data(), data.size()));
    }

    // Members are built before SetUp runs, so this relies on the registry path being looked up
    // when the store is used and not when it is constructed.
    ConfigFile store_ {Root};
    fs::path folder_;
};

// SplitPath is static and works on text alone, so this test needs no hive and no fixture.
TEST(ConfigFileSplitPathTest, SeparatorsAndLiteralSlashes)
{
    // The last separator divides key from value name, and slash and backslash both separate. A
    // backslash directly before a slash makes that slash part of the name: in the fifth row
    // a\/b/c\/d splits at its middle slash only, giving the subkey a/b and the value c/d. A root
    // that already ends in a backslash gets no second one, and a trailing separator leaves the
    // value name empty.
    const struct {
        const char* root;
        const char* name;
        const char* key;
        const char* value;
    } cases[] = {
        {"SOFTWARE\\Maker\\App", "Option/AudioDevice.Name", "SOFTWARE\\Maker\\App\\Option", "AudioDevice.Name"},
        {"SOFTWARE\\Maker\\App", "a\\/b", "SOFTWARE\\Maker\\App", "a/b"},
        {"SOFTWARE\\Maker\\App", "plain", "SOFTWARE\\Maker\\App", "plain"},
        {"SOFTWARE/Maker", "x\\y/z", "SOFTWARE\\Maker\\x\\y", "z"},
        {"SOFTWARE/Maker", "a\\/b/c\\/d", "SOFTWARE\\Maker\\a/b", "c/d"},
        {"SOFTWARE\\Maker\\", "sub/v", "SOFTWARE\\Maker\\sub", "v"},
        {"SOFTWARE\\Maker", "sub/", "SOFTWARE\\Maker\\sub", ""},
    };
    for (const auto& c : cases) {
        const auto [key, value] = ConfigFile::SplitPath(c.root, c.name);
        EXPECT_EQ(key, c.key) << c.root << " + " << c.name;
        EXPECT_EQ(value, c.value) << c.root << " + " << c.name;
    }
    EXPECT_EQ(ConfigFile("SOFTWARE/Maker/App").GetRoot(), "SOFTWARE\\Maker\\App");
}

TEST_F(ConfigFileTest, WritesStoreTheRegistryForm)
{
    // Each lambda must write under the name in its own row, because the loop looks the result up
    // by that name. Numbers are stored little-endian: 4294967298 is 2^32 + 2, hence a low word of
    // 2 and a high word of 1. Text is stored as UTF-16 with a two-byte terminator, so the UTF-8
    // pair C3 A9 becomes E9 00 and then 00 00, and empty text is the terminator alone.
    const struct {
        const char* name;
        std::function<bool(ConfigFile&)> write;
        ValueType type;
        Bytes data;
    } cases[] = {
        {"float",
         [](ConfigFile& s) {
             s.SetFloat("float", 1.5f);
             return true;
         },
         ValueType::RegBinary,
         {0x00, 0x00, 0xC0, 0x3F}},
        {"true", [](ConfigFile& s) { return s.SetBool("true", true); }, ValueType::RegDword, {1, 0, 0, 0}},
        {"false", [](ConfigFile& s) { return s.SetBool("false", false); }, ValueType::RegDword, {0, 0, 0, 0}},
        {"int", [](ConfigFile& s) { return s.SetInt("int", -2); }, ValueType::RegDword, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"uint", [](ConfigFile& s) { return s.SetUInt("uint", 0x01020304u); }, ValueType::RegDword, {4, 3, 2, 1}},
        {"uint64",
         [](ConfigFile& s) { return s.SetUInt64("uint64", 4294967298ull); },
         ValueType::RegQword,
         {2, 0, 0, 0, 1, 0, 0, 0}},
        {"e-acute",
         [](ConfigFile& s) { return s.SetString("e-acute", "\xC3\xA9"); },
         ValueType::RegSz,
         {0xE9, 0x00, 0x00, 0x00}},
        {"empty-text", [](ConfigFile& s) { return s.SetString("empty-text", ""); }, ValueType::RegSz, {0, 0}},
        {"binary",
         [](ConfigFile& s) {
             return s.SetBinary("binary", Bytes {0, 1, 0xFF});
         },
         ValueType::RegBinary,
         {0, 1, 0xFF}},
        {"pointer", [](ConfigFile& s) { return s.SetBinary("pointer", "ab", 2); }, ValueType::RegBinary, {'a', 'b'}},
        {"no-bytes", [](ConfigFile& s) { return s.SetBinary("no-bytes", Bytes {}); }, ValueType::RegBinary, {}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.write(store_)) << c.name;
        const std::string name = c.name;
        // The names in the table are plain ASCII, so widening them char by char gives correct
        // UTF-16.
        const auto raw = Raw(WideRoot, std::u16string(name.begin(), name.end()));
        ASSERT_TRUE(raw) << c.name;
        EXPECT_EQ(raw->type, c.type) << c.name;
        EXPECT_EQ(raw->data, c.data) << c.name;
    }
}

TEST_F(ConfigFileTest, ReadsAnswerTheValueOrTheDefault)
{
    // Compares bits because the expected value is a tiny denormal. The two stored bytes 00 80 fill
    // the low end and the rest stays zero, which gives 0x00008000.
    const auto floatBits = [](const ConfigFile& s) { return std::bit_cast<uint32_t>(s.GetFloat("v", 9.0f)); };
    // The stored type must match the getter, or the default is returned. Integers also need the
    // exact size, four bytes for a dword and eight for a qword. Floats are lenient: missing bytes
    // count as zero and bytes after the fourth are ignored. Text needs no terminator, stops at its
    // first zero and drops an odd last byte, but half a surrogate pair makes the whole text
    // unreadable. The full pair D83D DE00 becomes the four UTF-8 bytes F0 9F 98 80.
    const struct {
        const char* what;
        std::optional<ValueType> type; // nothing: the value is missing
        Bytes data;
        // Answers true when the read went as expected. Where a value is stored, the default passed
        // in differs from its content, so falling back and reading can be told apart.
        std::function<bool(const ConfigFile&)> check;
    } cases[] = {
        {"int of text", ValueType::RegSz, {0x31, 0, 0, 0}, [](auto& s) { return s.GetInt("v", -7) == -7; }},
        {"text of dword", ValueType::RegDword, {1, 0, 0, 0}, [](auto& s) { return s.GetString("v", "d") == "d"; }},
        {"float of dword",
         ValueType::RegDword,
         {0, 0, 0xC0, 0x3F},
         [](auto& s) { return s.GetFloat("v", 2.f) == 2.f; }},
        {"float of two bytes", ValueType::RegBinary, {0x00, 0x80}, [&](auto& s) { return floatBits(s) == 0x8000u; }},
        {"float of no bytes", ValueType::RegBinary, {}, [](auto& s) { return s.GetFloat("v", 2.f) == 0.f; }},
        {"float of six bytes",
         ValueType::RegBinary,
         {0, 0, 0xC0, 0x3F, 1, 1},
         [](auto& s) { return s.GetFloat("v", 2.f) == 1.5f; }},
        {"bool of dword 5", ValueType::RegDword, {5, 0, 0, 0}, [](auto& s) { return s.GetBool("v", false); }},
        {"bool of dword 0", ValueType::RegDword, {0, 0, 0, 0}, [](auto& s) { return !s.GetBool("v", true); }},
        {"bool of qword",
         ValueType::RegQword,
         {1, 0, 0, 0, 0, 0, 0, 0},
         [](auto& s) { return !s.GetBool("v", false); }},
        {"int of short dword", ValueType::RegDword, {1, 0, 0}, [](auto& s) { return s.GetInt("v", -7) == -7; }},
        {"uint of long dword", ValueType::RegDword, {1, 0, 0, 0, 0}, [](auto& s) { return s.GetUInt("v", 7u) == 7u; }},
        {"uint of int bits",
         ValueType::RegDword,
         {0xFE, 0xFF, 0xFF, 0xFF},
         [](auto& s) { return s.GetUInt("v", 0) == 0xFFFFFFFEu && s.GetInt("v", 0) == -2; }},
        {"uint64 above 32 bits",
         ValueType::RegQword,
         {2, 0, 0, 0, 1, 0, 0, 0},
         [](auto& s) { return s.GetUInt64("v", 0) == 4294967298ull; }},
        {"uint64 of short qword", ValueType::RegQword, {2, 0, 0, 0}, [](auto& s) { return s.GetUInt64("v", 3) == 3; }},
        {"uint64 of dword", ValueType::RegDword, {2, 0, 0, 0}, [](auto& s) { return s.GetUInt64("v", 3) == 3; }},
        {"text without terminator",
         ValueType::RegSz,
         {0x41, 0, 0x42, 0},
         [](auto& s) { return s.GetString("v", "d") == "AB"; }},
        {"text of odd size", ValueType::RegSz, {0x41, 0, 0x42}, [](auto& s) { return s.GetString("v", "d") == "A"; }},
        {"text of no bytes", ValueType::RegSz, {}, [](auto& s) { return s.GetString("v", "d") == ""; }},
        {"text up to its first 0",
         ValueType::RegSz,
         {0x41, 0, 0, 0, 0x42, 0},
         [](auto& s) { return s.GetString("v", "d") == "A"; }},
        {"text beyond 16 bits",
         ValueType::RegSz,
         {0x3D, 0xD8, 0x00, 0xDE, 0, 0},
         [](auto& s) { return s.GetString("v", "d") == "\xF0\x9F\x98\x80"; }},
        {"text of a lone surrogate",
         ValueType::RegSz,
         {0x3D, 0xD8, 0, 0},
         [](auto& s) { return s.GetString("v", "d") == "d"; }},
        {"missing", std::nullopt, {}, [](auto& s) { return s.GetInt("v", 4) == 4 && s.GetString("v", "d") == "d"; }},
    };
    for (const auto& c : cases) {
        const auto key = Key::Create(Hive::CurrentUser, WideRoot);
        ASSERT_TRUE(key);
        // Rows share one value name, so the previous row's value has to go first; otherwise the
        // row without a type would find it.
        key->DeleteValue(u"v");
        if (c.type) {
            ASSERT_TRUE(key->SetValue(u"v", *c.type, c.data.data(), c.data.size()));
        }
        EXPECT_TRUE(c.check(store_)) << c.what;
    }
}

TEST_F(ConfigFileTest, BinaryReadEmptiesTheVectorOnAMiss)
{
    Plant(u"bin", ValueType::RegBinary, {1, 2, 3});
    Plant(u"text", ValueType::RegSz, {0x41, 0, 0, 0});
    Bytes data {9, 9};
    // The old content of the vector is replaced, not extended: the two nines are gone afterwards.
    store_.GetBinary("bin", data);
    EXPECT_EQ(data, (Bytes {1, 2, 3}));
    store_.GetBinary("text", data);
    EXPECT_TRUE(data.empty());
    // Filled again because the previous read left it empty, and the next check would then pass
    // without the vector being touched.
    data = {9};
    store_.GetBinary("missing", data);
    EXPECT_TRUE(data.empty());
}

TEST_F(ConfigFileTest, ValuesRoundTripThroughTheFile)
{
    ASSERT_TRUE(store_.SetString("Option/AudioDevice.Name", "Caf\xC3\xA9 \xE2\x82\xAC"));
    ASSERT_TRUE(store_.SetInt("Option/Count", -12345));
    // The top bit is set, so a detour through a signed or 32-bit type would show.
    ASSERT_TRUE(store_.SetUInt64("Big", 0xFEDCBA9876543210ull));
    store_.SetFloat("Gain", -0.25f);
    // Another store object on the same root sees it all; names match case-insensitively.
    const ConfigFile other("SOFTWARE\\maker\\APP");
    EXPECT_EQ(other.GetString("OPTION\\audiodevice.name", ""), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(other.GetInt("option/count", 0), -12345);
    EXPECT_EQ(other.GetUInt64("big", 0), 0xFEDCBA9876543210ull);
    EXPECT_EQ(other.GetFloat("gain", 0.f), -0.25f);
    // The path prefix became a real subkey, and the value name keeps its dot.
    EXPECT_TRUE(Raw(u"SOFTWARE\\Maker\\App\\Option", u"AudioDevice.Name"));

    // A write replaces a value of any type.
    ASSERT_TRUE(store_.SetBool("Option/Count", true));
    EXPECT_TRUE(store_.GetBool("Option/Count", false));
    ASSERT_TRUE(store_.SetString("Option/Count", "x"));
    // The dword was replaced by text under the same name, so an integer read no longer finds its
    // type and gives the default.
    EXPECT_EQ(store_.GetInt("Option/Count", 7), 7);
    std::vector<String> values;
    store_.ListValues(values, "Option");
    // Count was written three times with three types and is still listed once, in its original
    // place after the first value.
    EXPECT_EQ(values, (std::vector<String> {"AudioDevice.Name", "Count"}));
}

TEST_F(ConfigFileTest, KeysAreCreatedWithParentsAndDeletedOnlyWhenEmpty)
{
    // One write creates both missing keys, a and then b inside it.
    ASSERT_TRUE(store_.SetInt("a/b/c", 1));
    EXPECT_TRUE(Key::Open(Hive::CurrentUser, u"SOFTWARE\\Maker\\App\\a"));
    const auto raw = Raw(u"SOFTWARE\\Maker\\App\\a\\b", u"c");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->data, (Bytes {1, 0, 0, 0}));

    // Key a still holds the subkey b, so the delete is refused and everything below stays.
    EXPECT_FALSE(store_.DeleteKey("a"));
    EXPECT_EQ(store_.GetInt("a/b/c", 0), 1);
    // Only subkeys stand in the way of a delete: a/b still holds the value c, and the value goes
    // with it.
    EXPECT_TRUE(store_.DeleteKey("a/b"));
    EXPECT_FALSE(Key::Open(Hive::CurrentUser, u"SOFTWARE\\Maker\\App\\a\\b"));
    EXPECT_EQ(store_.GetInt("a/b/c", 0), 0);
    EXPECT_FALSE(store_.DeleteKey("a/b"));
    // This works now that b is gone, so a tree has to be deleted from its leaves upwards.
    EXPECT_TRUE(store_.DeleteKey("a"));
    // The name addresses a value; deleting the empty name never removes the root.
    EXPECT_FALSE(store_.DeleteKey(""));
    EXPECT_TRUE(Key::Open(Hive::CurrentUser, WideRoot));
}

TEST_F(ConfigFileTest, DeleteValueAnswersWhetherOneWasDeleted)
{
    ASSERT_TRUE(store_.SetInt("k/v", 1));
    EXPECT_TRUE(store_.DeleteValue("K/V"));
    EXPECT_EQ(store_.GetInt("k/v", 5), 5);
    EXPECT_FALSE(store_.DeleteValue("k/v"));
    // A missing key answers false just as a missing value does, and neither is treated as an
    // error.
    EXPECT_FALSE(store_.DeleteValue("missing/v"));
}

TEST_F(ConfigFileTest, Listings)
{
    // Starts with an entry to show that a listing clears the vector even when it finds nothing. An
    // empty name stands for the root itself, which has not been created yet.
    std::vector<String> keys {"stale"};
    store_.ListKeys(keys, "");
    EXPECT_TRUE(keys.empty());

    // The escaped slash makes a single key named a/b, while mid/x/v makes two nested keys.
    for (const char* name : {"zeta/v", "Alpha/v", "mid/x/v", "a\\/b/v"})
        ASSERT_TRUE(store_.SetInt(name, 1));
    for (const char* name : {"second", "first", "third"})
        ASSERT_TRUE(store_.SetInt(name, 1));
    store_.ListKeys(keys, "");
    // Keys come back sorted without regard to case; by plain character codes Alpha would come
    // before a/b. Only direct children are listed, so x does not appear beside mid.
    EXPECT_EQ(keys, (std::vector<String> {"a/b", "Alpha", "mid", "zeta"}));
    store_.ListKeys(keys, "MID");
    EXPECT_EQ(keys, (std::vector<String> {"x"}));
    // The name given to a listing follows the same escape rule, so a key with a slash in its name
    // is reachable only with the backslash before it.
    store_.ListValues(keys, "a\\/b");
    EXPECT_EQ(keys, (std::vector<String> {"v"}));
    store_.ListKeys(keys, "missing");
    EXPECT_TRUE(keys.empty());

    std::vector<String> values;
    store_.ListValues(values, "");
    // Values come in the order they were first written, unlike keys, which are sorted.
    EXPECT_EQ(values, (std::vector<String> {"second", "first", "third"}));

    // A name too long for the listing's buffer ends the listing there.
    ASSERT_TRUE(store_.SetInt(String(std::string(1024, 'n').c_str()), 1));
    ASSERT_TRUE(store_.SetInt("after", 1));
    store_.ListValues(values, "");
    // Both the 1024-character name and the later value are missing from the result, though the
    // vector otherwise looks complete. A caller can't take the listing as proof that a value
    // doesn't exist; reading by name still finds it.
    EXPECT_EQ(values, (std::vector<String> {"second", "first", "third"}));
    EXPECT_EQ(store_.GetInt("after", 0), 1);
}

TEST_F(ConfigFileTest, CopyValueCopiesTypeAndBytes)
{
    // The source has another root and another hive. CopyValue applies the same relative name to
    // both stores.
    ConfigFile source("SOFTWARE/Maker/Old", Hive::ClassesRoot);
    ASSERT_TRUE(source.SetBinary("x/raw", Bytes {1, 2, 3}));
    ASSERT_TRUE(source.SetString("x/text", "t"));
    ASSERT_TRUE(store_.SetInt("x/kept", 42));

    store_.CopyValue("x/raw", source);
    store_.CopyValue("x/text", source);
    // A value missing in the source leaves the target's own value alone, so existing settings
    // survive a copy.
    store_.CopyValue("x/kept", source); // the source lacks it
    const auto raw = Raw(u"SOFTWARE\\Maker\\App\\x", u"raw");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->type, ValueType::RegBinary);
    EXPECT_EQ(raw->data, (Bytes {1, 2, 3}));
    EXPECT_EQ(store_.GetString("x/text", ""), "t");
    EXPECT_EQ(store_.GetInt("x/kept", 0), 42);

    store_.CopyValue("y/missing", source);
    std::vector<String> keys;
    store_.ListKeys(keys, "");
    // The failed copy did not create the key y as a side effect.
    EXPECT_EQ(keys, (std::vector<String> {"x"}));
}

TEST_F(ConfigFileTest, TextThatIsNotUtf8IsRefused)
{
    ASSERT_TRUE(store_.SetString("k/v", "old"));
    // The byte FF cannot occur in UTF-8. The text is checked before anything is stored, so the
    // refused write leaves the old value in place.
    EXPECT_FALSE(store_.SetString("k/v", "bad \xFF"));
    EXPECT_EQ(store_.GetString("k/v", ""), "old");
    // C3 opens a two-byte sequence whose second byte is missing. Here the value name is bad and in
    // the next line the key name; either one refuses the write.
    EXPECT_FALSE(store_.SetInt("k/\xC3", 1));
    EXPECT_FALSE(store_.SetInt("\xFF/v", 1));
    // Reading under such a name is not an error; it gives the default like any other miss.
    EXPECT_EQ(store_.GetInt("k/\xC3", 3), 3);
    // Nothing landed on the default value instead.
    EXPECT_FALSE(Raw(u"SOFTWARE\\Maker\\App\\k", u""));
    EXPECT_FALSE(Raw(WideRoot, u""));
}

TEST_F(ConfigFileTest, LocalMachineStoreRefusesWrites)
{
    ConfigFile machine(Root, Hive::LocalMachine);
    // Writes to this hive report false instead of throwing, so a caller that ignores the result
    // would never notice.
    EXPECT_FALSE(machine.SetInt("v", 1));
    EXPECT_FALSE(machine.SetString("k/v", "x"));
    EXPECT_FALSE(machine.DeleteValue("v"));
    EXPECT_EQ(machine.GetInt("v", 3), 3);
    machine.CopyValue("v", store_);
    EXPECT_EQ(machine.GetInt("v", 3), 3);
}

// Two processes write many distinct values into one fresh hive at once; none may be lost.
TEST_F(ConfigFileTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int Processes = 2;
    constexpr int PerProcess = 300;
    std::vector<pid_t> children;
    for (int p = 0; p < Processes; ++p) {
        // The child inherits a copy of the whole test process, including the environment that
        // names the hive, so both children open the same file.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each child builds its own store after the fork. It must end with _exit below:
            // returning would run TearDown and delete the folder the others are using, and then
            // carry on with the remaining tests.
            ConfigFile store(Root);
            int failures = 0;
            for (int i = 0; i < PerProcess; ++i) {
                // Both write into one shared key as well as into keys of their own.
                const String shared = String("Shared/p%1_%2").ArgInt(p).ArgInt(i);
                // The remainder spreads the values over seven keys for each process: p = 1 and i =
                // 9 gives Process1/Group2/v9.
                const String own = String("Process%1/Group%2/v%3").ArgInt(p).ArgInt(i % 7).ArgInt(i);
                // A gtest failure recorded in the child would stay in the child's memory. Failures
                // are counted instead and reach the parent through the exit status.
                failures += store.SetInt(shared, i) ? 0 : 1;
                // The number tells the processes apart: p = 1 and i = 9 stores 1000009. As i stays
                // below 300, the two ranges cannot overlap.
                failures += store.SetUInt64(own, 1000000ull * p + i) ? 0 : 1;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        // All children must be finished before the counting starts, or values not yet written
        // would be taken for lost ones.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal is
        // caught by the first test.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int missing = 0;
    for (int p = 0; p < Processes; ++p) {
        for (int i = 0; i < PerProcess; ++i) {
            // The names must be built exactly as in the child. The default -1 lies outside the
            // written numbers, so a lost value can't pass for a stored one.
            missing += store_.GetInt(String("Shared/p%1_%2").ArgInt(p).ArgInt(i), -1) == i ? 0 : 1;
            missing += store_.GetUInt64(String("Process%1/Group%2/v%3").ArgInt(p).ArgInt(i % 7).ArgInt(i), 0) ==
                               1000000ull * p + i
                           ? 0
                           : 1;
        }
    }
    EXPECT_EQ(missing, 0);
    std::vector<String> values;
    store_.ListValues(values, "Shared");
    // 2 * 300 = 600 names in the shared key. The reads above would miss a name stored twice, but
    // the listing would be too long.
    EXPECT_EQ(values.size(), static_cast<size_t>(Processes * PerProcess));
}

} // namespace
} // namespace Util
