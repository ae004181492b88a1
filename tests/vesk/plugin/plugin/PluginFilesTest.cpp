/*
 * Runs a real plug-in instance against files and folders: its language setting, version texts,
 * help and XDG paths, and the override folder whose listed files are watched. Each test creates
 * the instance through the fixture, changes settings or files in a scratch folder, and then looks
 * at the returned paths or at the calls the host received. Setting an override path builds a
 * watcher from reinstantiate.txt in that folder, and a changed file on the list makes the watcher
 * send the host a message.
 */
#include "vesk/plugin/plugin/PluginHostFixture.h"

#include "plugincore/editor/CanvasEditorHost.h"
#include "plugincore/editor/FileChangeChecker.h"

#include "support/ScratchFolder.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/SpecialFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

// TearDown clears the override while both members still exist, so the instance has dropped its
// watcher before the scratch folder goes.
class PluginFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.Create(), kPluginOk); }
    void TearDown() override { host.Instance().SetResourceOverridePath(std::nullopt); }

    // Empties the whole call log and keeps just the host messages, so calls of other kinds are
    // lost and a second use reports only what came after the first.
    std::vector<HostCall> Reinstantiations()
    {
        std::vector<HostCall> found;
        for (const HostCall& call : host.TakeCalls())
            if (call.opcode == kHostMessage)
                found.push_back(call);
        return found;
    }

    // Sets the time relative to now, negative for the past. Explicit times make a change visible
    // without waiting for the file system's clock to move on.
    void Touch(const std::string& name, int seconds)
    {
        std::filesystem::last_write_time(folder.path / name,
                                         std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds));
    }

    PluginHostFixture host;
    ScratchFolder folder {"plugin-files"};
};

TEST_F(PluginFilesTest, TheLanguageIsAKnownCodeAsStored)
{
    // Case does not matter for the match, but the stored spelling is returned: "DE" stays "DE".
    // Unknown, empty or overlong values fall back to "en".
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {{"xx", "en"}, {"DE", "DE"}, {"ja", "ja"}, {"", "en"}, {"english", "en"}};
    for (const auto& c : cases) {
        host.Instance().GetSettings().SetString(String("Lang"), String(c.stored));
        EXPECT_STREQ(host.Instance().GetLanguage().CStr(), c.expected) << c.stored;
    }
}

TEST_F(PluginFilesTest, TextsAndPathsNameTheProduct)
{
    Plugin& plugin = host.Instance();
    EXPECT_STREQ(plugin.GetVersionText(false).CStr(), "v2.01.363.LINUX.VST");
    EXPECT_STREQ(plugin.GetVersionText(true).CStr(), "v2.01.363\nLINUX.VST");
    EXPECT_STREQ(Plugin::ExpandHelpFileName(String("Help %LANGUAGE/%LANGUAGE.pdf"), String("ja")).CStr(),
                 "Help ja/ja.pdf");

    // No InstallPath is stored yet, so the path is built from the program files folder. Both sides
    // are normalised because the joined parts may differ in redundant separators.
    const std::string defaultHelp = std::string(Util::SpecialFolders::GetProgramFiles().CStr()) +
                                    "/Tolvane/Vesk2/Vesk 2 Help Documentation.pdf";
    EXPECT_EQ(std::filesystem::path(plugin.GetHelpFilePath().CStr()).lexically_normal(),
              std::filesystem::path(defaultHelp).lexically_normal());
    plugin.GetSettings().SetString(String("InstallPath"), String(folder.path.string().c_str()));
    const std::string help = (folder.path / "Vesk 2 Help Documentation.pdf").string();
    EXPECT_EQ(std::string(plugin.GetHelpFilePath().CStr()), help);
    // Nothing was put into the scratch folder, so the path is well formed but names no file.
    EXPECT_FALSE(plugin.OpenHelp({}, 0, nullptr)) << "a missing help file opens nothing";

    // The data folder and the string width cache folder: each under its own XDG base, made when missing.
    const struct {
        const char* variable;
        const char* base;
        String (Plugin::*folderOf)();
    } folders[] = {{"XDG_DATA_HOME", "data", &Plugin::GetDataFolder},
                   {"XDG_CACHE_HOME", "cache", &Plugin::GetStringWidthCacheFolder}};
    for (const auto& f : folders) {
        const char* previous = std::getenv(f.variable);
        // Copied before setenv, which may invalidate the pointer from getenv. The pointer itself
        // still tells an unset variable from an empty one when the old state is put back.
        const std::string kept = previous != nullptr ? previous : "";
        ::setenv(f.variable, (folder.path / f.base).c_str(), 1);
        const std::string made = (plugin.*f.folderOf)().CStr();
        if (previous != nullptr)
            ::setenv(f.variable, kept.c_str(), 1);
        else
            ::unsetenv(f.variable);
        // The trailing slash is part of the result.
        EXPECT_EQ(made, (folder.path / f.base / "Tolvane/Vesk2/").string()) << f.variable;
        EXPECT_TRUE(std::filesystem::is_directory(made)) << f.variable;
    }
}

