/*
 * Checks a check box bound to a boolean parameter: how clicks become edits and undo steps, how its
 * separate label is owned, laid out and coloured, and what is drawn. The CheckBoxTest fixture
 * holds the parameter and counts grabs, Toggled and ValueChanged, and its Make connects each new
 * box to those shared counters. Most tests call the box or its label directly, while
 * CheckBoxInputTest adds a native window and sends clicks through the frame. Boxes are locals of
 * the tests, so they go before the panel and the parameter they refer to.
 */
#include "ui/controls/CheckBox.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/params/BoolParamMemory.h"
#include "platform/window/Messages.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the edits opened on it.
struct EditCountingParam : Controller::BoolParamMemory {
    using BoolParamMemory::BoolParamMemory;
    // One grab stands for one edit, so the count shows whether a click opened exactly one.
    void OnGrab() override { ++grabs; }
    int grabs = 0;
};

constexpr uint32_t kColour = 0xFFE0E0E0u;

struct CheckBoxTest : TextFixture::Canvas {
    // The window name is fixed to "Sync", from which the label gets its name "CheckBox Sync Label
    // Text"; the label argument changes only the text shown. Counters and undo entries are not
    // reset here, so a test that makes several boxes must clear what it compares.
    std::unique_ptr<UI::CheckBox> Make(UI::CheckBox::Options options = {}, const char* label = "Sync")
    {
        auto box = std::make_unique<UI::CheckBox>(&frame, &panel, "Sync", String(label), &param, options);
        box->SetPosition(10, 20);
        box->SetColor(kColour);
        box->UndoLabelSignal.connect([this](const String& text) { undo.push_back(text.CStr()); });
        box->Toggled.connect([this] { ++toggled; });
        box->ValueChanged.connect([this] { ++changed; });
        return box;
    }
    HeadlessWindows windows;
    UI::Window panel {&frame, nullptr, "Panel"};
    EditCountingParam param {false};
    std::vector<std::string> undo;
    // Toggled fires for clicks but not for SetChecked, while ValueChanged fires for both, so the
    // two are counted apart.
    int toggled = 0, changed = 0;
};

