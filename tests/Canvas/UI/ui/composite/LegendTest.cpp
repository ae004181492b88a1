/*
 * Checks a strip of labelled colour bars, each with its own on/off switch, by its layout, its
 * drawing and its answer to clicks. AddThree() fixes the label widths so that positions can be
 * worked out by hand, and a test that then changes a layout field or the bounds calls Relayout()
 * before it reads positions. Paint() gives real pixels for colour checks, while a recorder serves
 * where the number and size of the drawn rectangles matter. Clicked item numbers gather in one
 * list that tests compare whole.
 */
#include "ui/composite/Legend.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "ui/controls/Text.h"
#include "ui/core/DIBSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Differs from the item colours and from the black and white of the frames, so a background pixel
// cannot be taken for part of a bar.
constexpr uint32_t kBackground = 0xff203040u;
constexpr uint32_t kRed = 0xffff0000u, kGreen = 0xff00ff00u, kBlue = 0xff0000ffu;

struct LegendTest : TextFixture::Canvas {
    LegendTest()
    {
        // The height of 10 is only a start, since a layout replaces it with the height the items
        // need.
        legend->SetBounds(0, 0, 300, 10);
        legend->backgroundColor = kBackground;
        legend->ItemClicked.connect([this](int index) { clicked.push_back(index); });
    }
    // Three items whose labels are made 30, 40 and 50 pixels wide (their texts fit).
    void AddThree()
    {
        // A label colour of 0 asks for the default grey, 0xffaaaaaa.
        legend->AddItem(kRed, String("Amp"), 0, false);
        legend->AddItem(kGreen, String("Pitch"), 0xffffff00u, true);
        legend->AddItem(kBlue, String("Filter"), 0, false);
        // Fixed widths replace the ones measured from the text, so the expected positions do not
        // depend on the font.
        const int widths[] = {30, 40, 50};
        for (size_t i = 0; i < 3; ++i)
            legend->GetItem(i).label->SetSize(widths[i], font->GetLineHeight());
        // Resizing a label does not move its neighbours or the bars; the layout has to run again.
        legend->Relayout();
    }
    // The legend alone, in a surface of its own size.
    std::vector<uint32_t> Paint()
    {
        UI::MemoryDrawContext context("Legend surface");
        const int w = legend->Width(), h = legend->Height();
        context.SetSize({w, h});
        context.SetClipRect({0, w - 1, 0, h - 1});
        // Black goes down first, so a pixel the legend leaves alone has a known colour.
        context.DrawRect({0, w - 1, 0, h - 1}, 1, 0xff000000u, 255);
        legend->Draw(context);
        const auto& surface = context.GetSurface();
        std::vector<uint32_t> pixels;
        // The surface is read by its stride, which may exceed the width, and the copy is packed to
        // exactly the width. Alpha is forced to full so that pixels compare equal to the opaque
        // constants.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(surface->Pixels()[y * surface->Stride() + x] | 0xff000000u);
        return pixels;
    }
    // Uses the legend's present width as the row length, so the pixels must come from a Paint()
    // made at that same width.
    uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * legend->Width() + x];
    }

    UI::Window panel {&frame, nullptr, "Panel"};
    // Declared after its parent panel, because members are built in this order.
    UI::Legend* legend = new UI::Legend(&frame, &panel, "Legend");
    std::vector<int> clicked;
};

