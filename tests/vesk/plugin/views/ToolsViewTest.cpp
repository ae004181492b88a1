/*
 * Drives the tool strip through the fixture's controller and checks what it is built from, when
 * its children are enabled, what clicks change and how large its background is rendered. Each test
 * builds a strip with Make() and then works on it by bounds, clicks or Refresh(). A change of the
 * pool's sample is made on the controller first, and the strip is asked to Refresh() before its
 * enabled state is read. Tool choice and preview take different paths: a tool button writes its
 * number to a shared parameter, while preview runs a command.
 */
#include "vesk/views/ToolsView.h"

#include "vesk/controllers/ToolsController.h"

#include "kvbase/util/params/EnumParam.h"
#include "ui/controls/Button.h"
#include "ui/controls/StretchableBits.h"

#include "ViewFixture.h"

namespace {

class ToolsViewTest : public ViewTest::Fixture {
protected:
    // The strip becomes a child of the root view and is not deleted here, so the view pointer is
    // borrowed. A second call in one test would add a second strip beside the first.
    UI::ToolsView& Make()
    {
        view = new UI::ToolsView(&frame, rootView.get(), &Controller());
        view->SetBounds(0, 0, 40, 500);
        return *view;
    }
    UI::ToolsView* view = nullptr;
};

TEST_F(ToolsViewTest, TheLayoutMakesSixteenIconButtonsWithTheirCommandsAndToolNumbers)
{
    UI::ToolsView& v = Make();
    const std::string tool = "dsp.Global Element.ToolSelected";
    const auto push = [](const char* name, int y, const char* command, const char* tip) {
        return LayoutRow {name, "Icon PushButton", 10, y, 19, 19, {{"CommandID", command}, {"ToolTip", tip}}};
    };
    // Every tool button shares one key path and differs by its number, so the buttons act as one
    // group whose value is the chosen tool.
    const auto radio = [&](const char* name, int y, int number, const char* tip) {
        return LayoutRow {name,
                          "Icon RadioButton",
                          10,
                          y,
                          19,
                          19,
                          {{"ButtonNumber", std::to_string(number)}, {"Controller Key Path", tool}, {"ToolTip", tip}}};
    };
    // Preview is spelled out because neither helper fits it: it is a radio button by type, but
    // carries a command and has no key path.
    ExpectLayoutRows(
        v, {push("Zoom Selection", 11, "Zoom To Selection", "Zoom to Selection"),
            push("Zoom Out Full", 34, "Zoom Out Full", "Zoom Out Full"),
            radio("Zoom", 57, 0, "Zoom Tool"),
            radio("Hand", 80, 1, "Scroll Tool (Drag to scroll when zoomed)"),
            radio("Time Select", 118, 2, "Time Selection Tool"),
            radio("Time Freq Select", 141, 3, "Time and Frequency Selection Tool"),
            radio("Freq Select", 164, 4, "Frequency Selection Tool"),
            radio("Lasso", 187, 5, "Free Selection Tool"),
            radio("Brush", 210, 6, "Brush Selection Tool"),
            radio("Wand", 233, 7, "Magic Wand Selection Tool"),
            radio("Eraser", 271, 8, "Eraser Tool"),
            push("Clear Select", 293, "Deselect All", "Clear All Selections"),
            push("Invert Time", 335, "Invert Time", "Invert Selection (Time Only)"),
            push("Invert Time Freq", 355, "Invert Time+Freq", "Invert Selection"),
            push("Freq Invert", 376, "Invert Freq", "Invert Selection (Frequency Only)"),
            {"Preview",
             "Icon RadioButton",
             10,
             416,
             19,
             19,
             {{"ButtonNumber", "10"}, {"CommandID", "Preview Selection"}, {"ToolTip", "Preview Selected Audio"}}}});
    // Created in the layout's order (each radio button with its label); the preview button is
    // bound to nothing.
    std::vector<std::string> buttons;
    for (UI::Window* child : v.GetChildren())
        if (dynamic_cast<UI::Button*>(child) != nullptr)
            buttons.push_back(child->GetName().CStr());
    EXPECT_EQ(buttons,
              (std::vector<std::string> {"Freq Invert", "Invert Time", "Invert Time Freq", "Clear Select",
                                         "Zoom Out Full", "Zoom Selection", "Eraser", "Wand", "Brush", "Lasso",
                                         "Freq Select", "Time Freq Select", "Time Select", "Preview", "Zoom", "Hand"}));
    // Null is the answer both for a child without a bound parameter and for a name no child has.
    EXPECT_EQ(v.GetChildUIntParam(String("Preview")), nullptr);
    EXPECT_EQ(v.GetChildUIntParam(String("Zoom Out Full")), nullptr);
    EXPECT_EQ(v.GetChildUIntParam(String("Missing")), nullptr);
    EXPECT_NE(v.GetChildUIntParam(String("Brush")), nullptr);
}

TEST_F(ToolsViewTest, TheStripIsEnabledOnlyWhileTheSelectedPoolHoldsASampleAndBrushSelectsToolSix)
{
    UI::ToolsView& v = Make();
    // With false this asks that all children are disabled, which is stricter than not all being
    // enabled.
    const auto allEnabled = [&](bool enabled) {
        for (UI::Window* child : v.GetChildren())
            if (child->IsEnabled() != enabled)
                return false;
        return true;
    };
    EXPECT_TRUE(allEnabled(false));
    LoadPool(0);
    v.Refresh();
    EXPECT_TRUE(allEnabled(true));

    auto* brush = dynamic_cast<UI::Button*>(v.GetChild(String("Brush")));
    ASSERT_NE(brush, nullptr);
    brush->PerformClick();
    EXPECT_EQ(v.GetChildUIntParam(String("Brush"))->GetValue(), 6u);
    EXPECT_EQ(v.GetToolGroupValue(), 6u);

    // "Preview" runs its command, and the controller's answer only shows on the button.
    auto* preview = dynamic_cast<UI::Button*>(v.GetChild(String("Preview")));
    preview->PerformClick();
    EXPECT_TRUE(Controller().GetToolsController()->IsPreviewing());
    v.SetPreviewButton(false);
    EXPECT_TRUE(Controller().GetToolsController()->IsPreviewing());
    // The button was just switched off while the controller still previews, so this click must
    // flip the controller's own state, not copy the button's.
    preview->PerformClick();
    EXPECT_FALSE(Controller().GetToolsController()->IsPreviewing());

    Controller().ClearPoolSample(0);
    v.Refresh();
    EXPECT_TRUE(allEnabled(false));
}

TEST_F(ToolsViewTest, TheBackgroundIsRenderedTwoRowsShortAndNotBelowItsInsets)
{
    UI::ToolsView& v = Make();
    // The order of the rows matters. 500 renders at 498; 476 high and then 9 wide are too small,
    // so the 40 x 498 rendering stays; 10 x 477 is the smallest accepted here and gives 10 x 475.
    // The last size follows the bounds in every row.
    const struct {
        int width, height, renderedWidth, renderedHeight;
    } cases[] = {{40, 500, 40, 498}, {40, 476, 40, 498}, {9, 600, 40, 498}, {10, 477, 10, 475}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        v.SetBounds(0, 0, c.width, c.height);
        EXPECT_EQ(v.GetLastSize(), (UI::Size {c.width, c.height}));
        EXPECT_EQ(v.GetBackground().GetSize(), (UI::Size {c.renderedWidth, c.renderedHeight}));
    }
}

} // namespace
