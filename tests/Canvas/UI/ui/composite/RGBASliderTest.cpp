/*
 * Tests a slider whose strip shows, column by column, the colour that results from changing one
 * channel, and the group that joins such a slider with a letter, a readout and a float parameter.
 * The first fixture puts bare sliders on a headless panel and reads back their colours, positions
 * and painted pixels. The second builds on it with four groups, one each for red, green, blue and
 * alpha as channels 0 to 3. There values run both ways: the parameter sets the readout and the
 * position, and a click or typed text sets the parameter.
 */
#include "ui/composite/RGBASlider.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/ParamFixture.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "ui/controls/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace W = Platform::Window;
using W::DeviceEvent;

// Four different bytes in the order alpha, red, green, blue, so a result shows which one was
// replaced.
constexpr uint32_t kBase = 0x80123456u;
constexpr uint32_t kDark = 0xff646464u, kLight = 0xff969696u;

struct RGBASliderTest : testing::Test {
    RGBASliderTest()
    {
        font = std::make_shared<UI::Font>(&canvas, TextFixture::Mono());
        canvas.SetFont(0, font);
        canvas.SetFont(4, font);
        panel.SetBounds(0, 0, 400, 300);
    }
    // The slider is created as a child of the panel and handed out as a raw pointer; a test may
    // delete it itself while the panel is still there.
    UI::RGBASlider* Slider(int channel, int width, int height)
    {
        auto* s = new UI::RGBASlider(&frame, &panel, "Channel Slider", channel);
        s->SetBounds(0, 0, width, height);
        s->SetBaseColour(kBase);
        return s;
    }

    // The order of these members matters: the frame points to the canvas and the panel to the
    // frame, so each is built after what it uses and destroyed before it.
    HeadlessWindows windows;
    TestFonts::PrivateFolder folder;
    UI::Canvas canvas {"RGBASliderTest"};
    UI::Frame frame {&canvas};
    std::shared_ptr<UI::Font> font;
    UI::Window panel {&frame, nullptr, "Panel"};
};

// The channel is round(x / width * 255). It divides by the width and not by the last column, so
// the right end stops short of full: column 99 of 100 gives 252.45, hence 252 or 0xfc. Channels 0
// to 2 come out opaque although the base alpha is 0x80, channel 3 replaces the alpha itself, and
// channel 7 returns the base colour untouched, alpha included. A width of 0 gives the channel
// value 0 instead of a division by zero.
TEST_F(RGBASliderTest, EachColumnShowsTheBaseColourWithItsChannelRoundedFromTheColumn)
{
    struct Case {
        int channel, width, x;
        uint32_t colour;
    } cases[] = {
        {0, 256, 0, 0xff003456u},   {0, 256, 255, 0xfffe3456u}, // 255 / 256 * 255 = 254.004
        {0, 256, 128, 0xff803456u}, {1, 100, 50, 0xff128056u},  // 127.5 rounds away from zero
        {1, 100, 99, 0xff12fc56u},  {2, 10, 3, 0xff12344du},    // 76.5 -> 77
        {3, 256, 0, 0x00123456u},   {3, 256, 255, 0xfe123456u},
        {0, 0, 5, 0xff003456u},     {7, 256, 100, kBase}, // no width; a channel of no colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " width " << c.width << " x " << c.x);
        UI::RGBASlider* s = Slider(c.channel, c.width, 20);
        EXPECT_EQ(s->ColourAt(c.x), c.colour);
        delete s;
    }
}

TEST_F(RGBASliderTest, PositionsRunOverEveryColumnAndFollowAResize)
{
    UI::RGBASlider* s = Slider(0, 100, 20);
    // The travel has one position for each column, so the maximum is the width less 1 and a click
    // on column 40 gives position 40.
    EXPECT_EQ(s->GetMaximum(), 99);
    s->OnMouseDown(TestMouse::Down({40, 10}, UI::MouseFlag::kLeft));
    s->OnMouseUp(TestMouse::Up({40, 10}));
    EXPECT_EQ(s->GetPosition(), 40);
    s->SetPositionFromPoint({150, 10}); // beyond the end: the maximum
    EXPECT_EQ(s->GetPosition(), 99);
    // The flag turns clamping on: without it the raw column 150 comes back, past the maximum of
    // 99, and with it -3 becomes 0.
    EXPECT_EQ(s->PositionFromPoint({150, 10}, false), 150);
    EXPECT_EQ(s->PositionFromPoint({-3, 10}, true), 0);
    s->SetPosition(40u);
    // The position keeps its share of the travel: 40 * 199 / 99 is 80.4, so 80.
    s->SetBounds(0, 0, 200, 20);
    EXPECT_EQ(s->GetMaximum(), 199);
    EXPECT_EQ(s->GetPosition(), 80); // 40 of 99 rescaled to 199, rounded
    s->SetBounds(0, 0, 2, 20);       // too narrow: the travel stays
    EXPECT_EQ(s->GetMaximum(), 199);
    // Both start at 0, so the 1s below can only come from the call.
    int before = 0, after = 0;
    s->GetThumbExtents(before, after);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
}

