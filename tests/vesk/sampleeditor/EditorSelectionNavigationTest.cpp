/*
 * Checks how the zoom and hand tools, the wheel and scrolling during a drag change the visible
 * range of time and frequency. The tests set a known view on the pool's time axis, send a gesture
 * or call the handler directly, and compare the view that results. The view lives in the pool's
 * axes and outlasts a gesture, so a test sets it again wherever the next step needs a fixed start.
 * Ranges include both ends, so 0..999 holds 1000 samples and 500..500 holds one.
 */
#include "HandlerFixture.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/PaintAlone.h"

#include <vector>

namespace {

using Tool = UI::EditorSelectionMouseHandlerDelegate::Tool;
using Range = value_range<unsigned long long>;

struct SelectionNavigationTest : HandlerFixture {
    Range View() const { return pool.time.GetVisibleRange(); }
    unsigned long long Size() const { return View().Size(); }
};

TEST_F(SelectionNavigationTest, AZoomClickHalvesTheViewAboutThePointerAndStopsAtOneSample)
{
    pool.tool = Tool::Zoom;
    Keys(false, false, false);
    Gesture({{300, 50}});
    EXPECT_EQ(Size(), 500u);
    EXPECT_LE(View().first, 301u);
    EXPECT_GE(View().last, 301u);
    const auto column = pool.time.PositionToPixelF(301, false).value;
    EXPECT_NEAR(column, 300.5, 1.0) << "the clicked sample keeps its place";

    Keys(false, false, true);
    Gesture({{300, 50}});
    EXPECT_EQ(View(), (Range {0, 999})) << "Alt zooms out at once";

    Keys(false, false, false);
    // Half of one sample would round down to nothing, and an empty view lets no press begin a
    // drag. The checks below cover both: the size stays 1 and the next press gets the capture.
    pool.time.SetVisibleRange({500, 500});
    Gesture({{500, 50}});
    EXPECT_EQ(Size(), 1u) << "a one-sample view stays one sample, not empty";
    pool.tool = Tool::TimeSelect;
    handler->HandleMouseDown({200, 50}, UI::MouseFlag::kLeft | held);
    EXPECT_EQ(frame.GetCaptureWindow(), handler.get()) << "a press still starts a gesture";
    handler->OnMouseUp(TestMouse::Up({200, 50}));
    pool.time.SetVisibleRange({0, 999});
}

TEST_F(SelectionNavigationTest, ARubberBandBecomesTheView)
{
    pool.tool = Tool::Zoom;
    Keys(false, false, false);
    // Both ends of the dragged stretch are left out of the view, so 300 to 500 px becomes
    // 301..499. The band also has a height, so the frequency range is set along with the time.
    Gesture({{300, Row(12000)}, {400, Row(8000)}, {500, Row(4000)}});
    EXPECT_EQ(View(), (Range {301, 499}));
    EXPECT_NEAR(pool.freq.GetRange().first, 4000, 60);
    EXPECT_NEAR(pool.freq.GetRange().last, 12000, 60);
    EXPECT_TRUE(handler->GetZoomBandTime().IsEmpty()) << "the band goes with the release";

    pool.time.SetVisibleRange({0, 999});
    // Two pixels already count as a drag for this tool. A click would have halved the view to 500
    // samples instead.
    Gesture({{300, 50}, {302, 50}});
    EXPECT_EQ(View(), (Range {301, 301})) << "a single column: one sample position";
}

TEST_F(SelectionNavigationTest, DelegatedZoomOnlyAsks)
{
    pool.tool = Tool::Zoom;
    Keys(false, false, false);
    std::vector<Range> asked;
    auto connection = handler->ZoomRequested.connect([&](Range range) { asked.push_back(range); });
    // From here on the handler works out the same range of 500 samples as for a direct zoom but
    // only passes it to the signal, so the view must stay as it was.
    handler->SetDelegatedZoom(true);
    Gesture({{300, 50}});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Size(), 500u);
    EXPECT_EQ(View(), (Range {0, 999}));
}

TEST_F(SelectionNavigationTest, TheHandPansWithinTheSample)
{
    pool.tool = Tool::Hand;
    Keys(false, false, false);
    Gesture({{500, 50}, {100, 50}});
    EXPECT_EQ(View(), (Range {0, 999})) << "the whole sample shown: nothing to pan";

    pool.time.SetVisibleRange({200, 699});
    // The view shows 500 samples over the width that held 1000, so a pixel is half a sample: 100
    // px to the left moves the view by 50.
    Gesture({{500, 50}, {400, 50}});
    EXPECT_EQ(View(), (Range {250, 749})) << "the grabbed sample stays under the pointer";
    // 800 px to the right would be 400 samples and start the view at -150. It stops at 0 and keeps
    // its 500 samples instead of being cut short.
    Gesture({{100, 50}, {900, 50}});
    EXPECT_EQ(View(), (Range {0, 499})) << "limited at the start";
}

