/*
 * Tests UI::EmptyPoolView, the view of a pool without a sample. In its normal mode it shows an
 * embedded sample browser; in all-pools mode it shows a centred load area whose button opens the
 * browser as a popup. Make() builds one for pool 1 inside a plain holder window, and the tests
 * switch modes, press buttons and resize it. They then check bounds, painted pixels, the popup
 * state kept by the root view and the fixture's count of dialogs shown.
 */
#include "vesk/views/EmptyPoolView.h"

#include "vesk/panels/SampleBrowserView.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "ui/controls/StretchableBits.h"

#include <functional>

#include "Canvas/UI/support/MouseEvents.h"
#include "ViewFixture.h"

namespace {

class EmptyPoolViewTest : public ViewTest::Fixture {
protected:
    // The product palette, as the plug-in's canvas has it: the buttons' label colours.
    void SetUp() override
    {
        Fixture::SetUp();
        UI::PrepareCanvas(canvas);
    }
    // An empty-pool view of pool 1 inside a pool-view stand-in at (x, y) of the root view.
    UI::EmptyPoolView& Make(int x, int y, int width = 400, int height = 300)
    {
        // Each call overwrites holder and view, so a test that makes several views deletes the
        // earlier holder itself.
        holder = new UI::Window(&frame, rootView.get(), String("Pool 1"));
        holder->SetBounds(x, y, width, height);
        // The pool number counts from 0, which is why pool 1 is labelled "Sample 2".
        view = new UI::EmptyPoolView(&frame, holder, String("Empty Pool View"), &Controller(), 1);
        view->SetBounds(0, 0, width, height);
        return *view;
    }
    // Number 22 is 21 plus pool 1, so this helper fits only views made by Make().
    bool PopupShown() const { return rootView->manager.IsPopupVisible(22); }

