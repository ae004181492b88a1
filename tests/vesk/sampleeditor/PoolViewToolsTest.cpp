// The sample editor's tools in the pool view as the editor builds it: the overlay over the real
// spectrogram and waveforms, real controllers, a tone scene in pool 0 (mono and stereo), and every
// press, move and release going through the frame's routing to whatever lies under the pointer.
#include "vesk/views/PoolView.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/sampleeditor/EditorSelectionBrushCursor.h"
#include "vesk/sampleeditor/EditorSelectionMouseHandler.h"
#include "vesk/sampleeditor/EditorSelectionOverlay.h"

#include "vesk/plugin/views/ViewFixture.h"

#include "ToneScene.h"

#include "Canvas/UI/support/PaintAlone.h"
#include "dsp/selection/Region.h"
#include "platform/window/Messages.h"
#include "ui/core/CommandInvocation.h"
#include "ui/core/CommandManager.h"
#include "ui/core/PlatformSupportFactory.h"

#include <array>
#include <vector>

namespace {

using namespace ToneScene;
using Tool = UI::EditorSelectionMouseHandlerDelegate::Tool;

// Drives the sample editor's selection tools with synthetic mouse events and checks the region
// that ends up in the selection controller, or the pixels painted. SetUp puts a clip into pool 0
// and refreshes the pool's controller, whose time and frequency scales then turn seconds and hertz
// into overlay pixels. A test picks a tool, sets the held keys and then runs a gesture, since the
// tool and the keys have to be in place before the press. The gesture's result is read back
// through the controller, while the undo handler counts the steps it caused.
class PoolViewToolsTest : public ViewTest::Fixture, public testing::WithParamInterface<size_t> {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        UI::PrepareCanvas(canvas);
        // Gestures are dispatched to the frame, so it needs the root view, the parent given to the
        // pool view below.
        frame.SetRootWindow(rootView.get());
        // Stands in as the handler of the undo command: it pushes the state as an undo step and
        // counts it, so that a test can tell how many steps a gesture made.
        undo = canvas.GetCommandManager()
                   .Register("Add to Undo Stack", String(), false)
                   .connect([this](const Command::CommandInvocation&, bool& handled) {
                       Controller().GetUndoRedoController()->PushState(true);
                       ++steps;
                       handled = true;
                   });
        // Built with the root view as its parent; the fixture keeps only a bare pointer and never
        // deletes it.
        view = new UI::PoolView(&audioCanvas, &frame, rootView.get(), String("Pool 0"), &Controller(), &updater, 0);
        view->SetBounds(0, 0, 1000, 300);
        Signal scene = Scene();
        // The scene comes with two channels; a parameter of 1 cuts it to channel 0, a parameter of
        // 2 leaves it whole.
        scene.resize(GetParam());
        const auto clip = SampleTest::MakeClip(folder, scene, kRate, "scene.wav");
        // A fatal failure here leaves SetUp at once, and the test body is then not run.
        ASSERT_NE(clip, nullptr);
        Element().SetPoolClip(0, clip);
        Element().SetPoolSample(0, Element().MakePoolSample(0, clip, nullptr));
        // The element was changed directly, so the controller is told to read it again before the
        // view is asked what it shows.
        Controller().GetPoolController(0)->RefreshFromElement();
        ASSERT_FALSE(view->IsEmptyPoolShown());
    }

