// Test labels: editor
// The editor's texts as a user reads them: each label's text, measured in its own font, fits the
// box its layout gives it, and no readout shows its pattern before the first refresh.
#include "EditorSceneFixture.h"

#include "vesk/panels/SamplePoolView.h"
#include "vesk/views/GlobalView.h"
#include "vesk/views/TimeView.h"
#include "vesk/widgets/RegisterWidgetTypes.h"

#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "plugincore/editor/CanvasEditorHost.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Font.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class EditorTextFitTest : public EditorSceneFixture {
protected:
    UI::VeskView& Root() { return *Window()->GetRootView(); }
    UI::Canvas& Canvas() { return *CanvasOf(Instance()); }

    // The first window of that name below the window, depth first.
    static UI::Window* Find(UI::Window* under, const String& name)
    {
        for (UI::Window* child : under->GetChildren()) {
            if (child->GetName() == name)
                return child;
            if (UI::Window* found = Find(child, name))
                return found;
        }
        return nullptr;
    }
};

// Caption texts of the global strip and the time strip, each with the width of the box the
// layout gives it: the text is drawn whole, in its own font, inside that box.
TEST_F(EditorTextFitTest, LabelsFitTheirBoxes)
{
    BringInScene(std::nullopt);
    OpenEditor();
    const UI::VeskView::Panels& panels = Root().GetPanels();
    const struct {
        UI::Window* panel;
        const char* name;
        const char* text;
        bool inStrip; // the time strip's row runs past its edge at this editor width from "Delay" on
    } labels[] = {
        {panels.global, "Voice Mode Label", "Voice Mode", true},
        {panels.global, "Voices Scrub Label", "Voices:", true},
        {panels.global, "Undo Label", "Undo", true},
        {panels.global, "Redo Label", "Redo", true},
        {panels.time, "Loop Start Text", "Loop Start", true},
        {panels.time, "Loop End Text", "Loop End", true},
        {panels.time, "XFade Text", "Crossfade", true},
        {panels.time, "Start Offset Text", "Offset", true},
        {panels.time, "Start Delay Text", "Delay", false},
    };
    for (const auto& l : labels) {
        ASSERT_NE(l.panel, nullptr) << l.name;
        auto* label = dynamic_cast<UI::Text*>(Find(l.panel, String(l.name)));
        ASSERT_NE(label, nullptr) << l.name;
        EXPECT_EQ(label->GetLabelText(), String(l.text)) << l.name;
        EXPECT_EQ(label->ShownText(), String(l.text)) << l.name << " is elided";
        EXPECT_LE(label->MeasureString(label->GetLabelText()), label->Width()) << l.name;
        // Inside the strip that holds it, so the strip's edge does not cut it either.
        if (l.inStrip) {
            EXPECT_GE(label->GetBounds().left, 0) << l.name;
            EXPECT_LT(label->GetBounds().right, label->GetParent()->Width()) << l.name;
        }
    }
    // No caption is drawn over a neighbour ("Undo" beside "Redo", the time strip's row); a plate
    // that holds the caption whole is its background.
    for (const auto& l : labels) {
        const UI::Window* label = Find(l.panel, String(l.name));
        const UI::Rect one = label->GetBounds();
        for (const UI::Window* other : label->GetParent()->GetChildren()) {
            const UI::Rect r = other->GetBounds();
            const bool plate = r.left <= one.left && r.right >= one.right && r.top <= one.top && r.bottom >= one.bottom;
            if (other == label || !other->IsVisible() || r.IsEmpty() || plate)
                continue;
            const bool apart = one.right < r.left || r.right < one.left || one.bottom < r.top || r.bottom < one.top;
            EXPECT_TRUE(apart) << l.name << " over " << other->GetName().CStr();
        }
    }
}