TEST_F(LegendTest, LaysItemsOutFromTheRightOrTheLeftMarginCentredInItsHeight)
{
    AddThree();
    // Each item takes its label, a gap of 8 and a bar of 15, hence the 23. Two gaps of 12 between
    // items make 24, and one more pixel brings the sum to 214.
    EXPECT_EQ(legend->GetContentWidth(), (30 + 23) + (40 + 23) + (50 + 23) + 24 + 1);
    // The taller of the bar with 8 added and the text line decides, and 6 more are added to it.
    const int height = std::max(4 + 8, font->GetLineHeight()) + 6;
    struct Case {
        bool rightAligned;
        int width;
        // Flush right at 300 gives 300 - 214 - 14 = 72. At 200 the same sum is -28 and is held at
        // 0. Flush left starts at the margin of 14 even when the items do not fit.
        int startX;
    } cases[] = {{true, 300, 300 - 214 - 14}, {true, 200, 0}, {false, 300, 14}, {false, 100, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "right " << c.rightAligned << " width " << c.width);
        legend->rightAligned = c.rightAligned;
        // The height of 30 must not survive the layout, as the check below shows.
        legend->SetBounds(0, 0, c.width, 30);
        legend->Relayout();
        EXPECT_EQ(legend->Height(), height);
        // Follows the items from left to right. With a start of 14 the first label ends its 30
        // pixels at 44, its bar runs from 52 to 66, and the next label starts at 79.
        int x = c.startX;
        for (size_t i = 0; i < 3; ++i) {
            const UI::Legend::Item& item = legend->GetItem(i);
            EXPECT_EQ(item.label->GetBounds().left, x);
            EXPECT_EQ(item.label->GetBounds().top, (height - font->GetLineHeight()) / 2);
            x += item.label->Width() + 8;
            EXPECT_EQ(item.bar.left, x);
            EXPECT_EQ(item.bar.right, x + 14);
            EXPECT_EQ(item.bar.top, (height - 4) / 2);
            EXPECT_EQ(item.bar.bottom, (height - 4) / 2 + 3);
            // Passes the 15 columns of the bar and the gap of 12 before the next label.
            x += 15 + 12;
        }
    }
    legend->barHeight = 30;
    legend->Relayout();
    // The bar now outgrows the text line: 30 + 8 + 6 = 44.
    EXPECT_EQ(legend->Height(), 44);
}