    UI::TimeScale& Time() { return Controller().GetPoolController(0)->GetTimeScale(); }
    UI::FreqScale& Freq() { return Controller().GetPoolController(0)->GetFreqScale(); }
    UI::EditorSelectionMouseHandler& Handler() { return view->GetOverlay()->GetMouseHandler(); }
    // Takes seconds and gives a column of the overlay, without the overlay's own offset, which
    // Gesture adds. The fraction of a pixel is dropped.
    int Column(double seconds) { return int(Time().PositionToPixel(seconds * kRate, false).value); }
    int Row(double hz) { return Freq().ValueToPixelRounded(0, hz, true).value; }
    std::shared_ptr<const DSP::Region> Selection() { return Controller().GetSelectionController()->GetRegion(0); }
    // The times are in samples, not in seconds as for Column; callers multiply by kRate
    // themselves.
    void Select(double t0, double t1, double f0, double f1)
    {
        Controller().GetSelectionController()->SetRegion(std::make_shared<DSP::Region>(t0, t1, f0, f1, 20.0f), 0);
    }
    // Held through the next gestures, which carry them.
    void Keys(bool shift, bool ctrl, bool alt)
    {
        // Replaces the whole set of held keys, so a key not named in the call counts as released.
        held = (shift ? UI::MouseFlag::kShift : 0u) | (ctrl ? UI::MouseFlag::kCtrl : 0u) |
               (alt ? UI::MouseFlag::kAlt : 0u);
    }
    // Pressed at the first point of the overlay, moved through the others, released at the
    // last: through the frame, as the host window hands the pointer over.
    void Gesture(const std::vector<UI::Point>& points)
    {
        // The points are relative to the overlay while the frame takes its own coordinates: a
        // point {100, 50} with the overlay at {10, 20} is sent as {110, 70}.
        const UI::Point origin = view->GetOverlay()->GetAbsolutePosition();
        const auto at = [&](const UI::Point& p) { return UI::Point {origin.x + p.x, origin.y + p.y}; };
        // The path must hold at least one point. With exactly one, the press and the release fall
        // on the same spot and no move is sent, which makes a plain click.
        frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftDown, at(points.front()),
                                                UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft | held)));
        for (size_t i = 1; i < points.size(); ++i)
            frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Move, at(points[i]),
                                                    UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft | held)));
        // The left button is no longer among the flags of the release, but the held keys still
        // are.
        frame.DispatchMouseEvent(
            UI::MouseEvent(UI::MouseEventKind::LeftUp, at(points.back()), UI::MouseModifiers::FromBits(held)));
    }

    UI::AudioCanvas audioCanvas {44100.0f};
    UI::AudioUpdater updater;
    UI::PoolView* view = nullptr;
    int steps = 0;
    unsigned held = 0;
    // Declared last and so destroyed first: the handler, which captures this, is disconnected
    // before the other members go.
    boost::signals2::scoped_connection undo;
};

// The parameter is the channel count that SetUp resizes the scene to, so each test runs once in
// mono and once in stereo.
INSTANTIATE_TEST_SUITE_P(Channels, PoolViewToolsTest, testing::Values(size_t(1), size_t(2)),
                         [](const testing::TestParamInfo<size_t>& info) {
                             // These become part of the test names, where googletest accepts only
                             // letters, digits and underscores and wants each name once.
                             return info.param == 1 ? "Mono" : "Stereo";
                         });

// Moving without a button held: the frame hands the move on, and the brush ring follows it.
TEST_P(PoolViewToolsTest, TheBrushRingFollowsAPointerMovedWithoutAButton)
{
    Controller().GetSelectionController()->SetCurrentTool(int32_t(Tool::Brush));
    // Makes the support platform report the frame's window as the one under every point, so the
    // result does not depend on a real pointer or desktop.
    UI::Native::PlatformSupportFactory::Instance().SetWindowUnderAllPoints(frame.GetNativeWindow());
    UI::EditorSelectionBrushCursor& cursor = *Handler().GetBrushCursor();
    ASSERT_FALSE(cursor.IsVisible());
    const UI::Point origin = view->GetOverlay()->GetAbsolutePosition();
    // Two positions, because a ring that appeared at the first one and then stayed there would
    // pass a single check.
    for (const int x : {300, 340}) {
        frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Move, {origin.x + x, origin.y + 60}));
        ASSERT_TRUE(cursor.IsVisible()) << x;
        // The added 1 makes up for an even width: bounds from 288 to 311 add up to 599, and (599 +
        // 1) / 2 gives 300. Bounds from 288 to 312 give 300 as well.
        EXPECT_EQ((cursor.GetBounds().left + cursor.GetBounds().right + 1) / 2, x) << "centred on the pointer";
    }
}

