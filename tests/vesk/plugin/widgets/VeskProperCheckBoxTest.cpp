/*
 * Checks a skinned check box by what it draws, by its size and by the commands it sends. The
 * fixture stores small images of distinct sizes and colours before any box exists, so a size or a
 * pixel tells which image a style loaded. Recorders on the canvas collect undo labels and context
 * requests as the boxes send them. Drawn texts and painted pixels are captured per box, so a test
 * changes the state first and captures afterwards.
 */
#include "vesk/widgets/VeskProperCheckBox.h"

#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/CommandInvocationString.h"
#include "vesk/widgets/MIDIMapControl.h"

#include "ui/controls/MultiText.h"
#include "ui/core/CommandManager.h"
#include "ui/core/DIBits.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "CommandRecorders.h"
#include "WidgetFixture.h"

#include <string>
#include <vector>

namespace {

using Box = UI::VeskProperCheckBox;

struct CheckBoxTest : WidgetFixture {
    CheckBoxTest()
    {
        root.SetBounds(0, 0, 400, 300);
        RecordUndoLabels(canvas, undoLabels);
        RecordStringRequests(canvas, Box::kContextCommand, contextPaths);
        // Each image a size of its own, so that a probe can tell which one a style loaded.
        PutImage("UI/png/Skin/CheckBox/CheckBox_Off_Normal.png", 16, 16, [](int, int) { return 0xFF101010u; });
        PutImage("UI/png/Skin/CheckBox/CheckBox_On_Normal.png", 16, 16, [](int, int) { return 0xFF00FF00u; });
        PutImage("UI/png/Skin/CheckBox/popover_btn_on_up.png", 40, 24, [](int, int) { return 0xFF0000FFu; });
        PutImage("UI/png/Skin/CheckBox/Disclosure_Up_On_Normal.png", 10, 10, [](int, int) { return 0xFFFF0000u; });
        PutImage("UI/png/Skin/CheckBox/Disclosure_Up_Off_Normal.png", 10, 10, [](int, int) { return 0xFF800000u; });
    }
    // Parent of the boxes. Those made with new are left to it, except where a test deletes one
    // itself.
    UI::Window root {&frame, nullptr, "Root"};
    std::vector<std::string> undoLabels;
    std::vector<std::string> contextPaths;
};

TEST_F(CheckBoxTest, TheLayoutFormIsALargePowerBoxWhoseStyleSwapsImagesButKeepsSizeAndFont)
{
    // Creates the box by its registered name, as a layout does, so this covers the defaults of
    // that path and not those of a constructor call with a style.
    UI::Window* made = canvas.GetWindowFactory().Create("Check Box", &frame, &root, "Sync");
    auto* box = dynamic_cast<Box*>(made);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetStyle(), Box::LargePower);
    EXPECT_EQ(box->Height(), 16);
    EXPECT_EQ(box->GetOnNormalImage()->Width(), 16);
    const int width = box->Width();
    box->SetProperty<Box::Style>("Style", Box::Popover); // by value: its name is empty
    EXPECT_EQ(box->GetStyle(), Box::Popover);
    // The Popover image is 40 by 24. The image width goes from 16 to 40 while the box stays 16
    // high and as wide as before, so a style change does not lay the box out again.
    EXPECT_EQ(box->GetOnNormalImage()->Width(), 40);
    EXPECT_EQ(box->Height(), 16);
    EXPECT_EQ(box->Width(), width);
    EXPECT_FALSE(box->GetSerializer().DeserializeProperty(*box, "Style", "Style", "Popover"));
}

TEST_F(CheckBoxTest, TheScreenStyleDrawsItsLabelAndReadoutAndOnlyTheReadoutWhileMapping)
{
    auto* box = new Box(&frame, &root, "Sync", "Sync", String(), Box::Screen);
    box->SetBounds(10, 10, 80, 14);
    box->SetChecked(true);
    {
        // The inner block ends this capture before the box is changed for the second one.
        const DrawnTexts drawn(*box);
        ASSERT_EQ(drawn.recorder.texts.size(), 2u);
        EXPECT_EQ(drawn.recorder.texts[0].text, "Sync");
        EXPECT_EQ(drawn.recorder.texts[1].text, "On");
    }
    // Three changes at once, each with its own trace below: mapping drops the label and leaves one
    // text, unchecking turns it to "Off", and disabling brings its alpha down to 34.
    box->GetMIDIMapControl()->SetEnabled(true);
    box->SetChecked(false);
    box->SetEnabled(false);
    const DrawnTexts drawn(*box);
    ASSERT_EQ(drawn.recorder.texts.size(), 1u);
    EXPECT_EQ(drawn.recorder.texts[0].text, "Off");
    EXPECT_EQ(drawn.recorder.texts[0].alpha, 34u);
}