// The strip between rows 3 and height - 3, the alpha strip over 5 x 5 checkers, and the white
// pointer hanging from the top edge with only its slanted sides outlined.
TEST_F(RGBASliderTest, StripCheckerboardAndPointer)
{
    UI::RGBASlider* alpha = Slider(3, 100, 16);
    // Pure red adds nothing to green and blue, so whatever shows in those two bytes comes from the
    // checkers.
    alpha->SetBaseColour(0xffff0000u);
    // Puts the pointer at column 50, clear of the columns where the checkers and the right end are
    // read.
    alpha->SetPosition(50u);
    const std::vector<uint32_t> a = PaintAlone(*alpha);
    const auto at = [](const std::vector<uint32_t>& p, int width, int x, int y) { return p[y * width + x]; };
    // The checkers flip down a column and from column to column; the red strip over them lets
    // through 1 - x / width of their grey.
    struct Checker {
        int x, y;
        uint32_t grey;
    } checkers[] = {{0, 3, kDark},  {4, 7, kDark}, {0, 8, kLight}, {0, 12, kLight},
                    {5, 3, kLight}, {5, 8, kDark}, {10, 3, kDark}, {14, 12, kLight}};
    for (const Checker& c : checkers) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // At column 14 the alpha is 35.7, rounded to 36, so 1 - 36 / 255 = 0.859 of the grey shows
        // and a light 150 becomes 128.8. The tolerance of 1.5 leaves room for rounding in the
        // blend.
        const double shown = 1.0 - std::round(c.x / 100.0 * 255.0) / 255.0;
        EXPECT_NEAR(static_cast<double>(at(a, 100, c.x, c.y) >> 8 & 0xffu), (c.grey & 0xffu) * shown, 1.5);
    }
    EXPECT_EQ(at(a, 100, 0, 13), 0xff000000u); // no checkers on the last strip row, and nothing of the strip
    // Opaque red almost on the right, over any checker.
    EXPECT_EQ(at(a, 100, 99, 10) & 0x00f00000u, 0x00f00000u);
    // The masks drop the low four bits: the alpha at column 99 is 252, so up to 150 * 3 / 255,
    // just under 2, of the grey still shows.
    EXPECT_EQ(at(a, 100, 99, 10) & 0x0000f0f0u, 0u);
    // The pointer: white inside, the top row not outlined, black along the slanted sides.
    const auto white = [](uint32_t c) { return (c & 0xf8f8f8u) == 0xf8f8f8u; };
    EXPECT_TRUE(white(at(a, 100, 50, 0)));
    EXPECT_TRUE(white(at(a, 100, 50, 2)));
    EXPECT_TRUE(white(at(a, 100, 47, 0)));
    EXPECT_LT(at(a, 100, 50, 6) & 0xffu, 0x40u);
    EXPECT_LT(at(a, 100, 46, 2) & 0xffu, 0x80u); // left side, one row below (p - 5.5, 0.5)
    EXPECT_LT(at(a, 100, 55, 2) & 0xffu, 0x80u);
    EXPECT_EQ(at(a, 100, 40, 1), 0xff000000u); // away from the pointer nothing is drawn above the strip
    EXPECT_NE(WriteScreenshotPng(a, 100, 16, "rgba-slider-alpha.png"), "");

    UI::RGBASlider* green = Slider(1, 100, 16);
    green->SetPosition(20u);
    const std::vector<uint32_t> g = PaintAlone(*green);
    // Row 9 lies in the strip and these columns are clear of the pointer at 20. The strip is
    // opaque for a colour channel, so the pixels must match ColourAt exactly.
    for (int x : {0, 30, 99})
        EXPECT_EQ(at(g, 100, x, 9), green->ColourAt(x)) << x;
    EXPECT_NE(WriteScreenshotPng(g, 100, 16, "rgba-slider-green.png"), "");
    delete alpha;
    delete green;
}

struct RGBASliderGroupTest : RGBASliderTest {
    RGBASliderGroupTest()
    {
        for (int i = 0; i < 4; ++i) {
            // The vector may move its unique_ptrs as it grows, but the parameters stay where they
            // are, so the raw pointers given to the groups remain valid.
            params.push_back(
                std::make_unique<Controller::FloatParamMemory>(i == 3 ? 255.0f : 0.0f, 0.0f, 255.0f, String()));
            auto* group = new UI::RGBASliderGroup(&frame, &panel, String("Group %1").ArgInt(i), i, params.back().get());
            // A width of 256 gives positions 0 to 255, one for each whole value of the parameter.
            // The groups start 41 rows apart and are 25 high, so they do not overlap.
            group->SetBounds(30, 10 + 41 * i, 256, 25);
            groups.push_back(group);
        }
    }
    std::vector<std::unique_ptr<Controller::FloatParamMemory>> params;
    std::vector<UI::RGBASliderGroup*> groups;
};

