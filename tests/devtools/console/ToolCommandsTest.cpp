/*
 * Runs the resourcedir and preset console commands and checks the boxes shown, the files written
 * and the values handed to the recording delegate. The fixture installs the commands in its
 * constructor and works in a scratch folder that its destructor deletes. The recording output also
 * answers the question about creating a folder, with yes unless a test sets its answer to false.
 */
#include "devtools/console/ConsoleCommands.h"

#include "devtools/console/ConsoleTestSupport.h"

#include "dsp/element/BufferProfilerTestSupport.h"

#include "kvbase/util/io/ResourceManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using DevTools::BoxIcon;

class ToolCommandsTest : public ::testing::Test {
protected:
    ToolCommandsTest()
    {
        DevTools::InstallConsoleCommands(manager, output, *registry);
        const char* scratch = std::getenv("VESK_TEST_TMP");
        // The process id keeps test processes running side by side out of each other's folder.
        folder = fs::path(scratch ? scratch : "/tmp") / ("toolcommands-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    ~ToolCommandsTest() override { fs::remove_all(folder); }

    // Holds no profilers and is here because installing the commands requires a registry. Being
    // the first member, it is destroyed after the manager.
    std::unique_ptr<DSP::BufferProfilerRegistry> registry = ProfilerTest::MakeRegistry(false);
    ConsoleTest::RecordingDelegate delegate;
    ConsoleCommand::Manager manager {&delegate};
    std::shared_ptr<ConsoleTest::RecordingOutput> output = std::make_shared<ConsoleTest::RecordingOutput>();
    fs::path folder;
};

TEST_F(ToolCommandsTest, NewResourceFolderGetsEveryEntryByteEqualAndBecomesTheOverride)
{
    auto& resources = Util::ResourceManager::Instance();
    ASSERT_TRUE(resources.LoadEmbedded("ToolCommandsTestRes"));
    const auto entries = resources.ListEmbedded();
    ASSERT_GE(entries.size(), 2u);
    // Neither "new" nor "res" exists, so the command has to create the parent folder as well.
    const fs::path target = folder / "new" / "res";
    manager.Execute(String(("resourcedir " + target.string()).c_str()));

    ASSERT_EQ(output->boxes.size(), 1u);
    EXPECT_EQ(output->boxes[0].title, "Resource Directory");
    EXPECT_EQ(output->boxes[0].text, "The resource directory \"" + target.string() +
                                         "/\" does not exist. Create it and dump all resource files to it?");
    EXPECT_EQ(output->boxes[0].icon, BoxIcon::Question);
    size_t files = 0;
    // Folders are left out of the count, because only regular files correspond to embedded
    // entries.
    for (const auto& item : fs::recursive_directory_iterator(target))
        files += item.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, entries.size()) << "nothing beside the entries stays behind";
    for (const auto& [name, entry] : entries) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(resources.FindEmbedded(name, data, size));
        // Binary mode keeps line ends as they are, so the comparison covers the exact bytes.
        std::ifstream in(target / name.CStr(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(bytes.str(), std::string(reinterpret_cast<const char*>(data), size)) << name.CStr();
    }
    ASSERT_EQ(delegate.resourceDirectory.size(), 1u);
    EXPECT_EQ(delegate.resourceDirectory[0].value_or(String()), String((target.string() + "/").c_str()));
}

TEST_F(ToolCommandsTest, ResourceDirWithoutDumping)
{
    manager.Execute("resourcedir");
    manager.Execute(String(("resourcedir " + folder.string()).c_str()));
    // From here on the question is answered with no; the two lines above must not have asked it.
    output->answer = false;
    manager.Execute(String(("resourcedir " + (folder / "missing").string()).c_str()));
    // Two calls for three commands: a declined folder tells the delegate nothing, so the override
    // set before it stays.
    ASSERT_EQ(delegate.resourceDirectory.size(), 2u);
    EXPECT_FALSE(delegate.resourceDirectory[0]) << "alone: the override is cleared";
    EXPECT_EQ(delegate.resourceDirectory[1].value_or(String()), String((folder.string() + "/").c_str()));
    // Both boxes belong to the declined folder, first the question and then the notice.
    ASSERT_EQ(output->boxes.size(), 2u) << "an existing folder asks nothing";
    EXPECT_EQ(output->Last().text, "Because the directory \"" + (folder / "missing").string() +
                                       "/\" was not created, the resources will not be overridden.");
    EXPECT_EQ(output->Last().icon, BoxIcon::Information);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

// Four of the eight lines get through, with the option word in lower case whatever was typed. A
// missing option, a missing or unknown verbose value and a surplus word are dropped without
// reaching the delegate.
TEST_F(ToolCommandsTest, PresetCommandsReachThePresetSide)
{
    for (const char* line : {"preset status", "preset SaveAll", "preset verbose ON", "preset verbose off",
                             "preset verbose", "preset", "preset status now", "preset verbose maybe"})
        manager.Execute(line);
    const std::vector<std::pair<String, String>> expected = {
        {"preset", "status"}, {"preset", "saveall"}, {"preset", "verbose on"}, {"preset", "verbose off"}};
    EXPECT_EQ(delegate.values, expected);
}

} // namespace
