/*
 * Drives the overview strip with made-up mouse events and checks how its box moves the main view.
 * Make ties the strip to two time scales: the overview shows the whole sample and sets the pixel
 * mapping, while the main scale holds the visible range that the gestures change. Tests press,
 * move and release in that order and read the result back through View. The others check the spans
 * drawn for a selection, amplitude zoom by wheel and the cursor shown without a button.
 */
#include "vesk/sampleeditor/OverviewAudioDisplayFrame.h"

#include "vesk/controllers/SelectionController.h"
#include "vesk/display/AmpScale.h"
#include "vesk/display/AudioCanvas.h"
#include "vesk/display/TimeScale.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "dsp/selection/Region.h"
#include "platform/window/Messages.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Range = value_range<unsigned long long>;

// A strip 1002 px wide over a sample of `length` frames (1000 columns of the overview), the main
// view a tenth of it from the start.
struct OverviewTest : testing::Test {
    // The length must be at least 10: below that, length / 10 - 1 wraps around in unsigned
    // arithmetic. Ranges include their last frame, so 10000 frames give the main view 0 to 999.
    void Make(uint64_t length)
    {
        overview.SetLength(length);
        overview.SetVisibleRange({0, length - 1});
        main.SetLength(length);
        main.SetPixelWidth(1000);
        main.SetVisibleRange({0, length / 10 - 1});
        strip = std::make_unique<UI::OverviewAudioDisplayFrame>(&frame, &audioCanvas, nullptr, "Overview", &selection,
                                                                &main, &overview, &amp, 0);
        strip->SetBounds(0, 0, 1002, UI::OverviewAudioDisplayFrame::kHeight);
    }
    Range View() const { return main.GetVisibleRange(); }

    // Members are destroyed in reverse order, so the strip goes before the scales, controller and
    // frame it points to.
    HeadlessWindows windows;
    UI::Canvas canvas {"Overview", 0, 0, String(), "UI/Layout"};
    UI::Frame frame {&canvas};
    UI::AudioCanvas audioCanvas {44100.0f};
    UI::SelectionController selection {nullptr, 4};
    UI::TimeScale main {"Main", 0, 0};
    UI::TimeScale overview {"Overview", 0, 0};
    UI::AmpScale amp {"Amp"};
    std::unique_ptr<UI::OverviewAudioDisplayFrame> strip;
};

TEST_F(OverviewTest, TheBoxFollowsTheMainViewAndItsEdgesSetOneEnd)
{
    Make(10000);
    // One column covers 10 frames and column 0 is drawn at pixel 1, so frames 0 to 999 span pixels
    // 1 to 100.
    EXPECT_EQ(strip->GetBox(), (std::pair {1, 100}));
    EXPECT_EQ(strip->Height(), 37);
    int started = 0, ended = 0;
    strip->NavigationStarted.connect([&] { ++started; });
    strip->NavigationEnded.connect([&] { ++ended; });
    // The right edge moves the end; the start stays.
    strip->OnMouseDown(TestMouse::Down({100, 10}, UI::MouseFlag::kLeft));
    strip->OnMouseMove(TestMouse::Move({300, 10}, UI::MouseFlag::kLeft));
    // Pixel 300 is column 299, which covers frames 2990 to 2999.
    EXPECT_NEAR(double(View().last), 2995.0, 15.0);
    EXPECT_EQ(View().first, 0u);
    strip->OnMouseUp(TestMouse::Up({300, 10}));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);

    const Range before = View();
    // Pixel 600 is beside the box, where a plain press would move the view.
    strip->OnMouseDown(TestMouse::Down({600, 10}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt));
    EXPECT_EQ(frame.GetCaptureWindow(), strip.get()) << "Alt takes the capture and nothing else";
    strip->OnMouseMove(TestMouse::Move({700, 10}, UI::MouseFlag::kLeft));
    strip->OnMouseUp(TestMouse::Up({700, 10}));
    EXPECT_EQ(View(), before);
    EXPECT_EQ(ended, 1);
}

TEST_F(OverviewTest, PressingBesideTheBoxJumpsThereAndFollows)
{
    Make(10000);
    // The box now lies around pixels 501 to 600, so the press at 100 misses it.
    main.SetVisibleRange({5000, 5999});
    strip->OnMouseDown(TestMouse::Down({100, 10}, UI::MouseFlag::kLeft));
    EXPECT_NEAR(double(View().first), 1000.0, 20.0) << "the view's left end at the pointer";
    EXPECT_EQ(View().Size(), 1000u);
    strip->OnMouseMove(TestMouse::Move({200, 10}, UI::MouseFlag::kLeft));
    EXPECT_NEAR(double(View().first), 2000.0, 20.0);
    strip->OnMouseUp(TestMouse::Up({200, 10}));
}