TEST_F(RGBASliderGroupTest, LettersSitLeftOfTheirGroupsAndGiveTheSliderFocus)
{
    const char* letters[] = {"R", "G", "B", "A"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(letters[i]);
        UI::RGBASliderGroup& group = *groups[i];
        UI::Text* label = group.GetLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetLabelText(), String(letters[i]));
        // The letter is a sibling of the group, as it lies outside the group's bounds. The panel
        // does not delete it with its other children; its owner is the group.
        EXPECT_EQ(label->GetParent(), &panel);
        EXPECT_FALSE(label->GetDeleteWithParent());
        EXPECT_EQ(label->GetOwner(), &group);
        EXPECT_EQ(label->GetLayoutMode(), UI::Window::kLayoutHidden);
        EXPECT_EQ(label->GetBounds().left, 30 - 15);
        EXPECT_EQ(label->GetBounds().top, group.GetBounds().top + (24 - (label->Height() - 1)) / 2);
        // A Rect lists left, right, top and bottom with both ends included, so this is the full
        // 256 x 25 of the group.
        EXPECT_EQ(group.GetSlider()->GetBounds(), (UI::Rect {0, 255, 0, 24}));
        EXPECT_EQ(group.GetRGBASlider()->GetChannel(), i);
        EXPECT_EQ(group.GetLabelText(), String());
        EXPECT_EQ(group.GetSlider()->GetReadout()->GetColorProperty(), 0xffffffffu);
        label->OnMouseDown(TestMouse::Down({1, 1}, UI::MouseFlag::kLeft));
        EXPECT_EQ(frame.GetFocusWindow(), group.GetSlider());
    }
}

TEST_F(RGBASliderGroupTest, ReadoutShowsWholeNumbersAndTheStripFollowsTheColour)
{
    UI::RGBASliderGroup& red = *groups[0];
    params[0]->SetValue(127.6f);
    EXPECT_EQ(red.GetSlider()->GetReadoutText(), String("128"));
    EXPECT_EQ(red.GetSlider()->GetPosition(), 128); // 127.6 of 255 over 255 columns, rounded
    EXPECT_EQ(groups[3]->GetSlider()->GetReadoutText(), String("255"));
    red.SetSliderColor(0xff00ff00u);
    EXPECT_EQ(red.GetRGBASlider()->GetBaseColour(), 0xff00ff00u);
    EXPECT_EQ(red.GetRGBASlider()->ColourAt(255), 0xfffeff00u);
    // A click on a column sets the channel from it.
    red.GetSlider()->OnMouseDown(TestMouse::Down({51, 5}, UI::MouseFlag::kLeft));
    red.GetSlider()->OnMouseUp(TestMouse::Up({51, 5}));
    // Position and value share the range 0 to 255, so column 51 gives exactly 51.
    EXPECT_FLOAT_EQ(params[0]->GetValue(), 51.0f);
    int width = 0;
    UI::Point centre;
    red.GetSlider()->GetEditGeometry(width, centre);
    const UI::Rect r = red.GetSlider()->GetHorizontalReadoutRect();
    // The editor is 50 wide and its centre lies 25 right of the readout's left edge, so both begin
    // at the same column.
    EXPECT_EQ(width, 50);
    EXPECT_EQ(centre, (UI::Point {r.left + 25, r.top + r.Height() / 2}));
}

// A frame over a headless top-level window, so that the inline editor has somewhere to open.
TEST_F(RGBASliderGroupTest, DoubleClickOnTheReadoutOpensTheEditor)
{
    W::WindowDescription description;
    // Inclusive ends again: 400 x 300, the size of the root window below.
    description.rect = {100, 499, 50, 349};
    const W::Handle native = windows->CreateWindow(description,
                                                   [](W::Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; });
    windows->ShowWindow(native, true, true);
    windows->SetFocus(native);
    {
        // The inner block ends the frame before the native window it was given is destroyed.
        UI::Frame shown(&canvas, native);
        UI::Window root(&shown, nullptr, "Root");
        root.SetBounds(0, 0, 400, 300);
        Controller::FloatParamMemory value(0.0f, 0.0f, 255.0f, String());
        auto* group = new UI::RGBASliderGroup(&shown, &root, "Blue", 2, &value);
        group->SetBounds(30, 10, 256, 25);
        // The keys are queued before the double click, because the editor opens, reads 77 and
        // Return and closes within that one call.
        windows->Script({DeviceEvent::KeyDown('7', u"7"), DeviceEvent::KeyUp('7'), DeviceEvent::KeyDown('7', u"7"),
                         DeviceEvent::KeyUp('7'), DeviceEvent::KeyDown(W::VK_RETURN, u"\r"),
                         DeviceEvent::KeyUp(W::VK_RETURN)});
        group->GetSlider()->GetReadout()->OnDoubleClick(TestMouse::DoubleClick({2, 2}, UI::MouseFlag::kLeft));
        EXPECT_FLOAT_EQ(value.GetValue(), 77.0f);
        EXPECT_EQ(group->GetSlider()->GetReadoutText(), String("77"));
        // Deleted by hand while the parameter still exists: value is declared after root and would
        // otherwise go first.
        delete group;
    }
    windows->DestroyWindow(native);
}

} // namespace