    UI::Window* holder = nullptr;
    UI::EmptyPoolView* view = nullptr;
};

TEST_F(EmptyPoolViewTest, TheLayoutBuildsTheLoadAreaAndTheBrowserFillsAllButItsMargins)
{
    UI::EmptyPoolView& v = Make(0, 0);
    // Each row gives a child's path, type, x, y, width, height and properties. Child positions are
    // relative to the load area, not to the view.
    ExpectLayoutRows(v, {{"Sample Load Area", "UI::Window", 0, 0, 216, 27, {}},
                         {"Sample Load Area/Sample Label", "Label", 0, 5, 48, 25, {{"Text", "Sample 2"}}},
                         {"Sample Load Area/Select Sample Empty Pool Button",
                          "On Off Button",
                          48,
                          2,
                          139,
                          25,
                          {{"ToolTip", "Click here to load a sample"},
                           {"Proper On/Off Button Style", "All View Sample Display"},
                           {"Label", "Click here to load a sample"}}},
                         {"Sample Load Area/File System Button",
                          "Push Button",
                          190,
                          0,
                          27,
                          27,
                          {{"Proper Push Button Style", "File System"}}}});
    EXPECT_EQ(v.GetFileSystemButton()->GetStyle(), UI::VeskProperPushButton::FileSystem);
    const UI::Rect browser = v.GetBrowserView()->GetBounds();
    // In a 400 by 300 view this leaves margins of 253 on the left, 34 at the top and 37 both on
    // the right (400 - 253 - 110) and at the bottom (300 - 34 - 229).
    EXPECT_EQ((std::vector<int> {browser.left, browser.top, browser.Width(), browser.Height()}),
              (std::vector<int> {253, 34, 110, 229}));
    EXPECT_TRUE(v.GetBrowserView()->IsVisible());
    EXPECT_FALSE(v.GetLoadArea()->IsVisible());
    // The plate is one pixel narrower and two lower than the view, 400 by 300 here.
    EXPECT_EQ(v.GetBackground().GetSize(), (UI::Size {399, 298}));
    // The dialog belongs to the root view under popup 21 + pool, with the browser's target pool.
    EXPECT_EQ(v.GetDialog()->GetParent(), rootView.get());
    EXPECT_EQ(v.GetDialog()->GetName(), String("Empty Pool View 1 Sample Browser"));
    EXPECT_EQ(rootView->manager.GetPopup(22), v.GetDialog());
}

TEST_F(EmptyPoolViewTest, APoolLowerThanThePlatesInsetsStillHasThePlateAcrossItsWholeWidth)
{
    // The editor's pool under open drawers is lower than the plate's top and bottom insets.
    UI::EmptyPoolView& v = Make(0, 0, 505, 250);
    const UI::Size least = v.GetBackground().GetMinimumSize();
    // A view 250 high would give a plate of 248. The case tests something only while that is below
    // the plate's minimum.
    ASSERT_GT(least.height, 248);
    // Only the height is held to the minimum; the width still follows the view, 505 - 1.
    EXPECT_EQ(v.GetBackground().GetSize(), (UI::Size {504, least.height}));
    const UI::Rect browser = v.GetBrowserView()->GetBounds();
    EXPECT_LT(browser.right, v.GetBackground().GetWidth() - 1);
    // Growing again brings back the ordinary rule, so the minimum does not stick.
    v.SetBounds(0, 0, 700, 400);
    EXPECT_EQ(v.GetBackground().GetSize(), (UI::Size {699, 398}));
}

TEST_F(EmptyPoolViewTest, AllPoolsModeCentresTheLoadAreaAndPlacesThePopupBelowOrAboveTheButton)
{
    const struct {
        int y;
        bool above;
        int popupY;
    } cases[] = {
        // Button top at 139 (view 0 + area 137 + 2): 257 + 139 + 19 fits in 699 rows.
        {0, false, 139 + 18},
        // Button top at 439: 257 + 439 + 19 passes 699, so it opens above.
        {300, true, 439 - 249},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        UI::EmptyPoolView& v = Make(0, c.y);
        v.SetAllPoolsMode(true);
        EXPECT_FALSE(v.GetBrowserView()->IsVisible());
        EXPECT_TRUE(v.GetLoadArea()->IsVisible());
        // The load area is 216 by 27 in a view of 400 by 300: (400 - 216) / 2 = 92, while (300 -
        // 27) / 2 = 136.5 comes out as 137.
        EXPECT_EQ(v.GetLoadArea()->GetBounds().left, 92);
        EXPECT_EQ(v.GetLoadArea()->GetBounds().top, 137);
        // The popup is placed in root coordinates from the button's left edge. The sum is -19, so
        // it may start left of the root view and is not pushed back in.
        EXPECT_EQ(v.GetDialog()->GetBounds().left, 92 + 48 - 159);
        EXPECT_EQ(v.GetDialog()->GetBounds().top, c.popupY);
        EXPECT_EQ(v.GetDialog()->GetChild(String("Background Above"))->IsVisible(), c.above);
        // The next pass builds a view for the same pool, so this one goes first.
        delete holder;
    }
}

TEST_F(EmptyPoolViewTest, InAllPoolsModeTheSelectButtonDrawsTheDropDownSkinAndItsLabel)
{
    UI::EmptyPoolView& v = Make(0, 0);
    // The dereference relies on PrepareCanvas having put this colour into the palette.
    const uint32_t text = *canvas.GetPaletteColor("VeskDropDownTextOn");
    v.SetAllPoolsMode(true);
    UI::VeskProperOnOffButton& button = *v.GetSelectButton();
    // The skin stretched to the layout's width, drawn where the label leaves it bare.
    const auto& skin = button.GetNineSlices()[2]->GetImage();
    ASSERT_TRUE(skin);
    // The skin image itself has the button's width, so its columns can be compared with the
    // painted ones directly.
    EXPECT_EQ(skin->Width(), 139);
    const Painted painted(v);
    painted.Save("empty-pool-view-all-pools.png");
    const ViewTest::ChildPixels pixels(painted, v, button);
    EXPECT_EQ(pixels.origin, (UI::Point {92 + 48, 137 + 2}));
    // Columns 0 and 138 are the two edges of the 139 wide skin; 128 lies right of the label.
    for (const int x : {0, 128, 138})
        EXPECT_TRUE(pixels.ShowsColumn(*skin, x)) << x;
    // A lower bound only, since the exact number of text pixels depends on the font.
    EXPECT_GT(pixels.Count(text), 50) << "the label";
}

TEST_F(EmptyPoolViewTest, TheButtonTogglesThePopupAndHidingOrLeavingAllPoolsModeClosesIt)
{
    UI::EmptyPoolView& v = Make(0, 0);
    v.SetAllPoolsMode(true);
    v.GetSelectButton()->Clicked();
    EXPECT_TRUE(PopupShown());
    v.GetSelectButton()->Clicked();
    EXPECT_FALSE(PopupShown());

    // The pool view forwards its own visibility into the empty-pool view's.
    holder->visibilityChanged.connect([&](bool visible) { v.visibilityChanged(visible); });
    const std::function<void()> closers[] = {
        [&] { v.SetAllPoolsMode(false); },
        [&] { v.Hide(); },
        [&] { holder->Hide(); },
    };
    for (const auto& close : closers) {
        // Undoes whatever the previous closer did, as each leaves the view hidden, the holder
        // hidden or the mode off.
        v.Show();
        holder->Show();
        v.SetAllPoolsMode(true);
        v.GetSelectButton()->Clicked();
        // A closer proves nothing unless the popup was open before it ran.
        ASSERT_TRUE(PopupShown());
        close();
        EXPECT_FALSE(PopupShown());
    }
}

TEST_F(EmptyPoolViewTest, ADoubleClickOutsideTheBrowserOpensTheLoadDialogAndInsideItDoesNothing)
{
    UI::EmptyPoolView& v = Make(0, 0);
    // The browser's rectangle runs from (253, 34) for 110 by 229 pixels, so (300, 100) is inside
    // it and (20, 20) outside. It counts in all-pools mode too, where the browser is hidden.
    for (const bool allPools : {false, true}) {
        SCOPED_TRACE(allPools);
        v.SetAllPoolsMode(allPools);
        const int before = dialogs.shown;
        EXPECT_FALSE(
            v.OnDoubleClick(TestMouse::DoubleClick({300, 100}))); // inside the browser's rectangle, shown or not
        EXPECT_EQ(dialogs.shown, before);
        EXPECT_TRUE(v.OnDoubleClick(TestMouse::DoubleClick({20, 20})));
        EXPECT_EQ(dialogs.shown, before + 1);
    }
    v.GetFileSystemButton()->Clicked();
    // Two from the double clicks, one per mode, and one from the file system button.
    EXPECT_EQ(dialogs.shown, 3);
}

} // namespace