TEST_F(OverviewTest, AnEdgeFarIntoALongSampleKeepsItsFrame)
{
    const uint64_t length = uint64_t(1) << 26;
    Make(length);
    // One column covers about 67109 frames, so an end worked out again from its pixel would be far
    // off. A float would turn this value, 33555433, into 33555432.
    const uint64_t last = (uint64_t(1) << 25) + 1001; // odd past 2^24: no float holds it
    main.SetVisibleRange({uint64_t(1) << 24, last});
    // Read from the strip so that the press lands exactly on the left edge, and the drag moves
    // only the start.
    const int left = strip->GetBox().first;
    strip->OnMouseDown(TestMouse::Down({left, 10}, UI::MouseFlag::kLeft));
    strip->OnMouseMove(TestMouse::Move({left - 50, 10}, UI::MouseFlag::kLeft));
    EXPECT_EQ(View().last, last);
    strip->OnMouseUp(TestMouse::Up({left - 50, 10}));
}

TEST_F(OverviewTest, SpansMergeAndTheWheelZoomsTheAmplitudeWithinItsRange)
{
    Make(10000);
    // The two rectangles overlap in time, 1500 to 2000, but not in frequency, so the union keeps
    // them as separate polygons. Only their spans along the strip merge.
    Math::PolygonBag bag;
    DSP::Region(1000, 2000, 100, 500, 1.0f)
        .GetPolygonBag()
        .SimplifyAndApplyOperation({{{1500, 1000}, {1500, 3000}, {2500, 3000}, {2500, 1000}, {1500, 1000}}},
                                   Math::PolygonBag::SetOp::Union, bag);
    selection.SetRegion(std::make_shared<DSP::Region>(bag, 1.0f), 0);
    ASSERT_EQ(strip->GetSpans().size(), 1u) << "overlapping polygons: one span";
    // Frames 1000 and 2500 fall in columns 100 and 250, drawn one pixel further right.
    EXPECT_NEAR(strip->GetSpans()[0].first, 101, 1);
    EXPECT_NEAR(strip->GetSpans()[0].second, 251, 1);

    EXPECT_TRUE(strip->OnMouseWheel(TestMouse::Wheel({10, 10}, 120))) << "consumed without limits";
    EXPECT_TRUE(amp.GetRange().IsEmpty());
    amp.SetLimits({-1.0f, 1.0f});
    amp.SetRange({-1.0f, 1.0f});
    EXPECT_TRUE(strip->OnMouseWheel(TestMouse::Wheel({10, 10}, 120)));
    // One notch of 120 divides the range by 1.1.
    EXPECT_NEAR(amp.GetRange().last, 1.0 / 1.1, 1e-5);
    // Sixty more notches would shrink the range to about 0.003, so it stops at the floor of about
    // 0.0316.
    for (int i = 0; i < 60; ++i)
        strip->OnMouseWheel(TestMouse::Wheel({10, 10}, 120));
    EXPECT_NEAR(amp.GetRange().last, std::pow(10.0, -1.5), 1e-5);
    for (int i = 0; i < 60; ++i)
        strip->OnMouseWheel(TestMouse::Wheel({10, 10}, -120));
    // Sixty notches back would overshoot 1, so the result is the limit itself and can be compared
    // exactly.
    EXPECT_EQ(amp.GetRange().last, 1.0f);
}

// The pointer moved over the strip without a button: the frame hands the move on and the cursor
// tells what a press would do there.
TEST_F(OverviewTest, ThePointerShowsTheGestureUnderItWithoutAButtonHeld)
{
    Make(10000);
    UI::MemoryDrawContext surface {"Hosted"};
    UI::Frame hosted {&canvas, 7, &surface, {}, {0, 1099, 0, 99}};
    // Shares the fixture's scales, so its box matches the one set up by Make.
    UI::OverviewAudioDisplayFrame shown(&hosted, &audioCanvas, nullptr, "Shown", &selection, &main, &overview, &amp, 0);
    shown.SetBounds(0, 0, 1002, UI::OverviewAudioDisplayFrame::kHeight);
    // The three positions are inside the box, on its right edge and beside it; each must show a
    // different cursor.
    struct Case {
        int x;
        unsigned kind;
    };
    // The box runs from column 1 to 100.
    for (const Case c : {Case {50, 2u}, Case {100, 7u}, Case {500, 0u}}) {
        hosted.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Move, {c.x, 10}));
        EXPECT_EQ(shown.GetCursor().GetKind(), c.kind) << c.x;
    }
}

} // namespace
