/*
 * Crashes real child processes and checks what the crash client leaves behind: a dump, a
 * configuration and a started reporter. The fixture turns reporting on and points the client's
 * locations into a scratch folder, with a shell script as the reporter. Crashing bodies run
 * through InChild, so the test process survives to read the files. A flag shared with the replaced
 * allocator turns an allocation after the crash into an exit status of its own. The other tests
 * cover switched-off reporting, thread slots, upload addresses and the recovery keys, which a
 * client applies to the settings and then removes.
 */
#include "standalone/crash/CrashReporterClient.h"
#include "standalone/crash/CrashRecoveryKeys.h"

#include "crashreporter/CrashConfigFile.h"
#include "kvbase/util/io/ConfigFile.h"

#include "support/Eventually.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/ReplacedAllocator.h"

// After the crash the program allocates nothing: an allocation then ends it with 99.
namespace {
// Set in the forked child only, which has its own copy, so the test process goes on allocating.
std::atomic<bool> gNoMoreAllocations {false};
}

void* ReplacedAllocator::Allocate(std::size_t size, std::size_t alignment)
{
    // _exit runs no exit handlers, which might allocate again. 99 differs from the status a
    // reported crash ends with, so an allocation shows up as a wrong exit code.
    if (gNoMoreAllocations.load())
        ::_exit(99);
    return SystemBlock(size, alignment);
}
void ReplacedAllocator::Free(void* block) noexcept
{
    // Freeing is not checked: after the crash only an allocation ends the process.
    std::free(block);
}

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class CrashReporterClientTest : public ::testing::Test, protected TestHive::Private {
protected:
    void SetUp() override
    {
        // Has to be set before a client is constructed; with 0 here the client installs no
        // handler.
        Util::ConfigFile(String("SOFTWARE/Tolvane")).SetUInt(String("CrashReporterEnabled"), 1);
        locations.dumpFolder = (scratch.path / "dumps").string();
        locations.helper = CRASH_DUMP_PROGRAM;
        locations.reporter = (scratch.path / "reporter").string();
        locations.recoveryKeys = (scratch.path / "keys").string();
        // Plain http is kept only because the server is this machine, the rule that
        // UploadAddressesOtherThanHttpsAreDropped checks.
        locations.uploadUrl = "http://127.0.0.1:9/submitcrash/submitcrash.py";
        // The reporter stand-in keeps what it was started with.
        std::ofstream(locations.reporter)
            << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + (scratch.path / "started.tmp").string() + "\"\nmv \"" +
                   (scratch.path / "started.tmp").string() + "\" \"" + (scratch.path / "started").string() + "\"\n";
        // The script writes under a temporary name and then renames, so the file "started" is
        // complete as soon as it exists. Without the execute bit it could not be started.
        fs::permissions(locations.reporter, fs::perms::owner_all);
    }

    // Runs body in a child process and answers how it ended.
    static int InChild(const std::function<void()>& body)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            // A body that returns ends in _exit(0), so the child never runs on into the test
            // framework and the fixture's destructors are left to the parent.
            body();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The raw wait status, not an exit code: callers take it apart with WIFEXITED or
        // WIFSIGNALED first.
        return status;
    }

    std::vector<fs::path> Files(const std::string& prefix, const std::string& suffix) const
    {
        std::vector<fs::path> found;
        std::error_code error;
        // A missing folder sets the error and gives an empty range, so the answer is an empty list
        // and not an exception.
        for (const auto& entry : fs::directory_iterator(scratch.path / "dumps", error)) {
            const std::string name = entry.path().filename().string();
            // The size check comes before the subtraction below, which would wrap around for a
            // name shorter than the suffix.
            if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                found.push_back(entry.path());
        }
        return found;
    }

    ScratchFolder scratch {"crash-client"};
    CrashReporterClient::Locations locations;
};

// A real fault: a store to a page that allows none.
[[gnu::noinline]] void CrashHere()
{
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Set after the mapping and right before the store, so everything from the fault on is
    // covered. The volatile access keeps the compiler from dropping a store whose result nobody
    // reads.
    gNoMoreAllocations = true;
    *static_cast<volatile int*>(page) = 1;
}

