/*
 * Checks radio buttons that share one enum parameter, each standing for one number. Selection
 * follows the parameter: a click writes the button's number to it, and the buttons then draw
 * themselves selected or not by comparing. Counters in the parameter tell a write from a mere
 * change of look, and recorded draw calls show what the user would see. The remaining tests cover
 * the label beside the button and the colours taken from the palette.
 */
#include "ui/controls/RadioButton.h"

#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/params/EnumParamMemory.h"
#include "ui/controls/Text.h"
#include "ui/core/Palette.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the edits opened and the values written.
struct CountingEnum : Controller::EnumParamMemory {
    using EnumParamMemory::EnumParamMemory;
    // Read together with IsGrabbed: one grab and no grab left open means the edit was opened and
    // closed once.
    void OnGrab() override { ++grabs; }
    void SetValue(const unsigned& value) override
    {
        // Counts every call, including those a test makes directly and those that repeat the
        // current value.
        ++sets;
        EnumParamMemory::SetValue(value);
    }
    int grabs = 0;
    int sets = 0;
};

struct RadioButtonTest : TextFixture::Canvas {
    // Three buttons, numbers 0 to 2, on the mode parameter.
    void MakeThree()
    {
        // The name takes a single digit from '0' + i, which works for numbers up to 9.
        for (unsigned i = 0; i < 3; ++i) {
            auto radio = std::make_unique<UI::RadioButton>(&frame, &panel,
                                                           std::string("Mode ").append(1, '0' + i).c_str(), String());
            radio->SetProperty<unsigned>("ButtonNumber", i);
            radio->SetController(&mode);
            radio->SetBounds(0, 20 * static_cast<int>(i), 12, 12);
            radio->SetUndoLabels("Mode", " units");
            // Connected after the binding, so signals sent while a button is being set up are not
            // recorded.
            radio->UndoLabelSignal.connect([this](const String& text) { undo.push_back(text.CStr()); });
            // The number is captured by value, because the loop variable is gone when the signal
            // fires.
            radio->Selected.connect([this, i] { selected.push_back(i); });
            radios.push_back(std::move(radio));
        }
    }
    // Reads the selection from the drawing and not from a flag: a selected button draws fill,
    // outline and mark, an unselected one only the first two.
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (const auto& radio : radios) {
            // A new recorder for each button, or the rectangle counts would add up.
            TextFixture::Recorder recorder;
            radio->Draw(recorder);
            shown.push_back(recorder.rects.size() == 3);
        }
        return shown;
    }

    UI::Window panel {&frame, nullptr, "Panel"};
    // Values 0 to 2 with one name each, starting at 0. It is declared before the buttons and so
    // outlives them.
    CountingEnum mode {0, 0, 2, {"Poly", "Mono", "Legato"}};
    std::vector<std::unique_ptr<UI::RadioButton>> radios;
    std::vector<std::string> undo;
    std::vector<unsigned> selected;
};

TEST_F(RadioButtonTest, ClickWritesItsNumberOnceWithTheValuesNameForUndo)
{
    MakeThree();
    EXPECT_EQ(Shown(), (std::vector<bool> {true, false, false}));
    radios[2]->PerformClick();
    EXPECT_EQ(mode.GetValue(), 2u);
    EXPECT_EQ(mode.grabs, 1);
    EXPECT_EQ(mode.sets, 1);
    EXPECT_FALSE(mode.IsGrabbed());
    EXPECT_EQ(Shown(), (std::vector<bool> {false, false, true}));
    // The middle part is the parameter's name for value 2, placed between the button's own prefix
    // and suffix.
    EXPECT_EQ(undo, (std::vector<std::string> {"Mode: Legato units"}));
    EXPECT_EQ(selected, (std::vector<unsigned> {2}));

    // Already selected: nothing.
    radios[2]->PerformClick();
    EXPECT_EQ(mode.sets, 1);
    EXPECT_EQ(undo.size(), 1u);
    EXPECT_EQ(selected.size(), 1u);

    // A change from elsewhere moves the selection without an undo step.
    mode.SetValue(1);
    EXPECT_EQ(Shown(), (std::vector<bool> {false, true, false}));
    EXPECT_EQ(undo.size(), 1u);

    // Renumbering onto the current value selects without a click.
    radios[0]->SetProperty<unsigned>("ButtonNumber", 1u);
    EXPECT_TRUE(radios[0]->IsSelected());
    // The two writes are the first click and the direct SetValue; renumbering adds none.
    EXPECT_EQ(mode.sets, 2);
}

