/*
 * Runs the open, save and folder dialogs with no window on screen: a presenter records the setup
 * it is handed and returns an answer prepared by the test. A request thus goes in, its setup is
 * checked in the recorded list, and the answer comes back as a returned path, a filled list or a
 * filter index. The parts around a dialog are called directly: filter parsing, pattern matching,
 * typed paths and the list of recent folders. Some tests change process-wide state, such as HOME
 * or the message box presenter, and put it back before they end.
 */
#include "ui/core/FileDialogs.h"

#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using UI::Native::FileDialogAnswer;
using UI::Native::FileDialogRequest;
using UI::Native::FileDialogSetup;
using UI::Native::MessageBoxRequest;
using UI::Native::PlatformSupportFactory;

// Answers every dialog with a fixed answer and keeps what it was shown.
struct Presenter : UI::Native::FileDialogPresenter {
    // Left at its default this answer counts as Cancel, so a test that expects a path has to set
    // it first.
    FileDialogAnswer answer;
    std::vector<FileDialogSetup> shown;
    // Optional hook that runs inside Present, for state that holds just while a dialog is up.
    std::function<void()> during;
    FileDialogAnswer Present(const FileDialogSetup& setup) override
    {
        // Recorded before the hook and the answer, so a test can tell that a dialog was asked for
        // even when it is cancelled. An empty list means no dialog was shown.
        shown.push_back(setup);
        if (during)
            during();
        return answer;
    }
};

// An accepted answer. Paths are handed back as given, and the filter index counts from 0.
FileDialogAnswer Chose(std::vector<String> paths, int32_t filterIndex = 0)
{
    return FileDialogAnswer {true, std::move(paths), filterIndex};
}

// Goes through a C string, so text with a zero byte inside would end there.
String Str(const std::string& text)
{
    return String(text.c_str());
}

TEST(FileDialogsTest, FiltersPairDescriptionAndPatternLines)
{
    // Line n of the first text goes with line n of the second, and semicolons split one line into
    // several patterns: the first line gives four, the second one.
    const auto two = UI::Native::ParseFilters("Audio files\nPresets", "*.wav;*.aif;*.aiff;*.vess\n*.xml");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].description, "Audio files");
    EXPECT_EQ(two[0].patterns, (std::vector<String> {"*.wav", "*.aif", "*.aiff", "*.vess"}));
    EXPECT_EQ(two[1].patterns, std::vector<String> {"*.xml"});
    // Descriptions decide how many filters there are: a pattern line with no description gives
    // none.
    EXPECT_TRUE(UI::Native::ParseFilters("", "*.wav").empty());

    Presenter presenter;
    FileDialogRequest request;
    request.filterDescriptions = "Audio files\nPresets";
    request.filterPatterns = "*.wav\n*.xml";
    UI::Native::RunFileDialog(request, presenter);
    // The patterns stay set, so the second setup shows the same rule at work through a whole
    // dialog run.
    request.filterDescriptions = String();
    UI::Native::RunFileDialog(request, presenter);
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].filters.size(), 2u);
    EXPECT_EQ(presenter.shown[0].filterIndex, 0);
    EXPECT_TRUE(presenter.shown[1].filters.empty());
}