// A crash of a registered thread: the helper writes the dump and the configuration and starts the
// reporter with the configuration's path alone; the crashed process allocates nothing meanwhile.
TEST_F(CrashReporterClientTest, ARegisteredThreadsCrashIsReported)
{
    const int status = InChild([&] {
        // Constructed inside the child, so the crash handler is never installed in the test
        // process.
        CrashReporterClient client(String("Vesk2"), String("2.01"), String("363"), false, locations);
        client.SetDisplayName(String("Tolvane Vesk 2"));
        client.SetServerParameter("REFCON_ID", "");
        client.RegisterThread();
        CrashHere();
    });
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    // The child exits by itself instead of dying from the signal: 128 + 11 = 139 on Linux. A 99
    // would mean that something allocated after the fault.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGSEGV);

    const auto dumps = Files("", ".dmp");
    ASSERT_EQ(dumps.size(), 1u);
    // Where the machine forbids tracing, the dump says so and the report goes on without stacks.
    const std::string dump = ReadAll(dumps[0]);
    if (dump.find("stacks unavailable") == std::string::npos) {
        // CrashHere is marked noinline so that it keeps a frame of its own, whose name can be
        // looked for here.
        EXPECT_NE(dump.find("CrashHere"), std::string::npos) << dump;
    }
    const auto configs = Files("Config-", "");
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0].filename().string().size(), std::string("Config-XXXXXX").size());
    // Exactly 0600: the comparison also fails if the group or others gain a single bit.
    EXPECT_EQ(fs::status(configs[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    Crash::CrashConfigFile config;
    ASSERT_TRUE(config.Load(String(configs[0].string().c_str())));
    // The folder is written with a trailing slash that the location itself lacks. The id is the
    // dump's file name without .dmp, which ties the configuration to the one dump found above.
    const std::pair<const char*, std::string> records[] = {
        {"BreakpadProduct", "Vesk2"},
        {"BreakpadProductDisplay", "Tolvane Vesk 2"},
        {"BreakpadVendor", "Tolvane, Inc."},
        {"BreakpadURL", locations.uploadUrl},
        {"MinidumpDir", locations.dumpFolder + "/"},
        {"MinidumpID", dumps[0].stem().string()},
    };
    for (const auto& [key, value] : records)
        EXPECT_EQ(std::string(config.Get(String(key)).CStr()), value) << key;
    // rfind from position 0 tests for a prefix: version and build are joined by a "b", and
    // whatever follows is left open.
    EXPECT_EQ(std::string(config.Get(String("BreakpadVersion")).CStr()).rfind("2.01b363", 0), 0u);
    // A parameter without a value is not written.
    EXPECT_TRUE(config.GetServerParameter(String("REFCON_ID")).IsNull());

    // The reporter is a process of its own and may still be running when the child has ended,
    // hence the wait.
    ASSERT_TRUE(TestSupport::Eventually([&] { return fs::exists(scratch.path / "started"); }));
    // The script prints its argument count first, so the leading 1 proves that the path was the
    // only argument.
    EXPECT_EQ(ReadAll(scratch.path / "started"), "1\n" + configs[0].string() + "\n");
    // The crash asked the next start for nothing: one line feed.
    EXPECT_EQ(ReadAll(scratch.path / "keys"), "\n");
}

TEST_F(CrashReporterClientTest, AnUnregisteredThreadsCrashTakesTheDefaultAction)
{
    const int status = InChild([&] {
        CrashReporterClient client(String("Vesk2"), String("2.01"), String("363"), false, locations);
        client.RegisterThread();
        // Only the child's main thread is registered; the fault happens in a second one.
        std::thread([] { CrashHere(); }).join();
    });
    // Killed by the signal itself, where a reported crash would have exited with 139.
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_TRUE(Files("", ".dmp").empty());
}

TEST_F(CrashReporterClientTest, DisabledClientsInstallNothing)
{
    Util::ConfigFile(String("SOFTWARE/Tolvane")).SetUInt(String("CrashReporterEnabled"), 0);
    CrashReporterClient client(String("Vesk2"), String("2.01"), String("363"), false, locations);
    client.RegisterThread();
    EXPECT_FALSE(client.HasHandler());
    // Not even the dump folder is created while reporting is off.
    EXPECT_FALSE(fs::exists(locations.dumpFolder));
}

TEST_F(CrashReporterClientTest, ThreadSlotsAndTheirOverflow)
{
    CrashReporterClient client(String("Vesk2"), String("2.01"), String("363"), false, locations);
    client.RegisterThread();
    client.RegisterThread();
    EXPECT_TRUE(client.HasHandler());
    // A second registration raises the count of the thread's slot and takes no new one; otherwise
    // the loop below would already overflow.
    EXPECT_EQ(client.GetThreadCount(static_cast<pid_t>(::gettid())), 2u);
    EXPECT_FALSE(client.Accepts(1));
    // Starts at 1 because this thread holds a slot. The threads have ended by the time the loop is
    // over, yet their slots stay taken, so the next registration is the first to be lost.
    for (int i = 1; i < CrashReporterClient::kThreadSlots; ++i)
        std::thread([&] { client.RegisterThread(); }).join();
    EXPECT_EQ(client.GetOverflowCount(), 0u);
    std::thread([&] { client.RegisterThread(); }).join();
    EXPECT_EQ(client.GetOverflowCount(), 1u);
    // With a registration lost, every thread counts as registered.
    EXPECT_TRUE(client.Accepts(1));
}

TEST_F(CrashReporterClientTest, RecoveryKeysApplyOnceAndOnlyBelowTheProductsSettings)
{
    std::ofstream(locations.recoveryKeys) << "SOFTWARE/Tolvane/Vesk2\tSafeMode\n"
                                             "SOFTWARE/Tolvane/Vesk2\tA\tB\n"
                                             "SOFTWARE/Other\tOwned\n"
                                             "just one field\n";
    {
        CrashReporterClient client(String("Vesk2"), String("2.01"), String("363"), false, locations);
    }
    // Of the four lines only the first applies, and its setting becomes 1. The others have three
    // fields, a path outside the product's settings, or no tab.
    EXPECT_EQ(Util::ConfigFile(String("SOFTWARE/Tolvane/Vesk2")).GetUInt(String("SafeMode"), 0), 1u);
    EXPECT_EQ(Util::ConfigFile(String("SOFTWARE/Tolvane/Vesk2")).GetUInt(String("A"), 0), 0u);
    EXPECT_EQ(Util::ConfigFile(String("SOFTWARE/Other")).GetUInt(String("Owned"), 0), 0u);
    // The file is gone after one client, so a later start finds nothing to apply again.
    EXPECT_FALSE(fs::exists(locations.recoveryKeys));
}

TEST_F(CrashReporterClientTest, RecoveryKeysAreNeverReadOrWrittenThroughALink)
{
    const fs::path target = scratch.path / "elsewhere";
    // A well-formed line, so it would be applied if the link were followed.
    std::ofstream(target) << "SOFTWARE/Tolvane/Vesk2\tPlanted\n";
    fs::create_symlink(target, locations.recoveryKeys);
    {
        CrashReporterClient client(String("Vesk2"), String("2.01"), String("363"), false, locations);
    }
    EXPECT_EQ(Util::ConfigFile(String("SOFTWARE/Tolvane/Vesk2")).GetUInt(String("Planted"), 0), 0u);
    // The link itself is removed, while its target keeps its content.
    EXPECT_FALSE(fs::is_symlink(locations.recoveryKeys));
    EXPECT_EQ(ReadAll(target), "SOFTWARE/Tolvane/Vesk2\tPlanted\n");

    // Nor is one of a megabyte or more read.
    std::ofstream(locations.recoveryKeys) << "SOFTWARE/Tolvane/Vesk2\tBig\n" << std::string(1024 * 1024, '\n');
    {
        CrashReporterClient client(String("Vesk2"), String("2.01"), String("363"), false, locations);
    }
    // The file begins with a valid line, so 0 shows that not even its beginning was applied; it is
    // removed all the same.
    EXPECT_EQ(Util::ConfigFile(String("SOFTWARE/Tolvane/Vesk2")).GetUInt(String("Big"), 0), 0u);
    EXPECT_FALSE(fs::exists(locations.recoveryKeys));
}

TEST(CrashRecoveryKeysTest, OnlyTwoFieldLinesBelowTheProductsSettings)
{
    using Keys = std::vector<std::pair<std::string, std::string>>;
    // The second entry shows that blank lines are skipped and that the last line needs no line
    // feed. The rejected ones have an empty second field, nothing after the last slash, a longer
    // name that merely starts alike, another letter case, or a third field.
    const std::pair<const char*, Keys> table[] = {
        {"SOFTWARE/Tolvane/V\tx\n", {{"SOFTWARE/Tolvane/V", "x"}}},
        {"\n\nSOFTWARE/Tolvane/V\tx", {{"SOFTWARE/Tolvane/V", "x"}}},
        {"SOFTWARE/Tolvane/V\t\n", {}},
        {"SOFTWARE/Tolvane/\tx\n", {}},
        {"SOFTWARE/TolvaneX/V\tx\n", {}},
        {"software/tolvane/V\tx\n", {}},
        {"SOFTWARE/Tolvane/V\tx\ty\n", {}},
    };
    for (const auto& [text, keys] : table)
        EXPECT_EQ(CrashRecoveryKeys::Parse(text), keys) << text;
}

// Plain http would carry dumps in the clear: only https, or a server on this machine.
TEST_F(CrashReporterClientTest, UploadAddressesOtherThanHttpsAreDropped)
{
    const std::pair<const char*, bool> table[] = {
        {"https://crash.example/submitcrash/submitcrash.py", true},
        {"http://127.0.0.1:8080/submitcrash/submitcrash.py", true},
        {"http://crash.example/submitcrash/submitcrash.py", false},
        {"ftp://crash.example/x", false},
    };
    for (const auto& [url, kept] : table) {
        locations.uploadUrl = url;
        CrashReporterClient client(String("Vesk2"), String("2.01"), String("363"), false, locations);
        // A dropped address no longer equals the one given, so comparing the equality with the
        // flag covers both outcomes in one line.
        EXPECT_EQ(client.GetLocations().uploadUrl == url, kept) << url;
    }
}

} // namespace
