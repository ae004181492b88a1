/*
 * Checks how ResourceManager answers a lookup, from an archive linked into the program or from a
 * file in an override folder that takes its place. The embedded tests load an archive by name and
 * look entries up in it. The override tests use a fixture that loads the same archive and points
 * the manager at a folder of its own, then change files there and watch which source answers.
 * Returned pointers go straight into the manager's data, so several checks cover how long they
 * stay readable.
 */
#include "kvbase/util/io/ResourceManager.h"

#include "kvbase/util/Exception.h"
#include "platform/resource/EmbeddedResource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

// This program links two archives, packed from ResourceManagerTest.resources/:
// "KvResEmbed" and "VeskAppResEmbed".
namespace Util {
namespace {

namespace fs = std::filesystem;

// Both archives hold an entry of this name with different text, so the text found tells which
// archive answered.
const char* const kListName = "DSP/AutomatableParamList.txt";
const std::string kPluginList = "Cutoff\tFilter\tcutoff\nResonance\tFilter\tresonance\n";
const std::string kAppList = "standalone list\n";

// Copies the bytes out. A miss and an empty entry both become empty text, so tests that must tell
// them apart look at the pointer.
std::string Text(std::pair<const uint8_t*, size_t> found)
{
    return found.first ? std::string(reinterpret_cast<const char*>(found.first), found.second) : std::string();
}

String S(const std::string& text)
{
    return String(text.c_str(), unsigned(text.size()));
}

TEST(ResourceManagerEmbeddedTest, FindsEntriesOfTheArchiveRegisteredUnderAnyCase)
{
    ResourceManager manager;
    // The archive's name is matched without regard to case; the names of entries inside it are
    // not.
    ASSERT_TRUE(manager.LoadEmbedded(String("kvresembed")));
    EXPECT_EQ(Text(manager.Find(String(kListName))), kPluginList);
    EXPECT_EQ(Text(manager.Find(String("UI/Layout/Main.xml"))),
              "<KvCanvasLayout-1 X=\"0\" Y=\"0\" Width=\"640\" Height=\"480\"/>\n");

    const uint8_t* data = nullptr;
    // Starts at a wrong value, so the 41 below must have been set by the call.
    size_t size = 99;
    EXPECT_TRUE(manager.TryFind(String("UI/png/Knob.png"), data, size));
    EXPECT_EQ(size, 41u);
}

TEST(ResourceManagerEmbeddedTest, MissesGiveNullAndZero)
{
    ResourceManager manager;
    ASSERT_TRUE(manager.LoadEmbedded(String("KvResEmbed")));
    // Wrong case, a missing file, a folder, empty text and a name one letter short: none may match
    // by prefix or by ignoring case.
    for (const char* name :
         {"dsp/automatableparamlist.txt", "DSP/Missing.txt", "DSP", "", "DSP/AutomatableParamList.tx"}) {
        const auto found = manager.Find(String(name));
        EXPECT_EQ(found.first, nullptr) << name;
        EXPECT_EQ(found.second, 0u) << name;
    }
    EXPECT_EQ(manager.Find(String()).first, nullptr);
}

TEST(ResourceManagerEmbeddedTest, TheFirstArchiveLoadedStays)
{
    ResourceManager manager;
    ASSERT_TRUE(manager.LoadEmbedded(String("KvResEmbed")));
    // Once an archive is loaded, further calls return true and change nothing, even for a name
    // that does not exist. True therefore means that an archive is loaded, not that it is the one
    // asked for.
    EXPECT_TRUE(manager.LoadEmbedded(String("VeskAppResEmbed")));
    EXPECT_TRUE(manager.LoadEmbedded(String("NoSuchResource")));
    EXPECT_EQ(Text(manager.Find(String(kListName))), kPluginList);

    ResourceManager other;
    ASSERT_TRUE(other.LoadEmbedded(String("VESKAPPRESEMBED")));
    EXPECT_EQ(Text(other.Find(String(kListName))), kAppList);
    // This entry exists in the first archive alone, so the two managers do not share what they
    // loaded.
    EXPECT_EQ(other.Find(String("UI/Layout/Main.xml")).first, nullptr);
}

TEST(ResourceManagerEmbeddedTest, AMissingResourceLoadsNothing)
{
    ResourceManager manager;
    // A failed load must leave the manager empty and still open for a later one, unlike a
    // successful load, which is final.
    EXPECT_FALSE(manager.LoadEmbedded(String("CrashReporterResembed")));
    EXPECT_FALSE(manager.LoadEmbedded(String()));
    EXPECT_EQ(manager.Find(String(kListName)).first, nullptr);
    EXPECT_TRUE(manager.ListEmbedded().empty());
    // A later registration that exists still works.
    EXPECT_TRUE(manager.LoadEmbedded(String("KvResEmbed")));
    EXPECT_EQ(Text(manager.Find(String(kListName))), kPluginList);
}

TEST(ResourceManagerEmbeddedTest, ArchiveIsPackedSortedAlignedAndPadded)
{
    const auto blob = Platform::Resource::FindEmbedded("KvResEmbed");
    ASSERT_TRUE(blob);
    // Base address and entry offsets are all multiples of 32, so the address of each entry's data
    // is one as well.
    EXPECT_EQ(blob->size % 32, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blob->data) % 32, 0u);

