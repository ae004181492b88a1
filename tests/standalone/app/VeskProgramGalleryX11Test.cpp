// Test labels: x11 jack editor slow
// The program's main window in the states a user reaches with clicks, walked by the same code as
// the program gallery's (the clicks the test host's gallery gives the plug-in's editor, below the
// menu band here), each photographed as a PNG in <test-tmp>/standalone-gallery/ for a person to look
// at. Started without a sample.
#include "VeskProgramRig.h"

#include "program-rig/ClickedStates.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

using namespace VeskProgramRig;

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// The program's editor is the plug-in's, whose every state the test host's gallery and the editor
// walk cover; the program is photographed in the states that show its own window around the editor
// (drawers moving its panels, a pop-up, an effect's settings, a floating window). Each start of
// the program takes the one JACK server slot the program tests share, and a test waiting for it
// holds a runner's place, so the list stays short.
const std::set<std::string> kShown {"no-sample", "drawers-closed", "options-popup", "master-effect-popover", "mixer"};

std::vector<PluginHost::EditorState> ShownStates()
{
    std::vector<PluginHost::EditorState> states = ProgramRig::ClickedStates();
    states.erase(
        std::remove_if(states.begin(), states.end(), [](const auto& state) { return kShown.count(state.name) == 0; }),
        states.end());
    return states;
}

struct VeskProgramGallery : VeskProgramRig::VeskProgram, ::testing::WithParamInterface<PluginHost::EditorState> {};

TEST(VeskProgramGalleryStates, TheClickedStatesHoldTheShownOnesAndNoneTwice)
{
    EXPECT_EQ(ShownStates().size(), kShown.size());
    std::set<std::string> names;
    for (const PluginHost::EditorState& state : ProgramRig::ClickedStates()) {
        EXPECT_TRUE(names.insert(state.name).second) << state.name;
        for (const PluginHost::EditorAction& action : state.actions)
            EXPECT_EQ(action.kind, PluginHost::EditorAction::kClick) << state.name;
    }
    // A state that differs from the program's opening by its sample alone is not the window's own.
    EXPECT_EQ(names.count("sample-selection"), 0u);
    EXPECT_EQ(names.count("all-pools-by-tab"), 0u);
}

TEST_P(VeskProgramGallery, EachClickChangesTheWindowAndItsPictureIsWritten)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(user, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTest";
    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    std::string failure;
    const std::vector<uint32_t> picture = ProgramRig::Walk(user, window, GetParam(), failure);
    ASSERT_TRUE(failure.empty()) << failure;
    const std::filesystem::path folder = std::filesystem::path(ScreenshotFolder()) / "standalone-gallery";
    std::filesystem::create_directories(folder);
    const std::string name = "standalone-gallery/" + std::string(GetParam().name) + ".png";
    EXPECT_FALSE(
        WriteScreenshotPng(picture, ProgramRig::kWindowWidth, ProgramRig::kWindowHeight, name.c_str()).empty());
}

INSTANTIATE_TEST_SUITE_P(States, VeskProgramGallery, ::testing::ValuesIn(ShownStates()), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

} // namespace
