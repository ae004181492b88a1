// Test labels: editor
// The effect settings popups as a user opens them from the sample and master panels of the editor
// opened through the entry point: the effect switched on, then its Edit button clicked.
#include "EditorInputFixture.h"

#include "vesk/panels/PopupManager.h"
#include "vesk/panels/SamplePanelView.h"
#include "vesk/views/GenPickerView.h"
#include "vesk/views/MixerView.h"

#include <gtest/gtest.h>

namespace {

class EditorEffectPopoverTest : public EditorInputFixture {
protected:
    UI::PopupManager& Popups() { return Root().GetManager(); }
    UI::Window& Master() { return *Root().GetPanels().masterPanel; }
    UI::Window& Sample() { return *Root().GetPanels().samplePanel->GetPanel(0); }
    static UI::Window& Child(UI::Window& panel, const std::string& name)
    {
        UI::Window* child = panel.GetChild(String(name.c_str()));
        EXPECT_NE(child, nullptr) << name;
        return *child;
    }
    bool Shown(int index)
    {
        UI::Window* popup = Popups().GetPopup(index);
        return popup != nullptr && popup->IsVisible();
    }
    // The open popup shows its effect's first control whole, inside the popup.
    void ExpectControlShown(int index, const char* control)
    {
        auto* popup = dynamic_cast<UI::VeskPopupWindow*>(Popups().GetPopup(index));
        ASSERT_NE(popup, nullptr);
        UI::Window* content = popup->GetContent();
        ASSERT_NE(content, nullptr);
        UI::Window& shown = Child(*content, control);
        const UI::Point at = shown.GetAbsolutePosition(), origin = popup->GetAbsolutePosition();
        EXPECT_LE(shown.GetBounds().left + shown.Width(), content->Width()) << control << " lies outside its panel";
        EXPECT_LE(shown.GetBounds().top + shown.Height(), content->Height()) << control << " lies outside its panel";
        EXPECT_LE(at.x - origin.x + shown.Width(), popup->Width()) << control << " lies outside its popup";
        EXPECT_LE(at.y - origin.y + shown.Height(), popup->Height()) << control << " lies outside its popup";
    }
};

// The master effects act by default; the sends once the master panel's FX mode button switches
// to them. An effect that is off keeps its Edit button shut; switched on, Edit opens its settings
// with their controls, and a second Edit closes them again.
TEST_F(EditorEffectPopoverTest, EditOpensTheSettingsOfAnEffectSwitchedOn)
{
    struct Case {
        const char* effect;
        int popup;
        const char* control;
        bool sends;
    };
    const Case cases[] = {{"Distortion", 4, "Distortion Amount", false}, {"Chorus", 5, "Chorus Depth", false},
                          {"Delay", 6, "Delay Feedback Right", false},   {"Reverb", 7, "Reverb Size", false},
                          {"Distortion", 4, "Distortion Tone", true},    {"Reverb", 7, "Reverb Width", true}};
    bool sends = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + (c.sends ? " send" : " master"));
        if (c.sends != sends) {
            Click(Child(Master(), "FX Mode Button"));
            sends = c.sends;
        }
        UI::Window& panel = c.sends ? Sample() : Master();
        UI::Window& enable = Child(panel, std::string(c.effect) + " Enabled");
        UI::Window& edit = Child(panel, std::string(c.effect) + " Popover");
        ASSERT_TRUE(enable.IsEnabled());
        ASSERT_FALSE(edit.IsEnabled());
        Click(edit);
        EXPECT_FALSE(Shown(c.popup)) << "the Edit of an effect that is off opens nothing";

        Click(enable);
        ASSERT_TRUE(edit.IsEnabled());
        Click(edit);
        ASSERT_TRUE(Shown(c.popup));
        ExpectControlShown(c.popup, c.control);
        const UI::Window& popup = *Popups().GetPopup(c.popup);
        const UI::Point at = popup.GetAbsolutePosition();
        EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x + popup.Width() <= Root().Width() &&
                    at.y + popup.Height() <= Root().Height())
            << "the popup at " << at.x << ", " << at.y << " is cut off by the editor's edge";
        Click(edit);
        EXPECT_FALSE(Shown(c.popup));
        Click(enable);
    }
}

// The mix window keeps popups of its own for its master strip: they frame their panel as the synth
// page's do, from the same place inside the popup. (The mix window is a window of its own; its
// Edit buttons open these popups as the synth page's do, through the editor's popup manager.)
TEST_F(EditorEffectPopoverTest, TheMixWindowsPopupsFrameTheirPanelAsTheSynthPagesDo)
{
    auto* synth = dynamic_cast<UI::VeskPopupWindow*>(Popups().GetPopup(4));
    ASSERT_NE(synth, nullptr);
    ASSERT_NE(synth->GetContent(), nullptr);
    const UI::Rect framed = synth->GetContent()->GetBounds();

    Click(Child(*Root().GetPanels().genPicker, "Mix Full Picker Button"));
    ASSERT_TRUE(Root().GetPanels().mixer->IsVisibleUpTo(nullptr)) << "the mix window did not open";
    const struct {
        int popup;
        const char* control;
    } cases[] = {{0, "Distortion Amount"}, {1, "Chorus Depth"}, {2, "Delay Feedback Right"}, {3, "Reverb Size"}};
    for (const auto& c : cases) {
        const int index = int(UI::MixerView::kFirstEffectPopup) + c.popup;
        SCOPED_TRACE(c.control);
        Popups().ShowPopup(index);
        ASSERT_TRUE(Shown(index));
        ExpectControlShown(index, c.control);
        auto* popup = dynamic_cast<UI::VeskPopupWindow*>(Popups().GetPopup(index));
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->GetContent(), nullptr);
        EXPECT_EQ(popup->GetContent()->GetBounds().left, framed.left);
        EXPECT_EQ(popup->GetContent()->GetBounds().top, framed.top);
        Popups().ClosePopup(index);
    }
}

} // namespace