TEST_F(CheckBoxTest, ADisabledBoxAndItsLabelTakeAlpha145)
{
    auto* box = new Box(&frame, &root, "Sync", "Sync", String(), Box::Disclosure);
    box->SetEnabled(false);
    EXPECT_EQ(box->GetAlpha(), 145);
    // The label is a window of its own, so its alpha is checked separately from that of the box.
    EXPECT_EQ(box->GetLabelWindow()->GetAlpha(), 145);
    box->SetEnabled(true);
    EXPECT_EQ(box->GetAlpha(), 255);
}

TEST_F(CheckBoxTest, DisclosureImagesSitAtTheRightEdge)
{
    auto* box = new Box(&frame, &root, "Show", "Show", String(), Box::Disclosure);
    EXPECT_EQ(box->Height(), 10); // the off image's
    box->SetChecked(true);
    // With more than 20 pixels of width, a 10 pixel image at the right edge starts beyond x = 10
    // and cannot reach the probe at x = 0.
    ASSERT_GT(box->Width(), 20);
    const Painted painted(*box);
    // Accepts only the image of the checked state: 0xFF0000 has red 0xFF, above 0x80, while the
    // unchecked 0x800000 has exactly 0x80 and fails.
    const auto red = [](uint32_t pixel) { return (pixel >> 16 & 0xFF) > 0x80 && (pixel & 0xFFFF) == 0; };
    EXPECT_TRUE(red(painted.At(box->Width() - 1, 5)));
    EXPECT_FALSE(red(painted.At(0, 5)));
}

TEST_F(CheckBoxTest, ARightClickSendsTheContextRequestAndUndoForwardsOnlyFromTheConstructorsPath)
{
    auto* bound = new Box(&frame, &root, "Sync", "Sync", "LFO1_Sync", Box::SmallPower);
    int baseRightClicks = 0;
    // The base class's own signal must stay silent, since the right click becomes a command; the
    // release is sent as well, so that a click raised on either half would be counted.
    bound->RightClicked.connect([&] { ++baseRightClicks; });
    EXPECT_TRUE(bound->OnRightMouseDown(TestMouse::RightDown({2, 2})));
    bound->OnRightMouseUp(TestMouse::RightUp({2, 2}));
    auto* later = new Box(&frame, &root, "Later", "Later", String(), Box::SmallPower);
    // Sent before this box gets a path, so its request carries an empty string. An empty path does
    // not hold the request back.
    later->OnRightMouseDown(TestMouse::RightDown({2, 2}));
    EXPECT_EQ(contextPaths, (std::vector<std::string> {"LFO1_Sync", ""})); // the constructor's path is kept
    EXPECT_EQ(bound->GetMIDIMapControl()->GetKeyPath().CStr(), std::string("LFO1_Sync"));
    EXPECT_EQ(baseRightClicks, 0);

    EXPECT_TRUE(bound->HasUndoForwarding());
    bound->UndoLabelSignal(String("toggled"));
    // A path set later is stored, but it does not turn undo forwarding on; only the path given to
    // the constructor does. The label emitted next is therefore not recorded.
    later->SetControllerKeyPath("LFO2_Sync");
    EXPECT_FALSE(later->HasUndoForwarding());
    later->UndoLabelSignal(String("not sent"));
    EXPECT_EQ(undoLabels, std::vector<std::string> {"toggled"});
    EXPECT_EQ(later->GetKeyPath().CStr(), std::string("LFO2_Sync"));
}

// An outline colour frames the box with three squares from its own one outwards: the image covers
// the innermost, the two outside it show to the right of the image; without one nothing is drawn
// there. The palette's fill-when-checked flag reaches the base box.
TEST_F(CheckBoxTest, AnOutlineColourFramesTheBoxThreeTimesAndThePaletteSetsTheFill)
{
    constexpr uint32_t kOutline = 0xFFFF00FFu;
    const struct {
        std::optional<uint32_t> outline;
        bool checked;
    } cases[] = {{std::nullopt, false}, {kOutline, false}, {kOutline, true}};
    for (const auto& c : cases) {
        // The number names the failing case: outline counts 2 and checked counts 1, so the three
        // rows read 0, 2 and 3.
        SCOPED_TRACE(c.outline.has_value() * 2 + c.checked);
        auto* box = new Box(&frame, &root, "Sync", "Sync", String(), Box::LargePower);
        box->outlineColor = c.outline;
        box->SetChecked(c.checked);
        ASSERT_EQ(box->Height(), 16);
        ASSERT_GT(box->Width(), 18);
        const Painted painted(*box);
        // The image covers x = 0 to 15, so columns 16 and 17 are where the two outer squares show.
        // Rows 0, 8 and 15 are the top, the middle and the last row of the 16 pixel height.
        for (const int x : {16, 17})
            for (const int y : {0, 8, 15})
                EXPECT_EQ(painted.At(x, y) == kOutline, c.outline.has_value()) << x << "," << y;
        // The first column past the outermost square; the width check above makes sure that it
        // still lies inside the box.
        EXPECT_NE(painted.At(18, 8), kOutline);
        EXPECT_NE(painted.At(8, 8), kOutline); // the image over the first
        EXPECT_TRUE(box->fillWhenChecked);     // "CheckBoxFillWhenCheckedBool" of the product palette
        delete box;
    }
}

} // namespace