TEST_F(RadioButtonTest, BoundOnlyToANonEmptyRange)
{
    // The minimum 1 lies above the maximum 0, so no value fits and the button stays unbound.
    CountingEnum empty {0, 1, 0};
    UI::RadioButton radio(&frame, &panel, "Lone", String());
    radio.SetController(&empty);
    EXPECT_FALSE(radio.IsBound());
    radio.SetSelected(true); // the look only
    EXPECT_TRUE(radio.IsSelected());
    EXPECT_EQ(empty.sets, 0);
    radio.SetSelected(false);
    EXPECT_FALSE(radio.IsSelected());

    radio.SetProperty<unsigned>("ButtonNumber", 2u);
    radio.SetController(&mode);
    EXPECT_TRUE(radio.IsBound());
    // The parameter is at 0 and the button stands for 2.
    EXPECT_FALSE(radio.IsSelected());
    radio.SetSelected(false); // bound: false changes nothing
    EXPECT_EQ(mode.sets, 0);
    radio.SetSelected(true);
    EXPECT_EQ(mode.GetValue(), 2u);
    // Selecting a bound button from code opens an edit just as a click does.
    EXPECT_EQ(mode.grabs, 1);
    // No longer listening to the empty one.
    empty.SetValue(0);
    // Had the old parameter still been heard, its 0 would not match the button's 2 and the
    // selection would be lost.
    EXPECT_TRUE(radio.IsSelected());
}

TEST_F(RadioButtonTest, LabelSiblingSizesTheButtonToItsText)
{
    UI::RadioButton plain(&frame, &panel, "Plain", String());
    plain.SetBounds(5, 5, 12, 12);
    plain.LayoutLabel();
    EXPECT_EQ(plain.Width(), 12); // empty text: size kept
    EXPECT_EQ(plain.Height(), 12);
    EXPECT_EQ(plain.GetAccessibleValueText(), String("RadioButton"));

    UI::RadioButton radio(&frame, &panel, "Poly", String("Poly"));
    UI::Text* label = radio.GetLabel();
    ASSERT_NE(label, nullptr);
    // The label is found in the panel, not in the button, under a name made from the button's
    // name.
    EXPECT_EQ(panel.GetChild("RadioButton Poly Label Text"), label);
    EXPECT_EQ(radio.GetButtonText(), String("Poly"));
    EXPECT_EQ(radio.GetProperty<String>("ButtonText").ValueOr(String()), String("Poly"));
    EXPECT_FALSE(label->IsEnabled());
    EXPECT_EQ(label->GetLayoutMode(), UI::Window::kLayoutHidden);
    radio.SetPosition(10, 30);
    const int lw = label->Width(), lh = label->Height();
    EXPECT_EQ(lw, font->GetStringWidth("Poly"));
    EXPECT_EQ(radio.Height(), lh); // as high as its label
    radio.LayoutLabel();
    radio.LayoutLabel(); // a square box beside the label, stable
    // A square box as high as the label, a gap of 4, then the text: a label 20 wide and 12 high
    // would give 12 + 4 + 20 = 36.
    EXPECT_EQ(radio.Width(), lh + 4 + lw);
    EXPECT_EQ(radio.Height(), lh);
    EXPECT_EQ(label->GetBounds().left, 10 + lh + 4);
    // Box and label are equally high, so the two halves cancel and the label sits one pixel below
    // the button's top, at 31.
    EXPECT_EQ(label->GetBounds().top, 30 + 1 + (lh / 2 - lh / 2));

    radio.SetButtonText(String("Monophonic"));
    // The property keeps the text given at construction, while GetButtonText returns the current
    // one.
    EXPECT_EQ(radio.GetProperty<String>("ButtonText").ValueOr(String()), String("Poly"));
    EXPECT_EQ(radio.GetButtonText(), String("Monophonic"));

    radio.SetEnabled(false);
    EXPECT_EQ(label->GetSubtreeAlpha(), 135);
    radio.SetEnabled(true);
    EXPECT_EQ(label->GetSubtreeAlpha(), 255);
    radio.Hide();
    EXPECT_FALSE(label->IsVisible());

    // The parent owns the label: a radio button outliving it no longer reaches it.
    auto inner = std::make_unique<UI::Window>(&frame, nullptr, "Inner");
    auto kept = std::make_unique<UI::RadioButton>(&frame, inner.get(), "Kept", String("A"));
    // Without this the parent would delete the button too, and the unique_ptr would delete it a
    // second time.
    kept->SetDeleteWithParent(false);
    inner.reset();
    EXPECT_EQ(kept->GetLabel(), nullptr);
    // Both calls must cope with having no label.
    kept->SetButtonText(String("B"));
    kept->Hide();
}

