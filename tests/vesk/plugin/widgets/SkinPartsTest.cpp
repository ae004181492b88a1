/*
 * Pins down how skinned scroll bars, tool tips, menus, list boxes and sliders are laid out,
 * painted and driven by input. Plain-colour images are put at the skin's paths, so the colour of a
 * probed pixel tells which part was drawn there. A painted copy is a snapshot, so tests make a new
 * one after a change. Input tests call the mouse and key handlers directly and compare what the
 * widget's signals logged. Images have to be in place before the widget that loads them is built.
 */
#include "vesk/ui/VeskPalette.h"
#include "vesk/widgets/ListBoxes.h"
#include "vesk/widgets/VeskProperMenu.h"
#include "vesk/widgets/VeskProperScrollBar.h"
#include "vesk/widgets/VeskSlider.h"
#include "vesk/widgets/VeskToolTip.h"

#include "Canvas/UI/support/TestFonts.h"
#include "Canvas/UI/support/TextFixture.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/DIBits.h"
#include "ui/core/Font.h"
#include "ui/core/VirtualKeys.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "SkinFixture.h"

#include <memory>

namespace {

constexpr uint32_t kTrack = 0xFF404060u, kThumb = 0xFFA0A0C0u;

// The small images are 5 wide and the preset ones 10; the first test expects exactly these widths
// as the bar's thickness.
struct ScrollBarTest : SkinFixture {
    ScrollBarTest()
    {
        PutSolid("UI/png/Skin/ScrollBar/smallscrollbar_back.png", 5, 60, kTrack);
        PutSolid("UI/png/Skin/ScrollBar/smallscrollbar_thumb.png", 5, 10, kThumb);
        PutSolid("UI/png/Skin/Preset/scrollbar_back.png", 10, 139, kTrack);
        PutSolid("UI/png/Skin/Preset/scrollbar_thumb.png", 10, 20, kThumb);
    }
};

TEST_F(ScrollBarTest, TheSkinSetsALockedThicknessAndTheShortestThumb)
{
    const struct {
        bool vertical, preset;
        int thickness, minimumThumb;
    } cases[] = {{true, false, 5, 4}, {true, true, 10, 10}, {false, false, 5, 4}, {false, true, 10, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertical << c.preset);
        UI::VeskProperScrollBar bar(&frame, nullptr, "Bar", c.vertical);
        bar.ApplySkin(c.preset);
        // Asks for 30 across the bar on purpose. The skin's thickness must win, while the length
        // of 100 is taken as asked.
        bar.SetBounds(0, 0, c.vertical ? 30 : 100, c.vertical ? 100 : 30);
        EXPECT_EQ(c.vertical ? bar.Width() : bar.Height(), c.thickness);
        EXPECT_EQ(c.vertical ? bar.Height() : bar.Width(), 100);
        EXPECT_EQ(bar.GetMinimumThumbLength(), c.minimumThumb);
        // A page far smaller than the range still leaves a thumb the skin can render.
        bar.SetRange(0, 100000, 50000, 1);
        // In proportion, a page of 1 in 100000 would get 100 / 100000 = 0.001 pixel of the bar, so
        // this length can come only from the minimum.
        EXPECT_EQ(bar.GetCurrentThumbLength(), c.minimumThumb);
        const Painted painted(bar);
        // One pixel past the thumb's start is inside even a thumb of 4. The mid-range position
        // keeps the thumb off the corner, which must show the track.
        const int at = bar.GetThumbOffset() + 1;
        EXPECT_EQ(c.vertical ? painted.At(2, at) : painted.At(at, 2), kThumb);
        EXPECT_EQ(painted.At(0, 0), kTrack);
    }
}

TEST_F(ScrollBarTest, AnEmptyRangeDrawsNothingAndTheEndsHaveNoArrowButtons)
{
    UI::VeskProperScrollBar bar(&frame, nullptr, "Bar", true);
    bar.SetBounds(0, 0, 5, 100);
    bar.SetRange(0, 100, 0, 50);
    const Painted full(bar);
    full.Save("scroll-bar.png");
    EXPECT_EQ(full.At(2, 0), kThumb);
    EXPECT_EQ(full.At(2, 99), kTrack);

    // The maximum 5 lies below the minimum 10, so there is nothing to scroll and neither track nor
    // thumb is painted. ASSERT stops at the first wrong pixel.
    bar.SetRange(10, 5, 0, 50);
    for (uint32_t pixel : Painted(bar).pixels)
        ASSERT_EQ(pixel, kBlack);

    // A press at either end lands on the thumb or the track, never on a step button.
    bar.SetRange(0, 100, 0, 50);
    for (int y : {0, 99}) {
        SCOPED_TRACE(y);
        ASSERT_TRUE(bar.OnMouseDown(TestMouse::Down({2, y}, 1)));
        EXPECT_TRUE(bar.GetPressMode() == UI::ScrollBar::kThumbDrag ||
                    bar.GetPressMode() == UI::ScrollBar::kTrackPaging);
        bar.OnMouseUp(TestMouse::Up({2, y}));
    }
}

TEST_F(SkinFixture, NewScrollViewBarsAreTheProductsSmallBars)
{
    UI::Window* bar = canvas.GetDefaultWidgetFactory().CreateScrollBar(&frame, nullptr, "View Vertical ScrollBar",
                                                                       true);
    ASSERT_NE(bar, nullptr);
    // The bar was made without a parent, so the test takes the pointer over and deletes it.
    std::unique_ptr<UI::Window> owned(bar);
    EXPECT_NE(dynamic_cast<UI::VeskProperScrollBar*>(bar), nullptr);
    EXPECT_EQ(bar->Width(), 5);
}

// Members are built in the order written and destroyed in reverse, so the tip goes before its
// frame and canvas. The font is registered in the constructor body, when the tip already exists
// but has no text from a test yet.
struct ToolTipTest : testing::Test {
    ToolTipTest()
    {
        font = std::make_shared<UI::Font>(&canvas, TextFixture::Mono());
        canvas.SetFont(UI::VeskToolTip::kFont, font);
        tip.SetWrap(false);
    }
    HeadlessWindows windows;
    TestFonts::PrivateFolder folder;
    UI::Canvas canvas {"ToolTipTest"};
    UI::Frame frame {&canvas};
    std::shared_ptr<UI::Font> font;
    UI::VeskToolTip tip {&frame};
};

// Line i starts at 2 + i * (h - 3), and the tip ends 2 below its last line. For three lines the
// last top is 2 + 2 * (h - 3) = 2h - 4, and adding h + 2 gives the height 3h - 2.
TEST_F(ToolTipTest, LinesStepAFontHeightLessThreeInsideAFourAndTwoPixelMargin)
{
    const int h = font->GetLineHeight();
    const struct {
        const char* text;
        int height;
        std::vector<int> tops;
    } cases[] = {{"Cutoff", h + 4, {2}},
                 {"Cutoff\nFrequency", 2 * h + 1, {2, h - 1}},
                 {"a\nb\nc", 3 * h - 2, {2, h - 1, 2 * h - 4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        tip.SetText(c.text);
        EXPECT_EQ(tip.Width(), tip.GetMaxLineWidth() + 8);
        EXPECT_EQ(tip.Height(), c.height);
        TextFixture::Recorder recorder;
        tip.Draw(recorder);
        ASSERT_EQ(recorder.texts.size(), c.tops.size());
        if (c.tops.size() == 2)
            Painted(tip).Save("tool-tip.png");
        for (size_t i = 0; i < c.tops.size(); ++i) {
            EXPECT_EQ(recorder.texts[i].at.x, 4);
            EXPECT_EQ(recorder.texts[i].at.y, c.tops[i]);
            EXPECT_EQ(recorder.texts[i].color, 0xFF202020u);
        }
    }
}

TEST_F(ToolTipTest, AnEmptyTipShowsOnlyItsOutlineAndFill)
{
    // A text goes in first, so that anything left over from the old line would show after it is
    // emptied.
    tip.SetText("x");
    tip.SetText("");
    EXPECT_EQ(tip.Width(), 8);
    TextFixture::Recorder recorder;
    tip.Draw(recorder);
    EXPECT_TRUE(recorder.texts.empty());
    // The outline is drawn first and the fill goes one pixel inside it. Rectangles include their
    // last pixel, so a width of 8 ends at 7 and the fill's bottom is Height() - 2.
    ASSERT_EQ(recorder.rects.size(), 2u);
    EXPECT_EQ(recorder.rects[0].style, 0);
    EXPECT_EQ(recorder.rects[0].color, 0xFF000000u);
    EXPECT_EQ(recorder.rects[0].rect.right, 7);
    EXPECT_EQ(recorder.rects[1].style, 1);
    EXPECT_EQ(recorder.rects[1].color, 0xFFFFFFE0u);
    EXPECT_EQ(recorder.rects[1].rect.left, 1);
    EXPECT_EQ(recorder.rects[1].rect.bottom, tip.Height() - 2);
}

// Both arrow images are plain white, so the colour seen at the arrow comes from the palette and
// not from which image was picked.
struct MenuTest : SkinFixture {
    MenuTest()
    {
        PutSolid("UI/png/VeskProperMenu_RightArrowSelected.png", 5, 8, 0xFFFFFFFFu);
        PutSolid("UI/png/VeskProperMenu_RightArrowUnselected.png", 5, 8, 0xFFFFFFFFu);
        canvas.SetPalette(std::make_unique<UI::VeskPalette>());
        for (const auto& [name, color] : kColors)
            canvas.SetPaletteColor(name, color);
    }
    static constexpr std::pair<const char*, uint32_t> kColors[] = {
        {"MenuFrameColor", 0xFF101010u},          {"MenuSelectedColor", 0xFF2050A0u},
        {"MenuUnselectedColor", 0xFF303030u},     {"MenuTextSelectedColor", 0xFFF0F0F0u},
        {"MenuTextUnselectedColor", 0xFF909090u}, {"SeparatorColor", 0xFFC0C0E0u}};
    // Looks a name up by its characters. An unknown name gives 0, which equals no entry because
    // they all have full alpha.
    static uint32_t Color(const char* name)
    {
        for (const auto& [n, c] : kColors)
            if (std::string(n) == name)
                return c;
        return 0;
    }
};

TEST_F(MenuTest, ItemsAre22HighWithSeparatorsBetweenThemAndTheHighlightInset)
{
    // Declared before the menu that points to it, so it is destroyed after it.
    UI::VeskProperMenu submenu(&frame, nullptr, "Sub");
    UI::VeskProperMenu menu(&frame, nullptr, "Menu");
    EXPECT_EQ(menu.GetItemHeight(), 22);
    EXPECT_EQ(menu.GetMargin(), 0);
    EXPECT_EQ(menu.GetTextMargin(), 8);
    menu.AddTextItem("One", nullptr);
    menu.AddTextItem("Two", &submenu);
    menu.AddTextItem("Three", nullptr);
    menu.SetBounds(0, 0, 120, 66);
    menu.Layout();
    menu.SetHighlight(1, true);
    const Painted painted(menu);
    painted.Save("menu.png");
    const uint32_t separator = Color("SeparatorColor"), fill = Color("MenuUnselectedColor"),
                   selected = Color("MenuSelectedColor");
    // Item 1 covers rows 22 to 43, and its highlight spans x 3 to 116 and y 25 to 41. The
    // separator row differs between x 60 and 61, so it is not one solid line across the menu. The
    // 5 x 8 arrow starts at 120 - 4 - 5 = 111 and 22 + 7 = 29, and ends at 115, 36.
    const struct {
        int x, y;
        uint32_t color;
    } probes[] = {{60, 0, Color("MenuFrameColor")},
                  {60, 1, fill},
                  {60, 21, fill},
                  {60, 22, separator},
                  {61, 22, fill},
                  {60, 44, separator},
                  {61, 44, fill},
                  {3, 24, fill},
                  {3, 25, selected},
                  {2, 25, fill},
                  {116, 41, selected},
                  {117, 41, fill},
                  {60, 42, fill},
                  // The submenu arrow: 4 in from the right plus its width, 7 rows down, in the selected text colour.
                  {111, 29, Color("MenuTextSelectedColor")},
                  {115, 36, Color("MenuTextSelectedColor")},
                  {110, 29, selected},
                  {111, 28, selected},
                  {116, 29, selected}};
    for (const auto& p : probes)
        EXPECT_EQ(painted.At(p.x, p.y), p.color) << p.x << "," << p.y;
    ASSERT_EQ(menu.GetItems().size(), 3u);
    EXPECT_EQ(menu.GetItems()[1].text->GetColorProperty(), Color("MenuTextSelectedColor"));
    EXPECT_EQ(menu.GetItems()[0].text->GetColorProperty(), Color("MenuTextUnselectedColor"));
    EXPECT_EQ(menu.GetColorProperty(), canvas.GetPaletteColor("TouchscreenPrimaryColor").value_or(0));

    // Off the highlight the arrow takes the other colour; a palette change re-tints at once.
    menu.SetHighlight(0, true);
    EXPECT_EQ(Painted(menu).At(111, 29), Color("MenuTextUnselectedColor"));
    canvas.SetPaletteColor("MenuTextUnselectedColor", 0xFF00FF00u);
    menu.OnPaletteChanged();
    EXPECT_EQ(Painted(menu).At(111, 29), 0xFF00FF00u);
    // No OnPaletteChanged call follows this time, and the separator must still show the new colour
    // at the next paint.
    canvas.SetPaletteColor("SeparatorColor", 0xFFFF0000u);
    EXPECT_EQ(Painted(menu).At(60, 22), 0xFFFF0000u);
}

using Side = UI::DualListBox::Side;

// The signals are connected after the items are added, so filling the lists leaves the log empty.
// "R2" stands for item 2 on the right, "L-" for no selection on the left.
struct DualListTest : SkinFixture {
    DualListTest()
    {
        box.SetBounds(0, 0, 400, 250);
        for (const char* caption : {"Bass", "Keys", "Pads"})
            box.AddItem(Side::Left, caption, 19);
        for (const char* caption : {"Init", "Warm", "Wide", "Dark"})
            box.AddItem(Side::Right, caption, 17);
        box.LeftSelectionChanged.connect(
            [this](std::optional<size_t> s) { events.push_back(std::string("L").append(Index(s))); });
        box.RightSelectionChanged.connect(
            [this](std::optional<size_t> s) { events.push_back(std::string("R").append(Index(s))); });
        box.RightItemActivated.connect([this] { events.push_back("activated"); });
    }
    static std::string Index(std::optional<size_t> s) { return s ? std::to_string(*s) : "-"; }
    // The centre of an item in the dual list box's coordinates.
    UI::Point At(Side side, size_t index) const
    {
        const UI::Rect view = box.GetScrollView(side)->GetBounds();
        const UI::Rect item = box.GetItem(side, index)->GetBounds();
        return {view.left + (item.left + item.right) / 2, view.top + (item.top + item.bottom) / 2};
    }
    UI::DualListBox box {&frame, nullptr, "Dual"};
    std::vector<std::string> events;
};

TEST_F(DualListTest, TheListsSplitTheWidthInSinglePrecision)
{
    // The numbers fit 45 percent of the width for the left list, a gap of 7, and 55 percent less 7
    // for the right list, each cut to a whole number. At 33 this gives 14, 14 + 7 = 21 and 18.15 -
    // 7, cut to 11, so the right list ends one pixel short of the width.
    const struct {
        int width, leftWidth, rightX, rightWidth;
    } cases[] = {{400, 180, 187, 213}, {100, 45, 52, 48}, {33, 14, 21, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        box.SetBounds(0, 0, c.width, 120);
        EXPECT_EQ(box.GetScrollView(Side::Left)->GetBounds().left, 0);
        EXPECT_EQ(box.GetScrollView(Side::Left)->Width(), c.leftWidth);
        EXPECT_EQ(box.GetScrollView(Side::Right)->GetBounds().left, c.rightX);
        EXPECT_EQ(box.GetScrollView(Side::Right)->Width(), c.rightWidth);
        EXPECT_EQ(box.GetScrollView(Side::Right)->Height(), 120);
    }
}

TEST_F(DualListTest, ClicksSelectOnceAndADoubleClickActivatesTheRightItem)
{
    EXPECT_TRUE(box.OnMouseDown(TestMouse::Down(At(Side::Left, 1), 1)));
    box.OnMouseUp(TestMouse::Up(At(Side::Left, 1)));
    EXPECT_TRUE(box.OnMouseDown(TestMouse::Down(At(Side::Left, 1), 1))); // already selected: nothing fires
    EXPECT_TRUE(box.OnMouseDown(TestMouse::Down(At(Side::Right, 2), 1)));
    // The double click reports the selection again although item 2 is already selected, then the
    // activation. A plain second press, as on the left above, reports nothing.
    EXPECT_TRUE(box.OnDoubleClick(TestMouse::DoubleClick(At(Side::Right, 2), 1)));
    EXPECT_EQ(events, (std::vector<std::string> {"L1", "R2", "R2", "activated"}));
    EXPECT_FALSE(box.IsLeftActive());
    EXPECT_TRUE(box.GetItem(Side::Right, 2)->IsSelected());
    EXPECT_FALSE(box.GetItem(Side::Right, 1)->IsSelected());
    EXPECT_EQ(box.FindItemByCaption(Side::Right, "Wide"), std::optional<size_t>(2));
    EXPECT_EQ(box.FindItemByCaption(Side::Right, "Bass"), std::nullopt);

    UI::DualListBox empty(&frame, nullptr, "Empty");
    EXPECT_FALSE(empty.OnMouseDown(TestMouse::Down({10, 10}, 1)));
    EXPECT_FALSE(empty.OnKeyDown(UI::VirtualKey::kDown, 0, 0));
}

TEST_F(DualListTest, KeysMoveTheActiveSidesSelectionAndTheFirstPressSelectsTheFirstItem)
{
    namespace VK = UI::VirtualKey;
    // The steps are one sequence: each starts from the selection the one before it left. At the
    // ends a key is still handled, but fires nothing.
    const struct {
        int key;
        std::optional<size_t> left;
        const char* fired;            // empty: nothing
    } steps[] = {{VK::kEnd, 0, "L0"}, // no selection yet: the first item whatever the key
                 {VK::kDown, 1, "L1"},   {VK::kDown, 2, "L2"},     {VK::kDown, 2, ""},
                 {VK::kHome, 0, "L0"},   {VK::kPageDown, 2, "L2"}, // 250 / 19 = 13 items, limited to the last
                 {VK::kPageUp, 0, "L0"}, {VK::kUp, 0, ""}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        events.clear();
        EXPECT_TRUE(box.OnKeyDown(step.key, 0, 0));
        EXPECT_EQ(box.GetSelection(Side::Left), step.left);
        EXPECT_EQ(events, std::string(step.fired).empty() ? std::vector<std::string> {}
                                                          : std::vector<std::string> {step.fired});
    }
    EXPECT_FALSE(box.OnKeyDown('A', 0, 0));
    // Right makes the right side active; the next key selects its first item.
    events.clear();
    // Right itself logs nothing and leaves the left selection at 0. The single event comes from
    // the key after it.
    EXPECT_TRUE(box.OnKeyDown(VK::kRight, 0, 0));
    EXPECT_FALSE(box.IsLeftActive());
    EXPECT_TRUE(box.OnKeyDown(VK::kUp, 0, 0));
    EXPECT_EQ(box.GetSelection(Side::Right), std::optional<size_t>(0));
    EXPECT_EQ(box.GetSelection(Side::Left), std::optional<size_t>(0));
    EXPECT_EQ(events, (std::vector<std::string> {"R0"}));
}

TEST_F(DualListTest, ThePanelIsFilledBehindTheRightListInsideACornerlessOutline)
{
    // The four right items take 4 * 17 = 68 rows. They fit into 80, so no bar shows, but not into
    // the 50 rows used further down.
    box.SetBounds(0, 0, 100, 80);
    const Painted painted(box);
    painted.Save("dual-list-box.png");
    // Right list at 52, 48 wide, its items fit without a bar: x0 = 48, x1 = 99 - 6 = 93.
    const struct {
        int x, y;
        uint32_t color;
    } probes[] = {{49, 1, UI::DualListBox::kPanelColor},
                  {92, 78, UI::DualListBox::kPanelColor},
                  {48, 0, kBlack},
                  {49, 0, 0xFF000000u},
                  {48, 1, 0xFF000000u},
                  {93, 78, 0xFF000000u},
                  {94, 30, kBlack},
                  {47, 30, kBlack}};
    for (const auto& p : probes)
        EXPECT_EQ(painted.At(p.x, p.y), p.color) << p.x << "," << p.y;

    // A shown bar narrows the panel by its width.
    box.SetBounds(0, 0, 100, 50);
    const Painted narrowed(box);
    EXPECT_EQ(narrowed.At(88, 20), 0xFF000000u); // 99 - 5 - 6
    EXPECT_EQ(narrowed.At(87, 20), UI::DualListBox::kPanelColor);
}

TEST_F(SkinFixture, TheProductListBoxTakesItsStylesColoursAtThePaletteRefresh)
{
    canvas.SetPalette(std::make_unique<UI::VeskPalette>());
    canvas.SetPaletteColor("ListBoxNormalBorderColor", 0xFF111111u);
    canvas.SetPaletteColor("ListBoxAlternateBorderColor", 0xFF222222u);
    UI::VeskProperListBox list(&frame, nullptr, "List", true);
    EXPECT_EQ(list.GetProperty<unsigned>("Border Color").ValueOr(0), 0xFF111111u);
    ASSERT_TRUE(
        canvas.GetPropertySerializer().DeserializeProperty(list, "List Box Style", "List Box Style", "Alternate"));
    EXPECT_EQ(list.GetStyle(), UI::VeskProperListBox::Style::Alternate);
    EXPECT_EQ(list.GetProperty<unsigned>("Border Color").ValueOr(0), 0xFF111111u); // not until the refresh
    list.OnPaletteChanged();
    EXPECT_EQ(list.GetProperty<unsigned>("Border Color").ValueOr(0), 0xFF222222u);

    list.SetBounds(0, 0, 40, 30);
    list.SetColor(0xFFFF8000u);
    const Painted painted(list);
    painted.Save("list-box.png");
    EXPECT_EQ(painted.At(0, 0), 0xFFFF8000u);
    EXPECT_EQ(painted.At(39, 29), 0xFFFF8000u);
}

constexpr uint32_t kBackground = 0xFF203040u, kCap = 0xFF606060u, kFill = 0xFF808080u, kHandle = 0xFFE0E0E0u;

// The images exist before the slider of the test below is made.
struct SliderImages : SkinFixture {
    SliderImages()
    {
        PutSolid("UI/png/Skin/Slider/VeskSlider_HBackground_RightTab.png", 250, 20, kBackground);
        PutSolid("UI/png/Skin/Slider/VeskSlider_HTrack_Left.png", 4, 10, kCap);
        PutSolid("UI/png/Skin/Slider/VeskSlider_HTrack_Fill.png", 1, 10, kFill);
        PutSolid("UI/png/Skin/Slider/VeskSlider_HTrack_Right.png", 4, 10, kCap);
        PutSolid("UI/png/Skin/Slider/sliderhandle_horiz.png", 14, 12, kHandle);
    }
};

// Deriving from SliderImages puts the images first: a base is built before the derived struct's
// members, while images put in this constructor's body would come after the slider.
struct SliderTest : SliderImages {
    SliderTest()
    {
        slider.SetBounds(0, 0, 250, 20);
        slider.PositionChanged.connect([this](int p) { reported.push_back(p); });
        slider.ResetRequested.connect([this] { ++resets; });
    }
    UI::VeskSlider slider {&frame, nullptr, "Slider"};
    std::vector<int> reported;
    int resets = 0;
};

TEST_F(SliderTest, TheLayoutFormIsAHorizontalRightTabSliderFixedToItsBackground)
{
    EXPECT_FALSE(slider.IsVertical());
    EXPECT_EQ(slider.Width(), 250);
    EXPECT_EQ(slider.Height(), 20);
    EXPECT_TRUE(slider.IsWidthLocked());
    EXPECT_TRUE(slider.IsHeightLocked());
    EXPECT_EQ(slider.GetTrackOrigin().x, 39);
    // The left cap takes 4 from the origin at 39, so the fill starts at 43. It is 250 - 8 - 116 =
    // 126 wide, which makes its last column 43 + 126 - 1 = 168.
    const UI::Rect track = slider.GetTrackRect();
    EXPECT_EQ(track.left, 43);
    EXPECT_EQ(track.right, 39 + 250 - 116 - 5);
    EXPECT_EQ(slider.GetTrackFillImage()->Width(), 250 - 4 - 4 - 116);
    slider.SetPosition(10u);
    const Painted painted(slider);
    painted.Save("slider.png");
    // At position 10 the handle starts at 39 + 2 + 10 - 4 = 47 and, being 14 wide, ends at 60. The
    // right cap starts at 169 and the background returns at 173.
    const struct {
        int x, y;
        uint32_t color;
    } probes[] = {{0, 0, kBackground},
                  {39, 5, kCap},
                  {43, 5, kFill},
                  {39 + 4 + 126, 5, kCap},
                  {39 + 4 + 126 + 4, 5, kBackground},
                  // The handle at x0 + 2 + position - (14 - 6) / 2, y0 + 2 + 10 / 2 - (12 - 6) / 2.
                  {47, 9, kHandle},
                  {60, 19, kHandle},
                  {61, 9, kFill},
                  {46, 9, kFill}};
    for (const auto& p : probes)
        EXPECT_EQ(painted.At(p.x, p.y), p.color) << p.x << "," << p.y;
}

TEST_F(SliderTest, UserMovesNearTheCentreSnapInSnapModeButStepsNever)
{
    slider.SetSnapMode(1);
    slider.SetSnapMode(2); // ignored
    EXPECT_EQ(slider.GetSnapMode(), 1);
    const int centre = slider.GetMaximum() / 2;
    ASSERT_GT(centre, 10);
    const struct {
        int offset, lands;
    } cases[] = {{4, centre}, {-4, centre}, {5, centre + 5}, {-5, centre - 5}, {0, centre}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        // Starting from 0 makes the next call a real move. The log is cleared in between, so it
        // holds that move's report alone.
        slider.SetPosition(0u);
        reported.clear();
        slider.SetPosition(unsigned(centre + c.offset)); // what a drag does
        EXPECT_EQ(slider.GetPosition(), c.lands);
        EXPECT_EQ(reported, std::vector<int> {c.lands});
    }
    // Five below the centre is just outside the snap range. A step up then reaches centre - 4,
    // where a drag would have snapped.
    slider.SetPosition(unsigned(centre - 5));
    reported.clear();
    slider.StepButtonPressed(true, 0, false);
    EXPECT_EQ(slider.GetPosition(), centre - 4);
    EXPECT_EQ(reported, std::vector<int> {centre - 4});
}

TEST_F(SliderTest, StepsStopAtTheEndsOrJumpToThem)
{
    const int maximum = slider.GetMaximum();
    // The first two rows step against an end: the position stays, yet the step is still reported.
    // With jumps on, a step from 7 goes straight to the maximum or to 0.
    const struct {
        bool jumps;
        int from;
        bool up;
        int to;
    } cases[] = {{false, 0, false, 0}, {false, maximum, true, maximum}, {false, 7, true, 8},
                 {false, 7, false, 6}, {true, 7, true, maximum},        {true, 7, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.jumps << " " << c.from << " " << c.up);
        slider.stepJumpsToEnds = c.jumps;
        slider.SetPosition(unsigned(c.from));
        reported.clear();
        slider.StepButtonPressed(c.up, 0, false);
        EXPECT_EQ(slider.GetPosition(), c.to);
        EXPECT_EQ(reported, std::vector<int> {c.to});
    }
}

TEST_F(SliderTest, ResetGesturesMoveByTheResetMode)
{
    const int maximum = slider.GetMaximum();
    // Mode 0 does nothing, and 1 to 3 move to the start, the middle or the maximum with one
    // report. Mode 4 keeps the position and passes the request on.
    const struct {
        int mode;
        int to;
        size_t reports;
        int resets;
    } cases[] = {{0, 20, 0, 0}, {1, 0, 1, 0}, {2, maximum / 2, 1, 0}, {3, maximum, 1, 0}, {4, 20, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        slider.resetMode = c.mode;
        slider.SetPosition(20u);
        reported.clear();
        resets = 0;
        // VeskSlider has its own signal of this name, the one the fixture counts. The cast picks
        // the base class's signal, so modes 1 to 3 can expect a count of 0.
        static_cast<UI::Slider&>(slider).ResetRequested();
        EXPECT_EQ(slider.GetPosition(), c.to);
        EXPECT_EQ(reported.size(), c.reports);
        EXPECT_EQ(resets, c.resets);
    }
}

TEST_F(SliderTest, TooSmallASizeKeepsTheTrackImage)
{
    UI::VeskSlider bare(&frame, nullptr, "Bare", 0, false, std::nullopt, std::nullopt, false, false);
    EXPECT_EQ(bare.GetTrackOrigin().x, 5);
    EXPECT_EQ(bare.Height(), 20);
    bare.SetBounds(0, 0, 200, 20);
    const auto image = bare.GetTrackFillImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 200 - 8 - 10);
    const int maximum = bare.GetMaximum();
    // One pixel decides. 77 - 18 = 59 leaves the old image and the maximum alone, while 78 - 18 =
    // 60 renders a new image.
    bare.SetBounds(0, 0, 77, 20);
    EXPECT_EQ(bare.GetTrackFillImage(), image);
    EXPECT_EQ(bare.GetMaximum(), maximum);
    bare.SetBounds(0, 0, 78, 20);
    EXPECT_NE(bare.GetTrackFillImage(), image);
}

} // namespace
