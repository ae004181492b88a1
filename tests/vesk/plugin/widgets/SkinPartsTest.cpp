#include "vesk/widgets/VeskProperScrollBar.h"
#include "vesk/widgets/VeskToolTip.h"

#include "Canvas/UI/support/TestFonts.h"
#include "Canvas/UI/support/TextFixture.h"
#include "ui/core/Font.h"

#include "SkinFixture.h"

#include <memory>

namespace {

constexpr uint32_t kTrack = 0xFF404060u, kThumb = 0xFFA0A0C0u;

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
        bar.SetBounds(0, 0, c.vertical ? 30 : 100, c.vertical ? 100 : 30);
        EXPECT_EQ(c.vertical ? bar.Width() : bar.Height(), c.thickness);
        EXPECT_EQ(c.vertical ? bar.Height() : bar.Width(), 100);
        EXPECT_EQ(bar.GetMinimumThumbLength(), c.minimumThumb);
        // A page far smaller than the range still leaves a thumb the skin can render.
        bar.SetRange(0, 100000, 50000, 1);
        EXPECT_EQ(bar.GetCurrentThumbLength(), c.minimumThumb);
        const Painted painted(bar);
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
    EXPECT_EQ(full.At(2, 0), kThumb);
    EXPECT_EQ(full.At(2, 99), kTrack);

    bar.SetRange(10, 5, 0, 50);
    for (uint32_t pixel : Painted(bar).pixels)
        ASSERT_EQ(pixel, kBlack);

    // A press at either end lands on the thumb or the track, never on a step button.
    bar.SetRange(0, 100, 0, 50);
    for (int y : {0, 99}) {
        SCOPED_TRACE(y);
        ASSERT_TRUE(bar.OnMouseDown({2, y}, 1));
        EXPECT_TRUE(bar.GetPressMode() == UI::ScrollBar::kThumbDrag || bar.GetPressMode() == UI::ScrollBar::kTrackPaging);
        bar.OnMouseUp({2, y}, 0);
    }
}

TEST_F(SkinFixture, NewScrollViewBarsAreTheProductsSmallBars)
{
    UI::Window* bar = canvas.GetDefaultWidgetFactory().CreateScrollBar(&frame, nullptr, "View Vertical ScrollBar", true);
    ASSERT_NE(bar, nullptr);
    std::unique_ptr<UI::Window> owned(bar);
    EXPECT_NE(dynamic_cast<UI::VeskProperScrollBar*>(bar), nullptr);
    EXPECT_EQ(bar->Width(), 5);
}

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

TEST_F(ToolTipTest, LinesStepAFontHeightLessThreeInsideAFourAndTwoPixelMargin)
{
    const int h = font->GetLineHeight();
    const struct {
        const char* text;
        int height;
        std::vector<int> tops;
    } cases[] = {{"Cutoff", h + 4, {2}}, {"Cutoff\nFrequency", 2 * h + 1, {2, h - 1}}, {"a\nb\nc", 3 * h - 2, {2, h - 1, 2 * h - 4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        tip.SetText(c.text);
        EXPECT_EQ(tip.Width(), tip.GetMaxLineWidth() + 8);
        EXPECT_EQ(tip.Height(), c.height);
        TextFixture::Recorder recorder;
        tip.Draw(recorder);
        ASSERT_EQ(recorder.texts.size(), c.tops.size());
        for (size_t i = 0; i < c.tops.size(); ++i) {
            EXPECT_EQ(recorder.texts[i].at.x, 4);
            EXPECT_EQ(recorder.texts[i].at.y, c.tops[i]);
            EXPECT_EQ(recorder.texts[i].color, 0xFF202020u);
        }
    }
}

TEST_F(ToolTipTest, AnEmptyTipShowsOnlyItsOutlineAndFill)
{
    tip.SetText("x");
    tip.SetText("");
    EXPECT_EQ(tip.Width(), 8);
    TextFixture::Recorder recorder;
    tip.Draw(recorder);
    EXPECT_TRUE(recorder.texts.empty());
    ASSERT_EQ(recorder.rects.size(), 2u);
    EXPECT_EQ(recorder.rects[0].style, 0);
    EXPECT_EQ(recorder.rects[0].color, 0xFF000000u);
    EXPECT_EQ(recorder.rects[0].rect.right, 7);
    EXPECT_EQ(recorder.rects[1].style, 1);
    EXPECT_EQ(recorder.rects[1].color, 0xFFFFFFE0u);
    EXPECT_EQ(recorder.rects[1].rect.left, 1);
    EXPECT_EQ(recorder.rects[1].rect.bottom, tip.Height() - 2);
}

} // namespace