TEST_F(LegendTest, EveryItemHasItsOwnSwitchOnAndItsOwnLabel)
{
    legend->AddItem(kRed, String("One"), 0, false);
    // The first item's label is centred in the height the legend ends with.
    EXPECT_EQ(legend->GetItem(0).label->GetBounds().top, (legend->Height() - font->GetLineHeight()) / 2);
    legend->AddItem(kGreen, String("Two"), 0xffffff00u, true);
    const auto first = legend->GetParameter(0), second = legend->GetParameter(1);
    ASSERT_NE(first, second);
    EXPECT_EQ(legend->GetItem(0).parameter, first);
    EXPECT_EQ(legend->GetItem(1).parameter, second);
    EXPECT_TRUE(first->GetValue());
    EXPECT_FALSE(first->IsGrabbed()); // the edit that set it is over
    // Switching the first item off shows that the second does not share its value.
    first->SetValue(false);
    EXPECT_TRUE(second->GetValue());

    struct Label {
        const char* name;
        const char* text;
        uint32_t color;
    } labels[] = {{"Legend Item 0", "One", 0xffaaaaaau}, {"Legend Item 1", "Two", 0xffffff00u}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(labels[i].name);
        // Labels are children of the legend, found by a name that carries the item's number
        // counted from 0.
        auto* label = dynamic_cast<UI::Text*>(legend->GetChild(labels[i].name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label, legend->GetItem(i).label);
        EXPECT_EQ(label->GetLabelText(), String(labels[i].text));
        EXPECT_EQ(label->GetColorProperty(), labels[i].color);
        EXPECT_TRUE(label->IsPreRendered());
        EXPECT_EQ(label->Width(), font->GetStringWidth(labels[i].text));
    }
    // The legend reports itself disabled and still shows the link cursor.
    EXPECT_FALSE(legend->IsEnabled());
    EXPECT_EQ(legend->GetCursor().GetKind(), static_cast<unsigned>(UI::CursorKind::Link));
}

// Shown bars filled and framed in black one pixel out; hidden ones framed in white and empty.
TEST_F(LegendTest, BarsShowTheirSwitchAndColours)
{
    AddThree();
    // Two colours share the 15 columns as 7 and 8, the odd one going to the second.
    legend->GetItem(1).colors = {kGreen, kBlue};
    legend->GetItem(2).useFillFraction = true;
    legend->GetItem(2).fillFraction = 0.5f; // 7.5 columns round to 8
    const std::vector<uint32_t> pixels = Paint();
    EXPECT_NE(WriteScreenshotPng(pixels, legend->Width(), legend->Height(), "legend.png"), "");
    // Reads from one pixel left of the bar to one pixel right of it, 17 values for a bar of 15, so
    // the first and last are the frame. It reads the first painting only.
    auto row = [&](const UI::Rect& bar, int y) {
        std::vector<uint32_t> colours;
        for (int x = bar.left - 1; x <= bar.right + 1; ++x)
            colours.push_back(At(pixels, x, y));
        return colours;
    };
    // Returns the given colours with n more of c at the end. Nested calls read from the inside
    // out, which is left to right on screen.
    const auto repeat = [](std::vector<uint32_t> v, size_t n, uint32_t c) { return v.insert(v.end(), n, c), v; };
    const UI::Rect bar0 = legend->GetItem(0).bar, bar1 = legend->GetItem(1).bar, bar2 = legend->GetItem(2).bar;
    // The second of the bar's four rows, clear of the top and bottom edges.
    const int mid = bar0.top + 1;
    EXPECT_EQ(row(bar0, mid), repeat(repeat({0xff000000u}, 15, kRed), 1, 0xff000000u));
    EXPECT_EQ(row(bar0, bar0.top - 1), std::vector<uint32_t>(17, 0xff000000u));
    EXPECT_EQ(row(bar1, mid), repeat(repeat(repeat({0xff000000u}, 7, kGreen), 8, kBlue), 1, 0xff000000u));
    // Eight filled columns, then seven where the background shows through, all inside a black
    // frame.
    EXPECT_EQ(row(bar2, mid), repeat(repeat(repeat({0xff000000u}, 8, kBlue), 7, kBackground), 1, 0xff000000u));

    legend->GetParameter(0)->SetValue(false);
    const std::vector<uint32_t> hidden = Paint();
    EXPECT_NE(WriteScreenshotPng(hidden, legend->Width(), legend->Height(), "legend-hidden.png"), "");
    std::vector<uint32_t> inside;
    for (int x = bar0.left - 1; x <= bar0.right + 1; ++x)
        inside.push_back(At(hidden, x, mid));
    // From the left: background, one white column, 13 empty ones, one white column, background.
    // The white frame lies on the bar's own edge, while the black one lies a pixel outside it.
    EXPECT_EQ(inside, repeat(repeat(repeat(repeat({kBackground}, 1, 0xffffffffu), 13, kBackground), 1, 0xffffffffu), 1,
                             kBackground));
    for (int x = bar0.left; x <= bar0.right; ++x)
        EXPECT_EQ(At(hidden, x, bar0.top), 0xffffffffu);
    EXPECT_EQ(At(hidden, bar0.left, bar0.top - 1), kBackground);
}

// The fill never leaves its bar, whatever the owner put in the fraction.
TEST_F(LegendTest, AFillFractionFillsItsShareOfTheBarAndNoMore)
{
    legend->AddItem(kRed, String("Amp"), 0, false);
    // The reference is kept through the loop, during which no item is added.
    UI::Legend::Item& item = legend->GetItem(0);
    item.useFillFraction = true;
    struct Case {
        float fraction;
        int columns;
    } cases[] = {{0.5f, 8}, {0.1f, 2}, {1.0f, 15}, {1.5f, 15}, {-0.2f, 0}, {1e30f, 15}, {std::nanf(""), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        item.fillFraction = c.fraction;
        TextFixture::Recorder recorder;
        legend->Draw(recorder);
        // A bar with nothing to fill still records its fill, with a width of 0.
        ASSERT_EQ(recorder.rects.size(), 3u); // background, frame, fill
        EXPECT_EQ(recorder.rects[2].rect.left, item.bar.left);
        EXPECT_EQ(recorder.rects[2].rect.Width(), c.columns);
        EXPECT_EQ(recorder.rects[2].color, kRed);
    }
}

TEST_F(LegendTest, ASwitchChangeAsksForARedraw)
{
    AddThree();
    UI::MemoryDrawContext surface("Frame surface");
    surface.SetSize({300, 40});
    frame.SetFrameRect({0, 299, 0, 39});
    frame.SetPaintEnabled(true);
    frame.SetNativeWindow(0, &surface);
    frame.Paint();
    // The first paint has to leave nothing dirty, otherwise the check after the switch would prove
    // nothing.
    ASSERT_TRUE(frame.GetDirtyRects().empty());
    legend->GetParameter(2)->SetValue(false);
    EXPECT_FALSE(frame.GetDirtyRects().empty());
    // The surface is local to this test and the frame outlives it, so the frame must let go of it
    // first.
    frame.SetNativeWindow(0, nullptr);
}

// The owner may keep a switch after the legend is gone; changing it then touches nothing.
TEST_F(LegendTest, ASwitchOutlivesItsLegend)
{
    legend->AddItem(kRed, String("Amp"), 0, false);
    const auto kept = legend->GetParameter(0);
    delete legend;
    legend = nullptr;
    // If the switch were still connected, this change would call into the deleted legend.
    kept->SetValue(false);
    EXPECT_FALSE(kept->GetValue());
}

TEST_F(LegendTest, AClickHitsTheFirstItemUpToSevenPixelsRightOfItsBar)
{
    AddThree();
    legend->rightAligned = false;
    legend->Relayout();
    // Items reach 7 pixels past their bars. Flush left, the first bar ends at 66, so x = 73 is
    // still item 0 and x = 74 is item 1.
    const int end0 = legend->GetItem(0).bar.right + 7, end1 = legend->GetItem(1).bar.right + 7,
              end2 = legend->GetItem(2).bar.right + 7;
    struct Case {
        int x;
        bool handled;
        std::vector<int> clicked;
    } cases[] = {{0, true, {0}},    {end0, true, {0}}, {end0 + 1, true, {1}},
                 {end1, true, {1}}, {end2, true, {2}}, {end2 + 1, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        clicked.clear();
        // A y of 500 is far below the legend, so only x can decide the hit.
        EXPECT_EQ(legend->OnMouseDown(TestMouse::Down({c.x, 500}, UI::MouseFlag::kLeft)), c.handled);
        EXPECT_EQ(clicked, c.clicked);
    }
    // The legend never changes a switch itself.
    EXPECT_TRUE(legend->GetParameter(0)->GetValue());
}

TEST_F(LegendTest, NarrowerThanItsContentItDrawsOnlyBackgroundAndLabelsAndIgnoresClicks)
{
    UI::Legend empty(&frame, &panel, "Empty");
    empty.SetBounds(0, 0, 50, 10);
    // Without items there is nothing to hit, and the press is not handled.
    EXPECT_FALSE(empty.OnMouseDown(TestMouse::Down({3, 3}, UI::MouseFlag::kLeft)));

    AddThree();
    // One pixel short, 213 against 214, is enough to hide the bars.
    legend->SetBounds(0, 0, legend->GetContentWidth() - 1, 10);
    legend->Relayout();
    // The press is still taken as handled, but no item is reported.
    EXPECT_TRUE(legend->OnMouseDown(TestMouse::Down({3, 3}, UI::MouseFlag::kLeft)));
    EXPECT_TRUE(clicked.empty());
    TextFixture::Recorder recorder;
    legend->Draw(recorder);
    // One rectangle, the background; neither a frame nor a fill follows.
    ASSERT_EQ(recorder.rects.size(), 1u);
    EXPECT_EQ(recorder.rects[0].color, kBackground);
    EXPECT_EQ(recorder.rects[0].style, 1);
    const std::vector<uint32_t> pixels = Paint();
    const UI::Rect bar = legend->GetItem(0).bar;
    // The bar keeps its place in the layout, yet the pixel there is plain background.
    EXPECT_EQ(At(pixels, bar.left + 3, bar.top + 1), kBackground);
}

} // namespace
