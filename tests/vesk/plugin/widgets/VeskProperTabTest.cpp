/*
 * Checks the tab's three styles by size, caption, drawn pixels, key handling and focus rectangle.
 * The fixture supplies plain white, red or clear images and pure green and blue palette colours,
 * so each probed pixel shows which image or colour produced it. Activity, enabled state and bounds
 * are changed between paints, and each look needs a fresh paint. A second fixture leaves the
 * large-tab colours unset to exercise the fallback.
 */
#include "vesk/widgets/VeskProperTab.h"

#include "ui/controls/Text.h"

#include "WidgetFixture.h"

namespace {

using Tab = UI::VeskProperTab;

constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFC02020u;

struct TabTest : WidgetFixture {
    TabTest()
    {
        // Grey-scale pieces: a thin edge and a clear fill, so that the drawn lines show alone.
        for (const char* piece : {"Left_Edge_Active", "Left_Edge_Inactive", "Left_Fill_Active", "Left_Fill_Inactive"})
            PutImage(std::string("UI/png/VeskProperTab_") + piece + ".png", 10, 17, [](int, int) { return 0u; });
        // White caps take on the palette colour when drawn, so a cap pixel can be compared with
        // that colour directly.
        for (const char* piece :
             {"Large_Left_Active", "Large_Left_Inactive", "Large_Right_Active", "Large_Right_Inactive"})
            PutSolid(std::string("UI/png/VeskProperTab_") + piece + ".png", 12, 24, kWhite);
        PutSolid("UI/png/Skin/Preset/Tabs/samplestab_selected.png", 90, 24, kRed);
        PutSolid("UI/png/Skin/Preset/Tabs/samplestab_unselected.png", 90, 24, kWhite);
        // Lines are green and fills blue, which lets a probe on a small tab tell an edge from the
        // body.
        canvas.SetPaletteColor("TabLineActiveColor", 0xFF00FF00u);
        canvas.SetPaletteColor("TabFillActiveColor", 0xFF0000FFu);
        canvas.SetPaletteColor("TabLargeActiveColor", 0xFF00FF00u);
        canvas.SetPaletteColor("TabLargeInactiveColor", 0xFF0000FFu);
    }
};

// Style 7 is unknown and is stored as Small, not merely drawn like it. Samples takes its 90 by 24
// from its image and hides the caption, which still exists and keeps its left edge at 10.
TEST_F(TabTest, StylesSizeTheTabAndUnknownOnesAreSmall)
{
    const struct {
        int style;
        int width, height;
        bool captionShown;
    } cases[] = {
        {Tab::Small, 100, 17, true}, {7, 100, 17, true}, {Tab::Large, 100, 24, true}, {Tab::Samples, 90, 24, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Tab tab(&frame, nullptr, "Tab", "Browse", c.style, 3);
        EXPECT_EQ(tab.GetStyle(), c.style == 7 ? Tab::Small : c.style);
        EXPECT_EQ(tab.Width(), c.width);
        EXPECT_EQ(tab.Height(), c.height);
        EXPECT_EQ(tab.GetCaption()->IsVisible(), c.captionShown);
        EXPECT_EQ(tab.GetCaption()->GetBounds().left, 10);
        EXPECT_EQ(tab.GetLayoutMode(), 0);
    }
}

TEST_F(TabTest, AFlippedSmallTabDrawsItsOuterEdgeOnTheBottomRow)
{
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        Tab tab(&frame, nullptr, "Tab", "", Tab::Small, 0, flipped);
        tab.SetActive(true);
        const Painted painted(tab);
        painted.Save(flipped ? "product-tab-flipped.png" : "product-tab.png");
        // The tab is 17 rows high, so 0 and 16 are its first and last rows, and flipping swaps
        // their roles.
        const int outer = flipped ? 16 : 0, inner = flipped ? 0 : 16;
        EXPECT_EQ(painted.At(50, outer), 0xFF00FF00u);
        EXPECT_EQ(painted.At(50, inner), 0xFF0000FFu);
        // The slanted edge starts at the corner on the other side.
        EXPECT_EQ(painted.At(99, flipped ? 0 : 16), 0xFF00FF00u);
        EXPECT_EQ(painted.At(99, flipped ? 16 : 0), kBlack);
    }
}

TEST_F(TabTest, LargeTabsFillBetweenTheirCapsOnlyWhenWideEnoughAndDimWhenNotLit)
{
    Tab tab(&frame, nullptr, "Tab", "", Tab::Large);
    tab.SetActive(true);
    EXPECT_EQ(Painted(tab).At(50, 12), 0xFF00FF00u);
    // The tab is still active, but being disabled wins and selects the inactive colour.
    tab.SetEnabled(false);
    EXPECT_EQ(Painted(tab).At(50, 12), 0xFF0000FFu); // the inactive look
    const uint32_t label = Palette("LabelTextColor");
    const uint8_t dim = canvas.GetPaletteAlpha("VeskDisabledTextAlpha").value_or(0);
    // The dimmed alpha replaces the label colour's own top byte and leaves its RGB part as it was.
    EXPECT_EQ(tab.GetCaption()->GetColor(), (label & 0xFFFFFFu) | (uint32_t(dim) << 24));
    EXPECT_EQ(tab.GetCaption()->GetAlpha(), dim);

    tab.SetEnabled(true);
    // The caps are 12 wide each, so 20 pixels leave no room for a fill between them. The probes at
    // 10 and 19 must still be green, which now comes from the caps alone.
    tab.SetBounds(0, 0, 20, 24); // narrower than both caps
    const Painted narrow(tab);
    EXPECT_EQ(narrow.At(10, 12), 0xFF00FF00u);
    EXPECT_EQ(narrow.At(19, 12), 0xFF00FF00u);
}

// OnKeyDown answers whether it used the key. The count reaches 2 through one click and one keypad
// Enter, while key 13 is left to others and adds nothing.
TEST_F(TabTest, ClicksAndTheKeypadEnterFireButTheMainEnterDoesNot)
{
    Tab tab(&frame, nullptr, "Tab", "", Tab::Samples);
    int clicks = 0;
    tab.clicked.connect([&] { ++clicks; });
    tab.Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(tab.OnKeyDown(Tab::kNumpadEnter, 0, 0));
    EXPECT_FALSE(tab.OnKeyDown(13, 0, 0));
    EXPECT_EQ(clicks, 2);
    const UI::Rect focus = tab.GetFocusRect();
    // For the 90 by 24 tab, the insets are 5 left, 18 right, 10 top and 5 bottom.
    EXPECT_EQ(std::vector<int>({focus.left, focus.right, focus.top, focus.bottom}), std::vector<int>({5, 72, 10, 19}));
    // White is the unselected image and red the selected one, so the active state alone swaps
    // them.
    EXPECT_EQ(Painted(tab).At(5, 5), kWhite);
    tab.SetActive(true);
    EXPECT_EQ(Painted(tab).At(5, 5), kRed);
}

// The product palette as shipped has no "TabLarge..." colours: a large tab still shows its body,
// in the small tabs' fills, lit when active.
struct ProductPaletteTabTest : WidgetFixture {
    ProductPaletteTabTest()
    {
        for (const char* piece :
             {"Large_Left_Active", "Large_Left_Inactive", "Large_Right_Active", "Large_Right_Inactive"})
            PutSolid(std::string("UI/png/VeskProperTab_") + piece + ".png", 12, 24, kWhite);
    }
};

TEST_F(ProductPaletteTabTest, LargeTabsAreDrawnWithoutLargeTabColours)
{
    // The test means something only while this colour is missing, so it stops here if the palette
    // gains it.
    ASSERT_FALSE(canvas.GetPaletteColor("TabLargeActiveColor").has_value());
    Tab tab(&frame, nullptr, "Tab", "Browse", Tab::Large);
    const uint32_t inactive = Painted(tab).At(50, 12);
    tab.SetActive(true);
    const uint32_t active = Painted(tab).At(50, 12);
    // Alpha is masked off, so an opaque black body would count as not drawn.
    for (const uint32_t pixel : {inactive, active})
        EXPECT_NE(pixel & 0xFFFFFFu, kBlack & 0xFFFFFFu) << std::hex << pixel;
    EXPECT_NE(active, inactive);
}

} // namespace