    ResourceManager manager;
    ASSERT_TRUE(manager.LoadEmbedded(String("KvResEmbed")));
    const auto entries = manager.ListEmbedded();
    std::vector<std::string> names;
    // End of the previous data block. An offset below it would mean overlapping or unordered
    // blocks; an equal one is allowed, as an empty entry ends where it starts.
    uint32_t lastEnd = 0;
    for (const auto& [name, entry] : entries) {
        names.emplace_back(name.Data(), name.Length());
        EXPECT_EQ(entry.first % 32, 0u) << names.back();
        EXPECT_GE(entry.first, lastEnd) << "data blocks follow directory order";
        lastEnd = entry.first + entry.second;
    }
    // Byte order: upper-case letters sort before lower-case ones.
    EXPECT_EQ(names, (std::vector<std::string> {"DSP/AutomatableParamList.txt", "Empty.txt", "UI/Layout/Main.xml",
                                                "UI/png/Knob.png"}));
    EXPECT_LE(lastEnd, blob->size);
    // Gaps are zero-filled.
    for (uint32_t i = lastEnd; i < blob->size; ++i)
        ASSERT_EQ(blob->data[i], 0) << i;
}

TEST(ResourceManagerEmbeddedTest, InstanceIsOneObject)
{
    // The other tests build managers of their own, because the first archive loaded stays and
    // would carry over from test to test in a shared object.
    EXPECT_EQ(&ResourceManager::Instance(), &ResourceManager::Instance());
}

// An override folder of the test's own, with file times set explicitly (the
// manager tells versions apart by whole seconds).
class ResourceManagerOverrideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("VESK_TEST_TMP");
        // Test name and process id keep the folder apart from those of other tests and of runs at
        // the same time.
        folder_ = fs::path(tmp ? tmp : "/tmp") /
                  ("resourcemanager-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   "-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        // Write opens files but makes no folders, so "DSP" has to exist beforehand.
        fs::create_directories(folder_ / "DSP");
        // If this fails, GoogleTest skips the test body but still runs TearDown, which removes the
        // folder.
        ASSERT_TRUE(manager_.LoadEmbedded(String("KvResEmbed")));
        manager_.SetOverride(S(folder_.string() + "/"));
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Replaces the file's content and dates it the given number of seconds back. Two versions of
    // one file need different values, or the manager takes the second for the one it has cached.
    void Write(const std::string& name, const std::string& text, int secondsAgo)
    {
        const fs::path path = folder_ / name;
        // The temporary stream is closed at the end of this statement. Were it still open, its
        // late write would overwrite the time set next.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    }

    fs::path folder_;
    ResourceManager manager_;
};

TEST_F(ResourceManagerOverrideTest, AFileInTheFolderReplacesTheEmbeddedEntry)
{
    // The name is the same as in the archive: the path below the override folder is the entry name
    // itself.
    Write(kListName, "override v1", 100);
    EXPECT_EQ(Text(manager_.Find(String(kListName))), "override v1");
    // Entries the folder lacks still come from the archive.
    EXPECT_EQ(Text(manager_.Find(String("UI/png/Knob.png"))).size(), 41u);
}

TEST_F(ResourceManagerOverrideTest, AChangedFileIsReadAgainAndOldBytesStayValid)
{
    Write(kListName, "override v1", 100);
    const auto first = manager_.Find(String(kListName));
    ASSERT_EQ(Text(first), "override v1");
    // Same time: the cached version, not the new bytes.
    EXPECT_EQ(manager_.Find(String(kListName)).first, first.first);

    // Dated 50 seconds later than the first version, so the change shows in whole seconds however
    // fast the test runs.
    Write(kListName, "override version 2", 50);
    const auto second = manager_.Find(String(kListName));
    EXPECT_EQ(Text(second), "override version 2");
    // The new version gets a buffer of its own. Find hands out bare pointers, so the old buffer
    // must be neither reused nor freed while a caller may still read it.
    EXPECT_NE(second.first, first.first);
    EXPECT_EQ(Text(first), "override v1");
}

TEST_F(ResourceManagerOverrideTest, FallsBackToTheEmbeddedEntry)
{
    struct Case {
        const char* what;
        // Brings about the situation after the manager has been given its override folder.
        std::function<void(ResourceManager&)> arrange;
    };
    const Case cases[] = {
        {"file missing", [](ResourceManager&) {}},
        {"file empty", [this](ResourceManager&) { Write(kListName, "", 10); }},
        {"folder missing", [this](ResourceManager&) { fs::remove_all(folder_); }},
        {"override disabled",
         [this](ResourceManager& manager) {
             Write(kListName, "ignored", 10);
             // An empty name switches the override off; the file written just before is still
             // there and must be ignored.
             manager.SetOverride({});
         }},
    };
    for (const auto& c : cases) {
        // Undoes the previous case: one of them deletes the whole folder, another leaves a file
        // behind.
        fs::create_directories(folder_ / "DSP");
        fs::remove(folder_ / kListName);
        // A fresh manager for each case, so no cached version or changed setting carries over.
        ResourceManager manager;
        ASSERT_TRUE(manager.LoadEmbedded(String("KvResEmbed")));
        manager.SetOverride(S(folder_.string() + "/"));
        c.arrange(manager);
        EXPECT_EQ(Text(manager.Find(String(kListName))), kPluginList) << c.what;
    }
}

TEST_F(ResourceManagerOverrideTest, LoadOverrideAloneReportsAnEmptyOrMissingFileAsNotFound)
{
    Write("DSP/Empty.txt", "", 10);
    // Any non-null pointer will do, as it is not read. With the size of 7 it shows that a failed
    // call resets both outputs.
    const uint8_t* data = reinterpret_cast<const uint8_t*>(this);
    size_t size = 7;
    EXPECT_FALSE(manager_.LoadOverride(String("DSP/Empty.txt"), data, size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(manager_.LoadOverride(String("DSP/None.txt"), data, size));
}

TEST_F(ResourceManagerOverrideTest, ACachedFileThatDisappearsFallsBackInsteadOfThrowing)
{
    Write(kListName, "override v1", 100);
    const auto cached = manager_.Find(String(kListName));
    ASSERT_EQ(Text(cached), "override v1");
    fs::remove(folder_ / kListName);
    // The manager has this file cached, yet its removal must lead to the archive's entry, neither
    // to an exception nor to the cached text.
    EXPECT_NO_THROW(EXPECT_EQ(Text(manager_.Find(String(kListName))), kPluginList));
    EXPECT_EQ(Text(cached), "override v1");
    // Once back, the file overrides again.
    Write(kListName, "override v3", 20);
    EXPECT_EQ(Text(manager_.Find(String(kListName))), "override v3");
}

TEST_F(ResourceManagerOverrideTest, AFolderWithoutTrailingSeparatorWorks)
{
    // Replaces the setting from SetUp, which ended in "/". Without a separator put in between, the
    // path would run on as the folder's name followed directly by "DSP".
    manager_.SetOverride(S(folder_.string()));
    Write(kListName, "override v1", 100);
    EXPECT_EQ(Text(manager_.Find(String(kListName))), "override v1");
}

TEST_F(ResourceManagerOverrideTest, ReadWholeFileGivesBytesAndModificationTime)
{
    // The explicit length of 3 keeps the 0 byte and the "b" behind it, which shows that content is
    // read as bytes and not as C text.
    Write("DSP/a.bin", std::string("a\0b", 3), 0);
    const auto time = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(folder_ / "DSP/a.bin", time);
    // File times may count from another epoch than system time, so the value is converted first
    // and then cut to whole seconds, the unit ReadWholeFile reports.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::file_clock::to_sys(time).time_since_epoch())
                             .count();

    const auto [bytes, modified] = ReadWholeFile(S((folder_ / "DSP/a.bin").string()));
    EXPECT_EQ(bytes, (std::vector<uint8_t> {'a', 0, 'b'}));
    EXPECT_EQ(modified, uint32_t(seconds));
    // Read directly, a missing file throws; Find turns the same situation into a fallback.
    EXPECT_THROW(ReadWholeFile(S((folder_ / "DSP/none.bin").string())), Util::Exception::FileIO);
}

TEST_F(ResourceManagerOverrideTest, NamesThatLeaveTheFolderOrCarryANulAreRefused)
{
    // Lies beside the override folder, exactly where "../" plus its name leads, so a lookup that
    // followed the dots would return its text.
    const fs::path outside = folder_.parent_path() / ("outside-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(outside, std::ios::binary | std::ios::trunc) << "secret";
    const std::string leaf = outside.filename().string();
    Write("DSP/a..b.txt", "dots inside a name", 10);

    struct Case {
        std::string name;
        std::string expected;
    };
    // Empty text means that neither the folder nor the archive answers. Two dots inside a name are
    // ordinary characters; ".." as a whole path part is what gets refused.
    const Case cases[] = {
        {"../" + leaf, ""},
        {"DSP/../../" + leaf, ""},
        {"DSP\\..\\..\\" + leaf, ""},
        {outside.string(), ""}, // a leading "/"
        {"\\" + leaf, ""},
        {"DSP/a..b.txt", "dots inside a name"},
        {kListName, kPluginList},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(manager_.Find(S(c.name))), c.expected) << c.name;
        const uint8_t* data = nullptr;
        size_t size = 0;
        // LoadOverride asks the folder alone. Of these names just "DSP/a..b.txt" has a file there;
        // the list name is answered by the archive, so it counts as not found here.
        EXPECT_EQ(manager_.LoadOverride(S(c.name), data, size), !c.expected.empty() && c.name != kListName) << c.name;
    }
    // A NUL would cut the path short, to a file the folder holds.
    Write(kListName, "override", 10);
    const String nul = String(kListName) + String('\0') + String(".png");
    // One NUL and the four characters of ".png" make 5. Had the NUL been lost while joining, the
    // lookup below would test a different name.
    ASSERT_EQ(nul.Length(), std::string(kListName).size() + 5);
    EXPECT_EQ(Text(manager_.Find(nul)), "");
    fs::remove(outside);
}

TEST_F(ResourceManagerOverrideTest, OnlyRegularFilesOverride)
{
    // A folder and a pipe under the entry's name: the embedded bytes, and the pipe is never opened
    // (opening it for reading would wait for a writer).
    fs::create_directories(folder_ / kListName);
    EXPECT_EQ(Text(manager_.Find(String(kListName))), kPluginList);
    // mkfifo fails when the name is taken, so the folder has to go first.
    fs::remove_all(folder_ / kListName);
    ASSERT_EQ(::mkfifo((folder_ / kListName).c_str(), 0600), 0);
    EXPECT_EQ(Text(manager_.Find(String(kListName))), kPluginList);
    // The pipe must be gone before Write: opening it for writing would wait for a reader.
    fs::remove(folder_ / kListName);
    Write(kListName, "regular again", 10);
    EXPECT_EQ(Text(manager_.Find(String(kListName))), "regular again");
}

} // namespace
} // namespace Util
