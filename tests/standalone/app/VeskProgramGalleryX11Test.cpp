// Test labels: x11 jack editor slow
// The program's main window in the states a user reaches with clicks, the same clicks the test
// host's gallery gives the plug-in's editor (below the menu band here), each photographed as a PNG
// in <test-tmp>/standalone-gallery/ for a person to look at. Started without a sample.
#include "VeskProgramRig.h"

#include "EditorStates.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <utility>

namespace {

using namespace VeskProgramRig;

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// Three times a drawer's slide.
constexpr auto kQuiet = std::chrono::milliseconds(450);

// The program's editor is the plug-in's, whose every state the test host's gallery and the editor
// walk cover; the program is photographed in the states that show its own window around the editor
// (drawers moving its panels, a pop-up, an effect's settings, a floating window). Each start of
// the program takes the one JACK server slot the program tests share, and a test waiting for it
// holds a runner's place, so the list stays short.
const std::set<std::string> kShown {"no-sample", "drawers-closed", "options-popup", "master-effect-popover", "mixer"};

// The states clicks alone reach, of those.
std::vector<PluginHost::EditorState> ClickedStates()
{
    std::vector<PluginHost::EditorState> states;
    for (const PluginHost::EditorState& state : PluginHost::EditorStates())
        if (kShown.count(state.name) != 0 &&
            std::all_of(state.actions.begin(), state.actions.end(),
                        [](const auto& action) { return action.kind == PluginHost::EditorAction::kClick; }))
            states.push_back(state);
    return states;
}

struct VeskProgramGallery : VeskProgramRig::VeskProgram, ::testing::WithParamInterface<PluginHost::EditorState> {
    std::vector<uint32_t> Whole(::Window window) { return CaptureX11Window(user, window, 0, 0, 1080, 630 + kMenuBand); }
    // The editor at rest: its picture, but for the output's strip at the top right, unchanged for
    // longer than a drawer's slide takes.
    std::vector<uint32_t> AtRest(::Window window)
    {
        const auto still = [](std::vector<uint32_t> picture) {
            for (int y = kMenuBand; y < kMenuBand + 62 && picture.size() == size_t(1080 * (630 + kMenuBand)); ++y)
                std::fill_n(picture.begin() + y * 1080 + 650, 230, 0u);
            return picture;
        };
        std::vector<uint32_t> last = still(Whole(window));
        auto changed = std::chrono::steady_clock::now();
        EXPECT_TRUE(TestSupport::Eventually([&] {
            std::vector<uint32_t> now = still(Whole(window));
            if (now != last) {
                last = std::move(now);
                changed = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - changed > kQuiet;
        })) << "the window never came to rest";
        return Whole(window);
    }
};

TEST_P(VeskProgramGallery, EachClickChangesTheWindowAndItsPictureIsWritten)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(user, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTest";
    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    std::vector<uint32_t> before = AtRest(window);
    for (const PluginHost::EditorAction& action : GetParam().actions) {
        ClickX11Window(user, window, action.x, action.y + kMenuBand);
        // Off the widget, so that no hover light stays in the picture.
        MoveX11Pointer(user, window, 1079, kMenuBand + 629);
        std::vector<uint32_t> after = AtRest(window);
        EXPECT_NE(after, before) << "the click on " << action.target << " changed nothing";
        before = std::move(after);
    }
    const std::filesystem::path folder = std::filesystem::path(ScreenshotFolder()) / "standalone-gallery";
    std::filesystem::create_directories(folder);
    const std::string name = "standalone-gallery/" + std::string(GetParam().name) + ".png";
    EXPECT_FALSE(WriteScreenshotPng(before, 1080, 630 + kMenuBand, name.c_str()).empty());
}

INSTANTIATE_TEST_SUITE_P(States, VeskProgramGallery, ::testing::ValuesIn(ClickedStates()), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

} // namespace
