// Test labels: editor slow
// The tool strip's and the global strip's icon buttons as the editor's screenshot shows them:
// each button shows the image its state names, the images tell the tools apart, and only the
// chosen tool (and an open popup's button) shows as on.
#include "EditorSceneFixture.h"

#include "ui/controls/ImageResource.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/synth/Preview.h"
#include "vesk/views/GlobalView.h"
#include "vesk/views/ToolsView.h"
#include "vesk/widgets/IconButtons.h"
#include "vesk/widgets/VeskSlider.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

constexpr const char* kStateImages[] = {"OverlayImageDisabled", "OverlayImageHover",  "OverlayImageOffDown",
                                        "OverlayImageOffUp",    "OverlayImageOnDown", "OverlayImageOnUp"};

struct Shown {
    std::string name;
    int index = -1;     // the state image the button draws
    std::string pixels; // the inside of the plate as the screenshot shows it
};

class EditorToolIcons : public EditorSceneFixture {
protected:
    // The button's inside (two pixels in from its edges, where the plate's outline and rounded
    // corners lie) in the screenshot, checked against the image of its state.
    Shown Look(const UI::DIBits& screenshot, UI::Window& button, int index)
    {
        Shown shown {button.GetName().CStr(), index, {}};
        const String image = button.GetProperty<String>(kStateImages[index]).ValueOr(String());
        const std::shared_ptr<UI::DIBits> expected = UI::GetImageResource(image);
        EXPECT_TRUE(expected && !expected->IsEmpty()) << shown.name << ": no image \"" << image.CStr() << "\"";
        const UI::Rect frame = button.GetFrameRect();
        int differing = 0;
        for (int y = 2; y < 17; ++y)
            for (int x = 2; x < 17; ++x) {
                const UI::Point at {frame.left + x, frame.top + y};
                if (std::any_of(covered.begin(), covered.end(), [&](const UI::Rect& r) { return r.Contains(at); }))
                    continue;
                const uint32_t pixel = screenshot.At(at.x, at.y) & 0xFFFFFFu;
                shown.pixels.append(reinterpret_cast<const char*>(&pixel), 3);
                if (expected && !expected->IsEmpty()) {
                    const uint32_t want = expected->At(x, y) & 0xFFFFFFu;
                    for (int shift = 0; shift < 24; shift += 8)
                        if (std::abs(int(pixel >> shift & 0xFFu) - int(want >> shift & 0xFFu)) > 2) {
                            ++differing;
                            break;
                        }
                }
            }
        EXPECT_EQ(differing, 0) << shown.name << " does not show " << image.CStr();
        return shown;
    }
    // What lies over the strip's buttons: the chosen brush's size slider is wider than the gap
    // between the strip and the pool and covers the buttons' right edges.
    std::vector<UI::Rect> covered;
};

TEST_F(EditorToolIcons, EachButtonShowsItsOwnIconInItsState)
{
    BringInScene(std::nullopt);
    OpenEditor();
    UI::VeskView& root = *Window()->GetRootView();
    UI::ToolsView* tools = root.GetPanels().tools;
    auto* global = dynamic_cast<UI::GlobalView*>(root.GetPanels().global);
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(global, nullptr);
    std::vector<UI::Window*> buttons;
    for (UI::Window* child : tools->GetChildren())
        if (dynamic_cast<UI::VeskIconPushButton*>(child) || dynamic_cast<UI::VeskIconRadioButton*>(child))
            buttons.push_back(child);
    ASSERT_EQ(buttons.size(), 16u);
    buttons.push_back(global->GetOptionsButton());
    buttons.push_back(global->GetHelpButton());
    // Audio running, as in a host: the preview's stop at the start (which marks it playing until
    // a block renders nothing) has ended and the strip has heard of it.
    auto* preview = dynamic_cast<UI::VeskIconRadioButton*>(tools->GetChild(String("Preview")));
    const std::shared_ptr<DSP::Vesk::Preview> element = root.GetController()->GetPreviewElement();
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return tools->IsEnabled() && !element->IsPlaying() && !preview->IsSelected(); },
                          [&] { Block(32); }));

    // Which of the buttons the screenshot shows (a popup may cover the rest), and the state each
    // is in: off unless named.
    const auto check = [&](const std::string& shot, size_t first, size_t count, const std::map<std::string, int>& on) {
        const std::shared_ptr<UI::DIBits> screenshot = Screenshot(shot);
        ASSERT_NE(screenshot, nullptr);
        std::vector<Shown> all;
        for (size_t i = first; i < first + count; ++i) {
            UI::Window& button = *buttons[i];
            const auto* push = dynamic_cast<UI::VeskIconPushButton*>(&button);
            const auto* radio = dynamic_cast<UI::VeskIconRadioButton*>(&button);
            all.push_back(Look(*screenshot, button, push ? push->GetImageIndex() : radio->GetImageIndex()));
            const auto found = on.find(all.back().name);
            EXPECT_EQ(all.back().index, found != on.end() ? found->second : UI::VeskIconRadioButton::kOffUp)
                << all.back().name;
        }
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j)
                EXPECT_NE(all[i].pixels, all[j].pixels) << all[i].name << " looks like " << all[j].name;
    };

    // The time selection tool is chosen at the start.
    check("editor-tool-icons.png", 0, buttons.size(), {{"Time Select", UI::VeskIconRadioButton::kOnUp}});

    tools->SetRadioButtonSelected(String("Brush"), true);
    if (UI::Window* slider = root.GetPanels().brushSlider; slider != nullptr && slider->IsVisible())
        covered.push_back(slider->GetFrameRect());
    check("editor-tool-icons-brush.png", 0, 16, {{"Brush", UI::VeskIconRadioButton::kOnUp}});
    covered.clear();

    // The options popup covers the tool strip; its button shows as on.
    global->GetOptionsButton()->Clicked();
    ASSERT_TRUE(PumpUntil([&] { return global->GetOptionsButton()->IsSelected(); }));
    check("editor-tool-icons-options.png", 16, 2, {{"Options Button", UI::VeskIconRadioButton::kOnUp}});
}

} // namespace
