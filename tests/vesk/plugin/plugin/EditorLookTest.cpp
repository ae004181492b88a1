// Test labels: editor slow
// The plug-in's editor looks as the program's does: its labels in the palette's text colours
// (the host's frame comes with a colour table of its own), and the LFO panel showing its
// wavetable when a host loads the library by a relative name.
#include "EditorSceneFixture.h"
#include "NamedWindow.h"

#include "Session.h"

#include "vesk/panels/PopupManager.h"
#include "vesk/widgets/VeskProperCheckBox.h"

#include "plugincore/editor/CanvasEditorHost.h"
#include "ui/controls/MultiText.h"
#include "ui/core/Canvas.h"
#include "ui/core/Palette.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using EditorTest::NamedWindow;

// The screenshot's pixels under a window.
std::vector<uint32_t> Under(const UI::DIBits& shot, const UI::Window& window)
{
    const UI::Rect rect = window.GetFrameRect();
    std::vector<uint32_t> pixels;
    for (int y = std::max(rect.top, 0); y < std::min(rect.top + rect.Height(), shot.Height()); ++y)
        for (int x = std::max(rect.left, 0); x < std::min(rect.left + rect.Width(), shot.Width()); ++x)
            pixels.push_back(shot.Pixels()[size_t(y) * size_t(shot.Stride()) + size_t(x)]);
    return pixels;
}

// Red well above green and blue: none of the editor's label colours is.
bool Reddish(uint32_t pixel)
{
    const int r = int(pixel >> 16 & 0xFFu), g = int(pixel >> 8 & 0xFFu), b = int(pixel & 0xFFu);
    return r > g + 60 && r > b + 60;
}

class EditorLook : public EditorSceneFixture {};

// Labels made without a colour of their own take the palette's text colour; the check boxes'
// labels theirs. Each is drawn so: no red under it.
TEST_F(EditorLook, LabelsTakeThePaletteTextColours)
{
    BringInScene(std::nullopt);
    OpenEditor();
    UI::VeskView& root = *Window()->GetRootView();
    const UI::Palette& palette = *CanvasOf(Instance())->GetPalette();
    struct Case {
        int popup; // shown first; -1 for the editor's own face
        const char* name;
        const char* colour;
    };
    const Case cases[] = {
        {-1, "Voice Mode Label", "TextColor"},
        {-1, "Pitch Wheel Wheel Label", "TextColor"},
        {-1, "Mod Wheel Wheel Label", "TextColor"},
        {-1, "Overlay Button", "VeskLabelColor"},
        {0, "ToolTip CheckBox", "DarkLabelTextColor"},
        {0, "Prompt for Unsaved Preset Changes CheckBox", "DarkLabelTextColor"},
        {0, "Library Location Path Label", "TextColor"},
        {0, "Library Patches Path Label", "TextColor"},
        {0, "Library Sample Path Label", "TextColor"},
    };
    for (const int popup : {-1, 0}) {
        if (popup >= 0) {
            root.GetManager().ShowPopup(popup);
            Tick();
        }
        const auto shot = Screenshot(popup < 0 ? "editor-look-labels.png" : "editor-look-options.png");
        ASSERT_TRUE(shot);
        for (const Case& c : cases) {
            if (c.popup != popup)
                continue;
            SCOPED_TRACE(c.name);
            UI::Window* window = NamedWindow(popup < 0 ? root : *root.GetManager().GetPopup(popup), c.name);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(window->IsVisibleUpTo(nullptr));
            UI::Window* label = window;
            if (auto* box = dynamic_cast<UI::VeskProperCheckBox*>(window))
                label = box->GetLabelWindow();
            ASSERT_NE(label, nullptr);
            const std::optional<uint32_t> expected = palette.GetColor(String(c.colour));
            ASSERT_TRUE(expected);
            EXPECT_EQ(label->GetColorProperty(), *expected);
            size_t red = 0;
            for (uint32_t pixel : Under(*shot, *label))
                red += Reddish(pixel);
            EXPECT_EQ(red, 0u) << "red pixels under the label";
        }
    }
}

// A host that opens the library by a name relative to its working folder, and leaves that folder
// before it makes an instance, still has the LFO panel show the default wavetable: the drop-down
// names it and the display draws its wave. Where those two lie comes from this process's own
// editor, built from the same layouts.
TEST_F(EditorLook, TheLFOPanelShowsItsWavetableWhenTheHostNamesTheLibraryRelatively)
{
    BringInScene(std::nullopt);
    OpenEditor();
    UI::VeskView& root = *Window()->GetRootView();
    UI::Window* dropDown = NamedWindow(root, "Wavetable Drop Down");
    if (dropDown != nullptr)
        dropDown = NamedWindow(*dropDown, "Drop Down Button"); // the drop-down's own box reaches over the display
    UI::Window* display = NamedWindow(root, "LFO Wavetable View");
    ASSERT_NE(dropDown, nullptr);
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(dropDown->IsVisibleUpTo(nullptr) && display->IsVisibleUpTo(nullptr));

    const std::filesystem::path library = KV_PLUGIN_LIBRARY;
    PluginHost::Session session;
    std::string error;
    {
        FileTestSupport::ScopedCurrentFolder above(library.parent_path().parent_path());
        ASSERT_TRUE(session.Load((library.parent_path().filename() / library.filename()).string(), error)) << error;
    }
    PluginHost::Scene scene;
    scene.samplePath = sample.CStr();
    const std::string png = folder.Std("editor-look-relative-library.png");
    ASSERT_TRUE(session.Screenshot(&scene, png, error)) << error;
    std::ifstream in(png, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (const char* keep = std::getenv("VESK_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(png, std::filesystem::path(keep) / "editor-look-relative-library.png",
                                   std::filesystem::copy_options::overwrite_existing);
    const auto shot = UI::DecodePng(bytes.data(), bytes.size());
    ASSERT_TRUE(shot);

    // An empty drop-down is a grey plate with grey arrows; its choice is written in the LFO colour.
    size_t coloured = 0;
    for (uint32_t pixel : Under(*shot, *dropDown)) {
        const int r = int(pixel >> 16 & 0xFFu), g = int(pixel >> 8 & 0xFFu), b = int(pixel & 0xFFu);
        coloured += std::max({r, g, b}) > 150 && std::max({r, g, b}) - std::min({r, g, b}) > 80;
    }
    EXPECT_GT(coloured, 10u) << "the drop-down names no wavetable";
    // A blank display is one flat colour; the wave's curve is drawn smooth.
    const std::vector<uint32_t> shown = Under(*shot, *display);
    const std::set<uint32_t> shades(shown.begin(), shown.end());
    EXPECT_GT(shades.size(), 8u) << "the display draws no wave";
}

} // namespace