TEST_F(CheckBoxTest, ClickOnTheBoxIsOneEditWithOneUndoStep)
{
    auto box = Make();
    box->SetUndoLabels("P", "");
    // The grab is released again by the time the click returns. The undo text is the prefix, a
    // colon and the new state.
    box->PerformClick();
    EXPECT_TRUE(param.GetValue());
    EXPECT_EQ(param.grabs, 1);
    EXPECT_FALSE(param.IsGrabbed());
    EXPECT_EQ(toggled, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(undo, (std::vector<std::string> {"P: On"}));

    box->SetChecked(true); // already so: nothing
    EXPECT_EQ(param.grabs, 1);
    EXPECT_EQ(changed, 1);
    // Setting the value from code is still a change, but not a user's toggle.
    box->SetChecked(false); // no undo step, no Toggled
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(toggled, 1);
    EXPECT_EQ(undo.size(), 1u);

    // No prefix, or an empty one: no undo step.
    box->SetUndoLabels("", "");
    box->PerformClick();
    EXPECT_TRUE(param.GetValue());
    EXPECT_EQ(undo.size(), 1u);
}

// The parameter's default is false, so a reset is visible only when the value starts as true. With
// noAltReset an Alt press on the box changes nothing, not even as a plain toggle: true stays true.
// The label ignores that option and resets in both settings.
TEST_F(CheckBoxTest, AltClickResetsUnlessRefusedButTheLabelAlwaysResets)
{
    struct Case {
        bool noAltReset, onLabel, before, after;
        std::vector<std::string> undo;
    } cases[] = {
        {false, false, true, false, {"P: Off"}}, {false, false, false, false, {}}, // already the default: no step
        {true, false, true, true, {}},           {true, true, true, false, {"P: Off"}},
        {false, true, true, false, {"P: Off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.noAltReset << c.onLabel << c.before);
        undo.clear();
        // Set before Make, so the box is created already showing the starting value.
        param.SetValue(c.before);
        auto box = Make({c.noAltReset});
        box->SetUndoLabels("P", "");
        if (c.onLabel)
            box->GetLabel()->OnMouseDown(TestMouse::Down({1, 1}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt));
        else
            box->OnMouseDown(TestMouse::Down({1, 1}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt));
        // Sent to the box even when the label took the press; a release with no press of its own
        // must not alter the result.
        box->OnMouseUp(TestMouse::Up({1, 1}, UI::MouseFlag::kLeft));
        EXPECT_EQ(param.GetValue(), c.after);
        EXPECT_EQ(undo, c.undo);
    }
}

// The label acts on the press, with no release needed, and a double click counts as a second
// toggle: false to true, then back to false.
TEST_F(CheckBoxTest, LabelClickFocusesAndTogglesUnlessDisabled)
{
    auto box = Make();
    box->GetLabel()->OnMouseDown(TestMouse::Down({1, 1}, UI::MouseFlag::kLeft));
    EXPECT_TRUE(param.GetValue());
    EXPECT_EQ(frame.GetFocusWindow(), box.get());
    box->GetLabel()->OnDoubleClick(TestMouse::DoubleClick({1, 1}, UI::MouseFlag::kLeft));
    EXPECT_FALSE(param.GetValue());
    EXPECT_EQ(toggled, 2);

    box->SetEnabled(false);
    // Disabling the box disables the label too, so even a press handed straight to the label is
    // ignored.
    EXPECT_FALSE(box->GetLabel()->IsEnabled());
    box->GetLabel()->OnMouseDown(TestMouse::Down({1, 1}, UI::MouseFlag::kLeft));
    EXPECT_FALSE(param.GetValue());
    EXPECT_EQ(toggled, 2);
}

// The label's parent is the panel, not the box, and it is marked not to be deleted with that
// parent. The box must therefore delete it, or it would stay among the panel's children.
TEST_F(CheckBoxTest, LabelIsASiblingTheBoxDeletes)
{
    auto box = Make();
    UI::MultiText* label = box->GetLabel();
    EXPECT_EQ(label->GetParent(), &panel);
    EXPECT_EQ(panel.GetChild("CheckBox Sync Label Text"), label);
    EXPECT_FALSE(label->GetDeleteWithParent());
    EXPECT_EQ(label->GetLayoutMode(), UI::Window::kLayoutHidden);
    EXPECT_EQ(label->GetLineSpacing(), -3);
    EXPECT_EQ(box->GetLayoutMode(), UI::Window::kLayoutFull);
    EXPECT_EQ(box->GetAccessibleValueText(), String("CheckBox"));
    EXPECT_EQ(box->labelSpacing, 4);
    EXPECT_TRUE(box->SetToolTip("Keeps time"));
    box.reset();
    EXPECT_EQ(panel.GetChild("CheckBox Sync Label Text"), nullptr);
    EXPECT_TRUE(panel.GetChildren().empty());

    // The panel going first leaves the label for the box to delete.
    auto inner = std::make_unique<UI::Window>(&frame, nullptr, "Inner");
    auto orphan = std::make_unique<UI::CheckBox>(&frame, inner.get(), "Orphan", String("A"), &param);
    // The unique_ptr owns this box, so the panel must not delete it as well. Destroying the panel
    // then only detaches the label, which the box frees in the last step.
    orphan->SetDeleteWithParent(false);
    inner.reset();
    EXPECT_EQ(orphan->GetLabel()->GetParent(), nullptr);
    orphan.reset();
}

TEST_F(CheckBoxTest, LayoutSizesToBoxAndLabel)
{
    auto box = Make();
    EXPECT_EQ(box->Width(), 100); // until laid out
    EXPECT_EQ(box->Height(), 10);
    box->SetSize(100, 14);
    box->LayoutLabel();
    UI::MultiText* label = box->GetLabel();
    const int lw = label->Width(), lh = label->Height();
    // The box is a square with the side of its height, 14, followed by the spacing of 4 and the
    // label.
    EXPECT_EQ(box->Width(), 14 + 4 + lw);
    EXPECT_EQ(box->Height(), 14);
    EXPECT_EQ(label->GetBounds().left, 10 + 14 + 4);
    // The label is centred on the box's half height, 7, and moved down by one. A label 12 high
    // would start at 20 + 1 + (7 - 6) = 22.
    EXPECT_EQ(label->GetBounds().top, 20 + 1 + (7 - lh / 2));
    // Drawn above its label.
    const auto& order = panel.GetChildren();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], label);
    EXPECT_EQ(order[1], box.get());

    // Each offset moves the label at once, without another call to LayoutLabel.
    box->SetLabelXOffset(3);
    box->SetLabelYOffset(-2);
    EXPECT_EQ(label->GetBounds().left, 10 + 14 + 4 + 3);
    EXPECT_EQ(label->GetBounds().top, 20 + 1 + (7 - lh / 2) - 2);
    EXPECT_EQ(box->GetFocusRect(), box->GetFrameRect()); // one line

    box->SetProperty<String>("Label", String(""));
    // An empty label takes its spacing with it, leaving only the square.
    EXPECT_EQ(box->Width(), 14);
    EXPECT_EQ(box->Height(), 14);
}

TEST_F(CheckBoxTest, TwoLineLabelSpacedCloserWithTheFocusOverBoth)
{
    auto box = Make();
    box->SetProperty<String>("Label", String("Sync\nto host"));
    UI::MultiText* label = box->GetLabel();
    const auto& lines = label->GetLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]->GetBounds().top - lines[0]->GetBounds().top, font->GetLineHeight() - 3);
    const UI::Rect focus = box->GetFocusRect(), at = label->GetFrameRect();
    // The focus rectangle is inset by two pixels at top and bottom. Ends are inclusive, so a label
    // 20 high covers rows 0 to 19 and its focus rows 2 to 17.
    EXPECT_EQ(focus.top, at.top + 2);
    EXPECT_EQ(focus.bottom, at.top + label->Height() - 3);
    EXPECT_GT(focus.bottom - focus.top, font->GetLineHeight());
}