// Column x shows sample x here. Each gesture is one undo step and leaves the selection's time
// bounds (and holes) given.
TEST_P(PoolViewToolsTest, ScriptedGesturesLeaveTheseRegions)
{
    // As many samples as there are pixels, 0 to width - 1, which is what puts sample x in column
    // x. The numbers in the cases below rest on this, hence the check that follows.
    Time().SetVisibleRange({0, (unsigned long long)(Time().GetPixelWidth() - 1)});
    ASSERT_EQ(Column(100.0 / kRate), 100);
    const int middle = (Row(4000) + Row(12000)) / 2, low = Row(4000);
    struct Case {
        const char* name;
        Tool tool;
        bool shift, ctrl, alt;
        std::vector<std::array<double, 4>> preset; // time and frequency ranges, united
        std::vector<UI::Point> path;
        // 0 stands for an empty selection; the remaining fields are then not looked at.
        size_t polygons;
        // The expected time bounds in samples, and how far each may be off.
        double first, last, slack;
        // Summed over all polygons of the region.
        size_t holes;
    };
    const double length = double(kLength);
    // Two rectangles apart in time, so the bounds tell whether a gesture touched one or both.
    const std::vector<std::array<double, 4>> two {{100, 199, 2000, 6000}, {500, 599, 2000, 6000}};
    // The expected bounds follow from the paths. In "move one" the pointer goes from 520 to 570,
    // so the rectangle at 500 to 599 shifts by 50 to 550 to 649, while the other still begins at
    // 100. With Ctrl both shift, and the first bound becomes 150. "Alt wand" clicks at 550 and
    // takes away the second rectangle, leaving 100 to 199. The small drag in Add leaves its preset
    // as it was, and the two-point lasso yields no polygon.
    const Case cases[] = {
        {"time drag right",
         Tool::TimeSelect,
         true,
         true,
         false,
         {},
         {{100, 50}, {150, 50}, {200, 50}},
         1,
         100,
         199,
         0,
         0},
        {"time drag back",
         Tool::TimeSelect,
         true,
         true,
         false,
         {},
         {{200, 50}, {150, 50}, {100, 50}},
         1,
         100,
         199,
         0,
         0},
        {"10 x 2 px in Add",
         Tool::TimeFreqSelect,
         false,
         false,
         false,
         {{600, 700, 1000, 5000}},
         {{100, 100}, {105, 101}, {110, 102}},
         1,
         600,
         700,
         0,
         0},
        // The band spans past both ends of the sample; the pool keeps what lies in it.
        {"frequency band in Add",
         Tool::FreqSelect,
         false,
         false,
         false,
         {{100, 199, 2000, 6000}},
         {{400, Row(12000)}, {400, Row(11000)}, {400, Row(10000)}},
         2,
         0,
         length,
         0,
         0},
        {"Alt hole",
         Tool::TimeFreqSelect,
         false,
         false,
         true,
         {{100, 599, 2000, 12000}},
         {{200, Row(8000)}, {450, Row(3000)}, {300, Row(4000)}},
         1,
         100,
         599,
         0,
         1},
        {"edge click",
         Tool::TimeSelect,
         false,
         false,
         false,
         {{100, 199, 0, 22050}},
         {{300, 50}, {301, 51}},
         1,
         100,
         301,
         0,
         0},
        {"reshape past the far edge",
         Tool::TimeFreqSelect,
         false,
         false,
         false,
         {{100, 199, 4000, 12000}},
         {{98, middle}, {150, middle}, {300, middle + 30}},
         1,
         199,
         301,
         0,
         0},
        {"move one",
         Tool::TimeFreqSelect,
         false,
         false,
         false,
         two,
         {{520, low}, {545, low}, {570, low}},
         2,
         100,
         649,
         1e-6,
         0},
        {"Ctrl move",
         Tool::TimeFreqSelect,
         false,
         true,
         false,
         two,
         {{520, low}, {545, low}, {570, low}},
         2,
         150,
         649,
         1e-6,
         0},
        {"Alt wand", Tool::Wand, false, false, true, two, {{550, low}}, 1, 100, 199, 0, 0},
        {"two-point lasso", Tool::Lasso, false, false, false, {}, {{100, 40}, {300, 180}}, 0, 0, 0, 0, 0},
        {"unmoved stamp",
         Tool::Brush,
         false,
         false,
         false,
         {},
         {{300, Row(5000)}},
         1,
         300 - 12.12,
         300 + 12.12,
         1.5,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from nothing, whatever the previous one left behind.
        Controller().GetSelectionController()->ClearSelection(0);
        if (!c.preset.empty()) {
            Math::PolygonBag bag;
            for (const auto& [t0, t1, f0, f1] : c.preset) {
                Math::PolygonBag united;
                // The outline is closed by repeating its first corner. The union goes into a
                // separate bag and is copied back, so input and output are never the same object.
                bag.SimplifyAndApplyOperation({{{t0, f0}, {t0, f1}, {t1, f1}, {t1, f0}, {t0, f0}}},
                                              Math::PolygonBag::SetOp::Union, united);
                bag = united;
            }
            Controller().GetSelectionController()->SetRegion(std::make_shared<DSP::Region>(bag, 20.0f), 0);
        }
        Controller().GetSelectionController()->SetCurrentTool(int32_t(c.tool));
        Keys(c.shift, c.ctrl, c.alt);
        // Reset after the preset is in place, so that only what the gesture does is counted.
        steps = 0;
        Gesture(c.path);
        // Holds also for gestures that change nothing, such as the tiny drag in Add.
        EXPECT_EQ(steps, 1);
        const auto region = Selection(); // an empty selection is kept as none
        // A missing region counts as 0 polygons. Being fatal, the check also ensures that the
        // region exists wherever polygons are expected, and a failure ends the test without
        // running the later cases.
        ASSERT_EQ(region ? region->GetPolygonBag().GetPolygonCount() : 0u, c.polygons);
        // The region may be null here, so nothing below may touch it.
        if (c.polygons == 0)
            continue;
        const auto& bag = region->GetPolygonBag();
        EXPECT_NEAR(bag.GetBoundsX().first, c.first, c.slack);
        EXPECT_NEAR(bag.GetBoundsX().last, c.last, c.slack);
        size_t holes = 0;
        for (const auto& polygon : bag.GetPolygons())
            holes += polygon.inner.size();
        EXPECT_EQ(holes, c.holes);
    }
    Keys(false, false, false);
}

// Drawn over the whole scene: what the box, the brush stroke or the wand click covers keeps the
// low tone and drops the high one once rendered.
TEST_P(PoolViewToolsTest, ABoxABrushStrokeAndAWandClickOnTheLowToneKeepIt)
{
    // The paths below reach up to 1.45 s, so the view has to show the whole sample, not the
    // one-sample-per-pixel range of the test above.
    ASSERT_EQ(Time().GetVisibleRange(), (value_range<unsigned long long> {0, kLength - 1}));
    Keys(false, false, false);
    struct Case {
        const char* name;
        Tool tool;
        // Holds Shift and Ctrl together during the gesture.
        bool replace;
        std::vector<UI::Point> path;
    };
    // All three aim at the stretch from 1.1 s to 1.3 s, where the check measures both tones. The
    // box runs from 0.6 s to 1.45 s and from 500 Hz to 1600 Hz, which takes in 1000 Hz and leaves
    // 3000 Hz out.
    const Case cases[] = {
        {"box",
         Tool::TimeFreqSelect,
         true,
         {{Column(0.6), Row(1600)}, {Column(1.0), Row(1000)}, {Column(1.45), Row(500)}}},
        {"brush",
         Tool::Brush,
         false,
         {{Column(0.9), Row(1000)}, {Column(1.1), Row(1000)}, {Column(1.3), Row(1000)}, {Column(1.45), Row(1000)}}},
        {"wand", Tool::Wand, false, {{Column(1.2), Row(1000)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controller().GetSelectionController()->ClearSelection(0);
        Controller().GetSelectionController()->SetCurrentTool(int32_t(c.tool));
        Keys(c.replace, c.replace, false);
        Gesture(c.path);
        // A fatal failure inside the helper returns only from the helper, so the remaining tools
        // are still tried.
        ExpectThe1000HzKept(Selection());
    }
    Keys(false, false, false);
    // The picture shows the wand's selection, the last one made. The name depends on the channel
    // count so that the two runs don't overwrite each other's file.
    Painted(*view).Save(GetParam() == 1 ? "pool-view-tools-mono.png" : "pool-view-tools-stereo.png");
}

// The pool's one lane is the whole display: the brush ring stops at its bottom row, and the
// ants run only along the edges that are in view.
TEST_P(PoolViewToolsTest, TheRingIsCutAtTheLaneEdgeAndAntsRunOnVisibleEdgesOnly)
{
    Controller().GetSelectionController()->SetCurrentTool(int32_t(Tool::Brush));
    UI::EditorSelectionMouseHandler& handler = Handler();
    const int bottom = handler.Height() - 1;
    UI::Native::PlatformSupportFactory::Instance().SetWindowUnderAllPoints(frame.GetNativeWindow());
    // Given in the handler's own coordinates, without going through the frame. Five rows above the
    // bottom, the lower part of the ring would reach past the lane.
    handler.UpdateHover({300, bottom - 5});
    UI::EditorSelectionBrushCursor& cursor = *handler.GetBrushCursor();
    ASSERT_TRUE(cursor.IsVisible());
    const std::vector<uint32_t> ring = PaintAlone(cursor);
    // Serves as the length of a row and as the number of rows, so the cursor is taken to be
    // square.
    const int side = cursor.Width();
    // Counts the pixels with any colour in these rows, both ends included; the mask leaves out the
    // top byte.
    const auto lit = [&](int fromRow, int toRow) {
        int n = 0;
        for (int y = fromRow; y <= toRow; ++y)
            for (int x = 0; x < side; ++x)
                n += (ring[size_t(y * side + x)] & 0xFFFFFFu) != 0;
        return n;
    };
    // With a handler 200 rows high, bottom is 199; a cursor whose top is at 182 then has the
    // lane's last row at its own row 17.
    const int laneEnd = bottom - cursor.GetBounds().top; // the lane's last row in cursor rows
    // At least one cursor row must lie below the lane, or the check for nothing lit there would
    // count no rows and pass without testing anything.
    ASSERT_LT(laneEnd, side - 1);
    // Shows that the ring was painted at all, without which the next check would prove nothing.
    EXPECT_GT(lit(0, 3), 0) << "the top of the ring";
    EXPECT_EQ(lit(laneEnd + 1, side - 1), 0) << "nothing below the lane";

    // The view from 1 s on: the selection's left edge lies off view, its right edge in it.
    const auto& range = Time().GetVisibleRange();
    // Moves the start to 1 s and keeps the length of the view. The range is a reference into the
    // scale, but both ends are worked out before the call changes it.
    Time().SetVisibleRange({kRate, kRate + (range.last - range.first)});
    Select(0.5 * kRate, 1.5 * kRate, 2000, 6000);
    const std::vector<uint32_t> ants = PaintAlone(handler);
    const int width = handler.Width();
    // Both corners of the rectangle are included, and the handler's width is the row length of the
    // painted pixels.
    const auto litIn = [&](const UI::Rect& r) {
        int n = 0;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                n += (ants[size_t(y * width + x)] & 0xFFFFFFu) != 0;
        return n;
    };
    // Worked out only after the view has moved, since the column of 1.5 s depends on it. Rows
    // count downwards, so 6000 Hz lies above 2000 Hz.
    const int top = Row(6000), low = Row(2000), right = Column(1.5);
    // Staying three rows away from the top and bottom edges keeps their ants out of the count.
    EXPECT_GT(litIn({right - 1, right + 1, top + 3, low - 3}), 5) << "the right edge";
    // An edge drawn where the view cuts the selection, rather than where the selection ends, would
    // light up these first columns.
    EXPECT_EQ(litIn({0, 2, top + 3, low - 3}), 0) << "no left edge at the view's start";
    // The columns stop 10 short of the right edge, so that its ants are not taken for those of the
    // top one.
    EXPECT_GT(litIn({10, right - 10, top - 1, top + 1}), 20) << "the top edge";
}

} // namespace