TEST_F(SelectionNavigationTest, TheWheelZoomsAboutThePointerOrTheViewsEnds)
{
    Keys(false, false, false);
    pool.tool = Tool::TimeSelect;
    struct Case {
        Range from;
        int x, delta;
        unsigned long long size;
        bool keepsFirst, keepsLast;
    };
    // One notch divides the length by 1.2, so 800 samples become 667. A pointer before the left
    // end holds the first sample in place, one at the right end the last. Zooming out from one
    // sample would give 1.2, which has to grow by at least a whole sample to get anywhere.
    const Case cases[] = {
        {{100, 899}, -5, 120, 667, true, false},
        {{100, 899}, 999, 120, 667, false, true},
        {{500, 500}, 500, -120, 2, false, false}, // a one-sample view grows by the +1 rule
    };
    for (const Case& c : cases) {
        pool.time.SetVisibleRange(c.from);
        EXPECT_TRUE(handler->HandleWheel({c.x, 50}, c.delta, held));
        EXPECT_EQ(Size(), c.size) << c.x;
        if (c.keepsFirst) {
            EXPECT_EQ(View().first, c.from.first);
        }
        if (c.keepsLast) {
            EXPECT_NEAR(double(View().last), double(c.from.last), 1.0);
        }
    }
    // Without a turn the wheel event is not taken.
    EXPECT_FALSE(handler->HandleWheel({10, 50}, 0, held));

    pool.time.SetVisibleRange({0, 999});
    Keys(false, false, true);
    // Taken before the zoom, as the same row must show about 10000 Hz afterwards, when Row() would
    // give a different one.
    const int y = Row(10000);
    EXPECT_TRUE(handler->HandleWheel({500, y}, 120, held));
    EXPECT_EQ(View(), (Range {0, 999})) << "Alt zooms frequency only";
    const auto band = pool.freq.GetRange();
    EXPECT_NEAR(double(band.last - band.first), 22050.0 / 1.2, 200.0);
    EXPECT_NEAR(pool.freq.PixelToValue(0, y, false), 10000.0, 150.0) << "the frequency under the pointer stays";
}

} // namespace

namespace {

TEST_F(SelectionNavigationTest, ADragHeldOutsideScrollsByItsDistance)
{
    // Leaves room on both sides of the view at 50000, so that no scroll is cut off at an end of
    // the sample.
    pool.time.SetLength(100000);
    pool.tool = Tool::TimeSelect;
    Keys(false, false, false);
    struct Case {
        int x;
        double share;
    };
    // The headless screen has no room left of a handler at its left edge: 30 px is full speed.
    for (const Case c : {Case {1400, 0.10}, Case {1100, 0.05}, Case {-30, -0.10}, Case {-15, -0.05}}) {
        pool.time.SetVisibleRange({50000, 50999});
        handler->HandleMouseDown({500, 50}, UI::MouseFlag::kLeft | held);
        handler->AutoScroll({c.x, 50});
        EXPECT_NEAR(double(View().first) - 50000.0, c.share * 1000.0, 1.0) << c.x;
        EXPECT_EQ(Size(), 1000u);
        handler->OnMouseUp(TestMouse::Up({c.x, 50}));
    }
    pool.time.SetVisibleRange({50000, 50999});
    handler->AutoScroll({1400, 50});
    EXPECT_EQ(View().first, 50000u) << "only while a drag holds the capture";
}

// The timer that drives the scroll has no event of its own: the keys are those the frame saw last,
// whatever the platform reports now.
TEST_F(SelectionNavigationTest, AZoomDragScrollsUnlessTheFrameLastSawAlt)
{
    pool.time.SetLength(100000);
    pool.tool = Tool::Zoom;
    struct Case {
        bool frameAlt, platformAlt;
        unsigned long long first;
    };
    // The step far to the right moves the view by 100 samples. Alt known to the frame stops it,
    // while Alt reported by the platform alone does not.
    for (const Case c : {Case {false, false, 50100}, Case {true, false, 50000}, Case {false, true, 50100}}) {
        pool.time.SetVisibleRange({50000, 50999});
        // Alt must be up at the press, since an Alt click with this tool zooms out rather than
        // starting a band.
        Keys(false, false, false);
        handler->HandleMouseDown({500, 50}, UI::MouseFlag::kLeft | held);
        ASSERT_EQ(frame.GetCaptureWindow(), handler.get());
        Keys(false, false, c.frameAlt); // pressed during the drag
        windows->SetKeyState(Platform::Window::VK_MENU, c.platformAlt, false);
        handler->AutoScroll({1400, 50});
        EXPECT_NEAR(double(View().first), double(c.first), 1.0) << c.frameAlt << c.platformAlt;
        // Clears both sources of the key before the release, so that neither carries over into the
        // next case.
        windows->SetKeyState(Platform::Window::VK_MENU, false, false);
        Keys(false, false, false);
        handler->OnMouseUp(TestMouse::Up({1400, 50}));
    }
}

} // namespace

namespace {

TEST_F(SelectionNavigationTest, TheRubberBandIsShownWhileDragged)
{
    pool.tool = Tool::Zoom;
    Keys(false, false, false);
    // A row halfway up the band, clear of its top and bottom edges.
    const int y = (Row(12000) + Row(4000)) / 2;
    handler->HandleMouseDown({300, Row(12000)}, UI::MouseFlag::kLeft | held);
    handler->OnMouseMove(TestMouse::Move({500, Row(4000)}, UI::MouseFlag::kLeft | held));
    ASSERT_EQ(handler->GetDragOutlines().size(), 1u);
    auto pixels = PaintAlone(*handler);
    // Pixels lie row by row, kWidth to a row, with red in bits 16 to 23.
    const auto red = [&](int x, int row) { return int(pixels[size_t(row * kWidth + x)] >> 16 & 0xFF); };
    EXPECT_GT(red(400, y), 0x20) << "the band's fill";
    // 600 px is to the right of the band, which ends at 500, so nothing may be painted there.
    EXPECT_EQ(red(600, y), 0);
    EXPECT_EQ(red(400, Row(16000)), 0) << "a frequency band stays in its rows";
    handler->OnMouseUp(TestMouse::Up({500, Row(4000)}));
    EXPECT_TRUE(handler->GetDragOutlines().empty());
}

} // namespace