TEST_F(PluginFilesTest, AWatchedResourceFileAsksTheHostToReinstantiate)
{
    // Windows line ends and a blank line in the list: two paths must come out, without a carriage
    // return in the names and without an empty entry.
    folder.Put("reinstantiate.txt", {'a', '.', 'x', 'm', 'l', '\r', '\n', '\r', '\n', 'b', '.', 'x', 'm', 'l'});
    folder.Put("a.xml", {1});
    folder.Put("b.xml", {1});
    Touch("a.xml", -100);
    Touch("b.xml", -100);
    Plugin& plugin = host.Instance();
    plugin.SetResourceOverridePath(String(folder.path.string().c_str()));
    // The setting is stored with a slash added to the folder given.
    EXPECT_STREQ(plugin.GetSettings().GetString(String("ResourceOverridePath"), String()).CStr(),
                 (folder.path.string() + "/").c_str());
    UI::FileChangeChecker* watcher = ResourceWatcherOf(plugin);
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->GetPaths().size(), 2u);
    // Drops the calls made by creation and by setting the path, so that what follows comes from
    // the file change.
    host.TakeCalls();

    Touch("b.xml", -90);
    watcher->Check();
    // The second check finds the time it already knows: one change from -100 to -90 seconds gives
    // one message, not two.
    watcher->Check();
    const std::vector<HostCall> sent = Reinstantiations();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].index, 1u);
    EXPECT_EQ(sent[0].word, 0x800523BBu);

    plugin.SetResourceOverridePath(std::nullopt);
    EXPECT_EQ(ResourceWatcherOf(plugin), nullptr);
    // With the watcher gone, a further change must reach nobody.
    Touch("a.xml", -80);
    EXPECT_TRUE(Reinstantiations().empty());
}

TEST_F(PluginFilesTest, OnlyASmallRegularListFileIsRead)
{
    folder.Put("a.xml", {1});
    // A FIFO would block the reader; a list past 64 KiB is not a list.
    ASSERT_EQ(::mkfifo((folder.path / "reinstantiate.txt").c_str(), 0600), 0);
    Plugin& plugin = host.Instance();
    plugin.SetResourceOverridePath(String(folder.path.string().c_str()));
    ASSERT_NE(ResourceWatcherOf(plugin), nullptr);
    EXPECT_TRUE(ResourceWatcherOf(plugin)->GetPaths().empty());

    std::filesystem::remove(folder.path / "reinstantiate.txt");
    // 65537 bytes, one past the limit. The first line names an existing file, so if the list were
    // read after all, one path would appear and the check would fail.
    std::vector<uint8_t> big(64 * 1024 + 1, '\n');
    std::copy_n("a.xml", 5, big.begin());
    folder.Put("reinstantiate.txt", big);
    // Reads the list again for the path already set, which replaces the result of the FIFO.
    plugin.ApplyResourceOverride();
    EXPECT_TRUE(ResourceWatcherOf(plugin)->GetPaths().empty());
}

} // namespace