// The outline lies on pixel 0, the gap on pixel 1, and the fill runs from 2 to 9 of a 12 x 12 box.
// Each state is checked twice, as recorded draw calls and as painted pixels, where (x, y) is at
// index y * 12 + x.
TEST_F(CheckBoxTest, DrawsTheBoxAndTheFillWithDisabledAlpha)
{
    auto box = Make();
    box->SetBounds(10, 20, 12, 12);
    struct Case {
        bool checked, enabled;
        unsigned alpha;
        const char* file;
    } cases[] = {{false, true, 255, "check-box-off.png"},
                 {true, true, 255, "check-box-on.png"},
                 {true, false, 68, "check-box-on-disabled.png"},
                 {false, false, 68, "check-box-off-disabled.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The box is not told directly; it must pick the state up from its parameter.
        param.SetValue(c.checked);
        box->SetEnabled(c.enabled);
        TextFixture::Recorder recorder;
        box->Draw(recorder);
        ASSERT_EQ(recorder.rects.size(), c.checked ? 2u : 1u);
        EXPECT_EQ(recorder.rects[0].rect, (UI::Rect {0, 11, 0, 11}));
        EXPECT_EQ(recorder.rects[0].style, 0);
        EXPECT_EQ(recorder.rects[0].alpha, c.alpha);
        EXPECT_EQ(recorder.rects[0].color, kColour);
        if (c.checked) {
            EXPECT_EQ(recorder.rects[1].rect, (UI::Rect {2, 9, 2, 9}));
            EXPECT_EQ(recorder.rects[1].style, 1);
            EXPECT_EQ(recorder.rects[1].alpha, c.alpha);
        }
        const std::vector<uint32_t> shot = PaintAlone(*box);
        EXPECT_EQ(shot[0] != 0xFF000000u, true);               // the outline
        EXPECT_EQ(shot[5 * 12 + 5] != 0xFF000000u, c.checked); // the fill
        EXPECT_EQ(shot[1 * 12 + 1], 0xFF000000u);              // the gap
        EXPECT_NE(WriteScreenshotPng(shot, 12, 12, c.file), "");
    }
    // Without the fill flag a checked box keeps only its outline.
    param.SetValue(true);
    // The loop's last case left the box unchecked and disabled, so both are set back before the
    // fill flag is tried.
    box->SetEnabled(true);
    box->fillWhenChecked = false;
    TextFixture::Recorder recorder;
    box->Draw(recorder);
    ASSERT_EQ(recorder.rects.size(), 1u);
    EXPECT_EQ(recorder.rects[0].style, 0);
}

TEST_F(CheckBoxTest, LabelFollowsColourShowAndOpacity)
{
    auto box = Make();
    box->SetColor(0xFF00FF00u);
    param.SetValue(true); // a value change recolours the label
    EXPECT_EQ(box->GetLabel()->GetColorProperty(), 0xFF00FF00u);
    // With automatic colouring off, even an explicit UpdateLabelColour leaves the label green
    // while the box turns red.
    box->autoLabelColour = false;
    box->SetColor(0xFFFF0000u);
    box->UpdateLabelColour();
    EXPECT_EQ(box->GetLabel()->GetColorProperty(), 0xFF00FF00u);
    box->Hide();
    EXPECT_FALSE(box->GetLabel()->IsVisible());
    box->Show();
    EXPECT_TRUE(box->GetLabel()->IsVisible());
    box->SetAlpha(90);
    EXPECT_EQ(box->GetLabel()->GetAlpha(), 90);
}

// Presses and releases through a frame over a native window, as the editor delivers them.
struct CheckBoxInputTest : CheckBoxTest {
    // The panel covers the whole 200 x 100 frame, so points on the box and its label fall within
    // their parent.
    CheckBoxInputTest()
    {
        frame.SetNativeWindow(native, &surface);
        frame.SetFrameRect({0, 199, 0, 99});
        UI::Native::PlatformSupportFactory::Instance().SetFocus(native);
        panel.SetBounds(0, 0, 200, 100);
    }
    ~CheckBoxInputTest() override { UI::Native::PlatformSupportFactory::Instance().DestroyNativeWindow(native); }
    // The press carries the left flag and the release none, as the button is no longer held.
    void Click(const UI::Point& at)
    {
        frame.DispatchMouseEvent(
            UI::MouseEvent(UI::MouseEventKind::LeftDown, at, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
        frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftUp, at));
    }

    // Base members are built first, so the headless windows exist before this asks the factory for
    // a window.
    UI::Native::NativeWindow native = UI::Native::PlatformSupportFactory::Instance().CreateNativeWindow(0, false);
    UI::MemoryDrawContext surface {"Check Box Test Surface"};
};

TEST_F(CheckBoxInputTest, ClicksOnBoxAndLabelReachTheParameter)
{
    auto box = Make();
    box->SetUndoLabels("P", "");
    box->SetSize(12, 12);
    // The label's rectangle is read next, so the layout has to run first.
    box->LayoutLabel();
    const UI::Rect label = box->GetLabel()->GetFrameRect();
    // The box covers x 10 to 21 and y 20 to 31, so (15, 25) is on it; the label is hit at its
    // centre.
    const UI::Point onBox {15, 25}, onLabel {(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    Click(onBox);
    EXPECT_TRUE(param.GetValue());
    Click(onLabel);
    EXPECT_FALSE(param.GetValue());
    // Clicking the label gives the focus to the box, not to the label.
    EXPECT_EQ(frame.GetFocusWindow(), box.get());
    EXPECT_EQ(undo, (std::vector<std::string> {"P: On", "P: Off"}));
    EXPECT_EQ(param.grabs, 2);
    EXPECT_EQ(toggled, 2);

    box->SetEnabled(false);
    Click(onLabel);
    Click(onBox);
    EXPECT_FALSE(param.GetValue());
    EXPECT_EQ(toggled, 2);
}

} // namespace