// The outline is half transparent so that its alpha can be told from a fixed 255.
struct Skin : UI::Palette {
    Skin()
    {
        SetColor("RadioButtonFillColor", 0xFF102030u);
        SetColor("RadioButtonOutlineColor", 0x80C0C0C0u);
        SetColor("RadioButtonSelectedColor", 0xFF30F030u);
    }
};

TEST_F(RadioButtonTest, DrawsFromThePaletteWithFallbacksAndTheColoursAlpha)
{
    MakeThree();
    struct Case {
        bool palette;
        size_t radio;
        // A mark of 0 stands for an unselected button, which draws two rectangles and not three.
        uint32_t fill, outline, mark;
        const char* file;
    } cases[] = {
        {false, 0, 0xFF000000u, 0xFFEEEEEEu, 0xFFEEEEEEu, "radio-button-selected.png"},
        {false, 1, 0xFF000000u, 0xFFEEEEEEu, 0, "radio-button.png"},
        {true, 0, 0xFF102030u, 0x80C0C0C0u, 0xFF30F030u, "radio-button-selected-palette.png"},
    };
    // The palette stays on the canvas once set, so the cases that need the fallback colours come
    // first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.palette)
            canvas.SetPalette(std::make_unique<Skin>());
        TextFixture::Recorder recorder;
        radios[c.radio]->Draw(recorder);
        ASSERT_EQ(recorder.rects.size(), c.mark != 0 ? 3u : 2u);
        // Edges are inclusive and relative to the button: 12 pixels run from 0 to 11, also for the
        // second button, which lies at y 20.
        EXPECT_EQ(recorder.rects[0].rect, (UI::Rect {0, 11, 0, 11}));
        EXPECT_EQ(recorder.rects[0].style, 1);
        EXPECT_EQ(recorder.rects[0].color, c.fill);
        EXPECT_EQ(recorder.rects[0].alpha, c.fill >> 24);
        EXPECT_EQ(recorder.rects[1].style, 0);
        EXPECT_EQ(recorder.rects[1].color, c.outline);
        // The top byte of the colour is passed on as the alpha: 0x80 gives 128.
        EXPECT_EQ(recorder.rects[1].alpha, c.outline >> 24);
        if (c.mark != 0) {
            // Two pixels in from each side, which leaves an 8 x 8 mark.
            EXPECT_EQ(recorder.rects[2].rect, (UI::Rect {2, 9, 2, 9}));
            EXPECT_EQ(recorder.rects[2].color, c.mark);
        }
        EXPECT_NE(WriteScreenshotPng(PaintAlone(*radios[c.radio]), 12, 12, c.file), "");
    }
    // Painted with the palette left by the last case.
    radios[1]->SetEnabled(false);
    EXPECT_NE(WriteScreenshotPng(PaintAlone(*radios[1]), 12, 12, "radio-button-disabled.png"), "");
}

} // namespace