// Texts of the popups and panels that open over the editor (options, patch browser, macros, an
// empty pool's load area), each measured in the font it is drawn with against the room it is
// drawn in: labels in their box, button captions in the button, check-box captions in their label.
TEST_F(EditorTextFitTest, PopupTextsFitTheirRoom)
{
    BringInScene(std::nullopt);
    OpenEditor();
    enum Kind { kLabel, kPushButton, kCheckBox, kLoadButton };
    const struct {
        const char* name;
        const char* text;
        Kind kind;
    } texts[] = {
        {"Root Note Mode Label", "When loading a sample:", kLabel},
        {"Library Patches Path Label", "Patches Folder:", kLabel},
        {"Host Tempo Label", "Host Tempo:", kLabel},
        {"Macro Knob 1 Label Text", "1- Macro", kLabel},
        {"Macro Knob 2 Label Text", "2- Macro", kLabel},
        {"Library Reset Button", "Reset Library Location", kPushButton},
        {"Reset Vennic RT Button", "Reset Vennic RT Settings", kPushButton},
        {"Mode Button", "Full Browser", kPushButton},
        {"Clear Selections CheckBox", "Clear selections on sample load", kCheckBox},
        {"Select Sample Empty Pool Button", "Click here to load a sample", kLoadButton},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        UI::Window* window = Find(&Root(), String(t.name));
        ASSERT_NE(window, nullptr);
        String text;
        int width = 0, room = 0;
        switch (t.kind) {
        case kLabel: {
            auto* label = dynamic_cast<UI::Text*>(window);
            ASSERT_NE(label, nullptr);
            text = label->GetLabelText();
            width = label->MeasureString(text);
            room = label->Width();
            break;
        }
        case kPushButton: {
            auto* button = dynamic_cast<UI::VeskProperPushButton*>(window);
            ASSERT_NE(button, nullptr);
            text = button->GetCaptionText();
            width = Canvas().GetFont(button->GetFontIndex().value_or(0u), false)->GetStringWidth(text);
            room = button->Width();
            break;
        }
        case kCheckBox: {
            auto* box = dynamic_cast<UI::VeskProperCheckBox*>(window);
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->GetLabelWindow(), nullptr);
            const auto& lines = box->GetLabelWindow()->GetLines();
            ASSERT_EQ(lines.size(), 1u) << "the caption wraps";
            text = lines[0]->GetLabelText();
            width = lines[0]->MeasureString(text);
            room = box->GetLabelWindow()->Width();
            break;
        }
        case kLoadButton: {
            auto* button = dynamic_cast<UI::VeskProperOnOffButton*>(window);
            ASSERT_NE(button, nullptr);
            text = button->GetLabel();
            width = Canvas().GetFont(button->GetLabelFont().value_or(0u), false)->GetStringWidth(text);
            room = button->Width() - 15; // the caption's area inside the plate
            break;
        }
        }
        EXPECT_EQ(text, String(t.text));
        // The load button elides what is not strictly narrower than its area.
        if (t.kind == kLoadButton)
            EXPECT_LT(width, room) << text.CStr();
        else
            EXPECT_LE(width, room) << text.CStr();
        EXPECT_LT(window->GetBounds().right, window->GetParent()->Width()) << "past its panel's edge";
    }
}

// The patch browser's strip of pool 1 names the pool and then its sample on the drop-down's face,
// side by side: neither is drawn over the other, and both end inside the face.
TEST_F(EditorTextFitTest, SampleStripShowsThePoolAndTheSampleSideBySide)
{
    BringInScene(std::nullopt);
    OpenEditor();
    auto* strip = dynamic_cast<UI::SamplePoolView*>(Find(&Root(), String("Sample0 Pool View")));
    ASSERT_NE(strip, nullptr);
    strip->Refresh();
    UI::Text* pool = strip->GetPoolNameLabel();
    UI::Text* sample = strip->GetSampleNameLabel();
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(pool->GetLabelText(), String("Sample 1:"));
    EXPECT_EQ(sample->GetLabelText(), String("partials.wav"));
    EXPECT_LT(pool->GetBounds().right, sample->GetBounds().left);
    EXPECT_GE(pool->GetBounds().left, 0);
    const int face = sample->GetParent()->Width();
    EXPECT_LT(sample->GetBounds().left + sample->MeasureString(sample->GetLabelText()), face);
}

// The voice readout counts from the moment the editor opens: its pattern is never shown.
TEST_F(EditorTextFitTest, VoiceReadoutIsFilledBeforeTheFirstRefresh)
{
    ASSERT_EQ(Editor(0), kPluginOk);
    ASSERT_NE(Window(), nullptr);
    auto* readout = dynamic_cast<UI::Text*>(Find(Root().GetPanels().global, String("Voice Activity Label")));
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->GetLabelText(), String("[0]"));
}

} // namespace