TEST(FileDialogsTest, PatternsIgnoreAsciiCaseOnly)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // A pattern has to cover the whole name, so "*.wav" refuses "loop.wav.txt". "*abd" against
    // "abcabd" needs a retry: the star first tries "ab" at 0, fails on "c", and has to move on to
    // 3. A question mark takes exactly one character, a star may take none, which is why the last
    // star in "a*b*c*" still matches.
    const Case cases[] = {
        {"LOOP.WAV", "*.wav", true},
        {"loop.wav", "*.WAV", true},
        {"loop.wave", "*.wav", false},
        {"loop.wav.txt", "*.wav", false},
        {"Take 1.aif", "Take ?.aif", true},
        {"Take 10.aif", "Take ?.aif", false},
        {"a", "*", true},
        {"", "*", true},
        {"", "?", false},
        {"x.wav", "*.*", true},
        {"\xC3\x84.wav", "\xC3\xA4.wav", false}, // non-ASCII letters keep their case
        {"abcabd", "*abd", true},
        {"abc", "a*b*c*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UI::Native::MatchesPattern(c.name, c.pattern), c.matches) << c.name << " against " << c.pattern;
}

TEST(FileDialogsTest, OpenAnswersOnePathOrFillsTheResults)
{
    Presenter presenter;
    FileDialogRequest request;
    request.title = "Load Sample";
    request.startFolder = "/tmp/samples";
    // With no results list in the request, the path is the return value and multiple selection is
    // off.
    presenter.answer = Chose({"/tmp/samples/Kick.wav"});
    EXPECT_EQ(UI::Native::RunFileDialog(request, presenter), "/tmp/samples/Kick.wav");
    EXPECT_EQ(presenter.shown.back().folder, "/tmp/samples/");
    EXPECT_FALSE(presenter.shown.back().multiSelect);

    // Setting a list turns multiple selection on and moves the answer there, so the return value
    // is empty even on success. The stale entry shows that the list is replaced, not added to.
    std::vector<String> results {"stale"};
    request.results = &results;
    presenter.answer = Chose({"/tmp/samples/a.wav", "/tmp/samples/b.wav", "/tmp/samples/c.wav"});
    EXPECT_EQ(UI::Native::RunFileDialog(request, presenter), "");
    EXPECT_TRUE(presenter.shown.back().multiSelect);
    EXPECT_EQ(results, (std::vector<String> {"/tmp/samples/a.wav", "/tmp/samples/b.wav", "/tmp/samples/c.wav"}));

    // One chosen file still goes to the list: the list's presence decides, not the number of
    // paths.
    presenter.answer = Chose({"/tmp/samples/a.wav"});
    EXPECT_EQ(UI::Native::RunFileDialog(request, presenter), "");
    EXPECT_EQ(results, std::vector<String> {"/tmp/samples/a.wav"});

    // Cancel leaves the list as it was.
    presenter.answer = FileDialogAnswer {};
    EXPECT_EQ(UI::Native::RunFileDialog(request, presenter), "");
    EXPECT_EQ(results, std::vector<String> {"/tmp/samples/a.wav"});
}

TEST(FileDialogsTest, EveryOtherWindowIsDisabledWhileADialogShows)
{
    PlatformSupportFactory& platform = PlatformSupportFactory::Instance();
    const UI::Native::NativeWindow owner = platform.CreateNativeWindow(0, false);
    const UI::Native::NativeWindow other = platform.CreateNativeWindow(0, false);
    Presenter presenter;
    std::vector<bool> during;
    // Sampled from inside Present, because the windows are enabled again once the call returns.
    // The order is owner, then other.
    presenter.during = [&] { during = {platform.IsWindowEnabled(owner), platform.IsWindowEnabled(other)}; };
    FileDialogRequest request;
    request.owner = owner;
    UI::Native::RunFileDialog(request, presenter);
    EXPECT_EQ(during, (std::vector<bool> {true, false}));
    // Without this the next check could pass on the samples of the first dialog.
    during.clear();
    String folder;
    UI::Native::BrowseForFolder(folder, "", "Choose", owner, presenter);
    EXPECT_EQ(during, (std::vector<bool> {true, false}));
    EXPECT_TRUE(platform.IsWindowEnabled(other));
    platform.DestroyNativeWindow(owner);
    platform.DestroyNativeWindow(other);
}

TEST(FileDialogsTest, AMultipleSelectionStopsAtItsCap)
{
    Presenter presenter;
    // Three more than the cap, and all the same path, so the count also shows that duplicates are
    // kept.
    std::vector<String> many(UI::Native::kMaxResultPaths + 3, String("/x/a.wav"));
    presenter.answer = Chose(many);
    std::vector<String> results;
    FileDialogRequest request;
    request.results = &results;
    UI::Native::RunFileDialog(request, presenter);
    EXPECT_EQ(results.size(), UI::Native::kMaxResultPaths);
}

TEST(FileDialogsTest, SaveStripsTheExtensionAndReportsTheFilterInUse)
{
    Presenter presenter;
    // No filter has this index, so a write to it shows.
    int32_t chosen = -5;
    FileDialogRequest request;
    request.defaultFileName = "My.Patch.vess";
    request.stripExtension = true;
    request.filterDescriptions = "Patches\nAll files";
    request.filterPatterns = "*.vess\n*";
    request.filterIndex = 1;
    request.chosenFilterIndex = &chosen;
    // The starting index is stored before the dialog appears; the index from the answer, here 0,
    // replaces it afterwards.
    presenter.during = [&] { EXPECT_EQ(chosen, 1); };
    presenter.answer = Chose({"/tmp/out/My.Patch.vess"}, 0);
    EXPECT_EQ(UI::Native::ShowFileDialog(request, presenter), "/tmp/out/My.Patch.vess");
    // Just the last extension goes: "My.Patch.vess" is offered as "My.Patch". The path that comes
    // back from the dialog keeps its own extension.
    EXPECT_EQ(presenter.shown.back().fileName, "My.Patch");
    EXPECT_EQ(chosen, 0);

    // Cancelled: the start value stays; without the flag the name is shown whole.
    request.stripExtension = false;
    // The answer carries index 0 and chosen is still 0 from the first run, so ending at 1 proves
    // two things: the start index is written again, and a cancelled answer's index is ignored.
    presenter.answer = FileDialogAnswer {false, {}, 0};
    EXPECT_EQ(UI::Native::ShowFileDialog(request, presenter), "");
    EXPECT_EQ(presenter.shown.back().fileName, "My.Patch.vess");
    EXPECT_EQ(chosen, 1);
}

TEST(FileDialogsTest, DefaultNamesAreCutAndBadTextShowsNoDialog)
{
    Presenter presenter;
    FileDialogRequest request;
    // 1022 letters then a character outside the basic plane: the pair is not cut in two.
    request.defaultFileName = Str(std::string(1022, 'a') + "\xF0\x9F\x8E\xB9" + "tail");
    UI::Native::ShowFileDialog(request, presenter);
    EXPECT_EQ(presenter.shown.back().fileName, Str(std::string(1022, 'a')));
    // The limit is 1023 UTF-16 units. Plain letters fill it exactly, while the pair above would
    // have taken units 1023 and 1024 and was therefore left out whole, with the tail after it.
    request.defaultFileName = Str(std::string(2000, 'b'));
    UI::Native::RunFileDialog(request, presenter);
    EXPECT_EQ(presenter.shown.back().fileName.Length(), 1023u);

    presenter.shown.clear();
    // An accepted path is ready, so the empty results below come from the refused name and not
    // from a cancel. The bytes FF and FE cannot occur in UTF-8.
    presenter.answer = Chose({"/tmp/x"});
    request.defaultFileName = Str("bad \xFF\xFE name");
    EXPECT_EQ(UI::Native::RunFileDialog(request, presenter), "");
    EXPECT_EQ(UI::Native::ShowFileDialog(request, presenter), "");
    EXPECT_TRUE(presenter.shown.empty());
}

TEST(FileDialogsTest, TheFolderChooserAnswersAFolderPath)
{
    Presenter presenter;
    // Holds text beforehand so that both outcomes show as a write: a chosen folder gains a closing
    // slash, and Cancel empties the string, unlike the list of a multiple selection, which Cancel
    // leaves alone.
    String result = "before";
    presenter.answer = Chose({"/tmp/samples"});
    EXPECT_EQ(UI::Native::BrowseForFolder(result, "", "Choose", 0, presenter), "/tmp/samples/");
    EXPECT_EQ(result, "/tmp/samples/");
    EXPECT_EQ(presenter.shown.back().kind, FileDialogSetup::Kind::Folder);
    presenter.answer = FileDialogAnswer {};
    EXPECT_EQ(UI::Native::BrowseForFolder(result, "/tmp", "Choose", 0, presenter), "");
    EXPECT_EQ(result, "");
}

TEST(FileDialogsTest, TypedNamesResolveAgainstTheShownFolder)
{
    const char* const oldHome = std::getenv("HOME");
    // Copied because setenv may invalidate the text getenv pointed to; afterwards the old pointer
    // serves just to tell unset from set.
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    setenv("HOME", "/home/tester", 1);
    struct Case {
        const char* typed;
        String expected;
    };
    // Relative names start from /s/Drums/. In "../Pads/./Pad 2.xml" the two dots drop Drums and
    // the single dot adds nothing, giving /s/Pads/Pad 2.xml; more steps up than there are folders
    // stop at the root. Backslashes separate like slashes, and outer spaces and quotes are removed
    // before anything else counts, so a pair of quotes alone is empty. A tilde stands for HOME
    // only when alone or before a slash.
    const Case cases[] = {
        {"Kick.wav", "/s/Drums/Kick.wav"},
        {"  \"Take 10.wav\" ", "/s/Drums/Take 10.wav"},
        {"../Pads/./Pad 2.xml", "/s/Pads/Pad 2.xml"},
        {"Kicks\\Kick 1.wav", "/s/Drums/Kicks/Kick 1.wav"},
        {"/tmp//x/", "/tmp/x"},
        {"../../../..", "/"},
        {"~", "/home/tester"},
        {"~/Samples/", "/home/tester/Samples"},
        {"~user", "/s/Drums/~user"},
        {"", ""},
        {"   ", ""},
        {"\"\"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UI::Native::ResolveTypedPath("/s/Drums/", c.typed), c.expected) << c.typed;
    // An unset HOME is not the same as an empty one, so it is removed again rather than set to "".
    if (oldHome != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

// Gives the tests two real folders, "kept" and "other", and collects message box texts instead of
// showing them. A folder named "gone" is not created, which makes it the deleted one.
struct RecentFolderTest : ::testing::Test {
    RecentFolderTest()
    {
        std::filesystem::create_directories(root / "kept");
        std::filesystem::create_directories(root / "other");
        // The factory is shared by the whole process and this callback captures the fixture, so
        // the destructor has to take it out before the fixture goes.
        PlatformSupportFactory::Instance().SetMessageBoxPresenter([this](const MessageBoxRequest& request) {
            boxes.push_back(String::FromWide(request.text.c_str()));
            return true;
        });
    }
    ~RecentFolderTest() override
    {
        PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);
        std::filesystem::remove_all(root);
    }
    String Folder(const char* name) const { return Str((root / name).string()); }

    // The process id keeps test processes that run at the same time out of each other's folders.
    // Members are initialised before the constructor body, which already needs this path.
    std::filesystem::path root = std::filesystem::path(std::getenv("VESK_TEST_TMP") ? std::getenv("VESK_TEST_TMP")
                                                                                    : "/tmp") /
                                 ("recent-" + std::to_string(::getpid()));
    std::vector<String> boxes;
};

TEST_F(RecentFolderTest, ADeletedFolderIsReportedAndDropped)
{
    UI::Native::RecentFolders recent {{Folder("kept"), Folder("gone") + "/", Folder("other")}};
    EXPECT_EQ(UI::Native::ChooseRecentFolder(recent, 1, Folder("kept"), 0), "");
    EXPECT_EQ(boxes, std::vector<String> {"This folder is no longer accessible."});
    EXPECT_EQ(recent.folders, (std::vector<String> {Folder("kept"), Folder("other")}));

    // An existing folder is gone to, unless it is already shown.
    EXPECT_EQ(UI::Native::ChooseRecentFolder(recent, 1, Folder("kept"), 0), Folder("other") + "/");
    // A closing slash makes no difference when comparing with the shown folder, nor in the search
    // below.
    EXPECT_EQ(UI::Native::ChooseRecentFolder(recent, 0, Folder("kept") + "/", 0), "");
    // An index past the end gives an empty answer and no message box.
    EXPECT_EQ(UI::Native::ChooseRecentFolder(recent, 7, Folder("kept"), 0), "");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(UI::Native::FindRecentFolder(recent, Folder("other") + "/"), 1);
    EXPECT_EQ(UI::Native::FindRecentFolder(recent, Folder("gone")), -1);
}

} // namespace
