/*
 * Checks how presses, drags, clicks and hovers over the sample editor turn into changes of the
 * selection, and which handle or cursor the handler offers at a point. A test picks a tool in the
 * pool, sets the modifier keys with Keys(), sends a path of points to the handler and then reads
 * the outcome back from the pool. The pool is the state shared by both sides: it supplies the tool
 * and the time and frequency axes, and it receives the selection and the requested rectangles.
 * Keys and tool have to be set before the press, since they decide what the gesture means.
 */
#include "HandlerFixture.h"

#include "ui/core/PlatformSupportFactory.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "vesk/sampleeditor/EditorSelectionBrushCursor.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Tool = UI::EditorSelectionMouseHandlerDelegate::Tool;
using Handle = UI::SelectionHandle;
using Mode = UI::SelectionCombineMode;

struct SelectionMouseHandlerTest : HandlerFixture {};

TEST_F(SelectionMouseHandlerTest, CombineModeComesFromTheKeysHeldNow)
{
    struct Case {
        bool shift, ctrl, alt;
        Tool tool;
        Mode mode;
    };
    // Only Shift and Ctrl together give Replace; either one alone stays at Add. Alt gives
    // Subtract, but Shift with Alt goes back to Add. The Eraser overrides the keys, so even Shift
    // with Ctrl, which replaces with the Lasso, subtracts.
    const Case cases[] = {
        {false, false, false, Tool::Lasso, Mode::Add},     {true, true, false, Tool::Lasso, Mode::Replace},
        {true, false, false, Tool::Lasso, Mode::Add},      {false, true, false, Tool::Lasso, Mode::Add},
        {false, false, true, Tool::Lasso, Mode::Subtract}, {true, false, true, Tool::Lasso, Mode::Add},
        {true, true, false, Tool::Eraser, Mode::Subtract}, {false, false, false, Tool::Eraser, Mode::Subtract},
    };
    for (const Case& c : cases) {
        Keys(c.shift, c.ctrl, c.alt);
        pool.tool = c.tool;
        EXPECT_EQ(handler->ChooseCombineMode(), c.mode) << c.shift << c.ctrl << c.alt << int(c.tool);
    }
    // Replace has no set operation of its own and is carried out as a union.
    EXPECT_EQ(UI::EditorSelectionMouseHandler::ModeToOperation(Mode::Replace), Math::PolygonBag::SetOp::Union);
    EXPECT_EQ(UI::EditorSelectionMouseHandler::ModeToOperation(Mode::Intersect), Math::PolygonBag::SetOp::Intersection);
    EXPECT_EQ(UI::EditorSelectionMouseHandler::ModeToOperation(Mode::Subtract), Math::PolygonBag::SetOp::Subtraction);
}

TEST_F(SelectionMouseHandlerTest, TimeSelectExcludesTheFarEndWhicheverWayItIsDragged)
{
    pool.tool = Tool::TimeSelect;
    Keys(true, true, false); // Replace: every step asks for the rectangle
    struct Case {
        std::vector<UI::Point> path;
        uint64_t first, last;
    };
    // The far end is exclusive, so 100 to 200 px selects 100..199, and dragging from 200 back to
    // 100 must give the same range. A first above last, as in 1..0, stands for an empty range.
    const Case cases[] = {
        {{{100, 50}, {150, 50}, {200, 50}}, 100, 199},
        {{{200, 50}, {150, 50}, {100, 50}}, 100, 199},
        // Back to within 2 px of the anchor the drag is no longer significant: Replace clears.
        {{{100, 50}, {150, 50}, {102, 50}}, 1, 0},
        // Past the sample's start the range stops at 0 instead of wrapping.
        {{{100, 50}, {30, 50}, {-50, 50}}, 0, 99},
    };
    for (const Case& c : cases) {
        // The recorded rectangles and the gesture count build up over events, so both start afresh
        // here; otherwise the checks on the last rectangle and on a single gesture would mix in
        // the previous case.
        pool.rectangles.clear();
        gestures = 0;
        // The events are sent one by one with the button flag and the held keys. The release
        // carries no flags, so the result has to come from what the drag already established.
        handler->HandleMouseDown(c.path.front(), UI::MouseFlag::kLeft | held);
        for (size_t i = 1; i < c.path.size(); ++i)
            handler->OnMouseMove(TestMouse::Move(c.path[i], UI::MouseFlag::kLeft | held));
        handler->OnMouseUp(TestMouse::Up(c.path.back()));
        // A failed ASSERT leaves the whole test, which keeps back() from being called on an empty
        // list.
        ASSERT_FALSE(pool.rectangles.empty());
        const auto& last = pool.rectangles.back();
        EXPECT_EQ(last.first, c.first) << c.path.back().x;
        EXPECT_EQ(last.last, c.last) << c.path.back().x;
        // Written as a negated comparison, so that NaN limits would count as empty as well as
        // reversed ones.
        EXPECT_FALSE(last.low <= last.high) << "the time tool leaves the frequencies empty";
        // An empty expected range means that Replace has left no selection at all, so there is no
        // time range to compare.
        if (c.first <= c.last)
            EXPECT_EQ(SelectedTime(), (value_range<double> {double(c.first), double(c.last)}));
        else
            EXPECT_FALSE(pool.selection);
        EXPECT_EQ(gestures, 1) << "one undo step a gesture";
    }
}

TEST_F(SelectionMouseHandlerTest, ASmallTwoAxisDragIsNotSignificant)
{
    pool.tool = Tool::TimeFreqSelect;
    Select(600, 700, 1000, 5000);
    // Kept for comparison, because Add with a drag that is too small must give back exactly this
    // selection and not a rebuilt one that is merely similar.
    const auto before = pool.selection;
    Keys(false, false, false);
    Gesture({{100, 100}, {105, 101}, {110, 102}}); // 10 px across, 2 px down
    EXPECT_EQ(pool.selection, before) << "Add leaves the selection";
    // The gesture is still applied once, although it changes nothing.
    EXPECT_EQ(pool.applied, 1);

    Keys(true, true, false);
    Gesture({{100, 100}, {110, 102}});
    EXPECT_FALSE(pool.selection) << "Replace clears it";

    // Shift and Ctrl are still held and the selection is empty by now, so the bounds below belong
    // to this rectangle alone. Row() yields whole pixel rows, which is why the frequencies are
    // compared with a tolerance of 60 Hz while the times are exact.
    Gesture({{100, Row(8000)}, {200, Row(4000)}});
    ASSERT_TRUE(pool.selection);
    const auto& bag = pool.selection->GetPolygonBag();
    EXPECT_EQ(bag.GetBoundsX(), (value_range<double> {100, 199}));
    EXPECT_NEAR(bag.GetBoundsY().first, 4000, 60);
    EXPECT_NEAR(bag.GetBoundsY().last, 8000, 60);
}

TEST_F(SelectionMouseHandlerTest, AddAndSubtractRebuildFromOneBase)
{
    Select(100, 199, 2000, 6000);
    Keys(false, false, false);
    pool.tool = Tool::FreqSelect;
    // The dragged band lies above the 2000..6000 Hz rectangle and does not touch it, so the union
    // keeps two separate polygons. The frequency tool gives no time range, and the band is then
    // made wider than the sample: -1000..2000 for samples 0..999.
    Gesture({{400, Row(12000)}, {400, Row(11000)}, {400, Row(10000)}});
    ASSERT_TRUE(pool.selection);
    ASSERT_EQ(pool.selection->GetPolygonBag().GetPolygonCount(), 2u);
    EXPECT_EQ(pool.selection->GetPolygonBag().GetBoundsX(), (value_range<double> {-1000, 2000}))
        << "an empty time axis spans past both ends";

    // Large enough to surround the final rectangle on all four sides, so that subtracting it
    // leaves an inner loop instead of cutting into the outline.
    Select(100, 599, 2000, 12000);
    pool.tool = Tool::TimeFreqSelect;
    Keys(false, false, true);
    // Each step starts from the same base: the hole follows the last rectangle only.
    Gesture({{200, Row(8000)}, {450, Row(3000)}, {300, Row(4000)}});
    ASSERT_TRUE(pool.selection);
    const auto& bag = pool.selection->GetPolygonBag();
    ASSERT_EQ(bag.GetPolygonCount(), 1u);
    ASSERT_EQ(bag.GetPolygons()[0].inner.size(), 1u);
    const auto hole = bag.GetLoopBoundsX(bag.GetPolygons()[0].inner[0]);
    // The middle step reached 450 px. Had the steps been subtracted one after another, the hole
    // would run to 449 instead of 299.
    EXPECT_EQ(hole, (value_range<double> {200, 299}));
    EXPECT_EQ(gestures, 2);
}

TEST_F(SelectionMouseHandlerTest, AClickMovesTheNearerEdgeOfASingleRectangle)
{
    pool.tool = Tool::TimeSelect;
    Keys(false, false, false);
    Select(100, 199, 0, 22050);
    Gesture({{300, 50}, {301, 51}}); // a move of one pixel is still a click
    // The release at 301 is nearer to the right edge at 199 than to the left one at 100, so the
    // right edge moves. The next click at 50 is 50 from the left edge and 251 from the right, so
    // the left one moves.
    EXPECT_EQ(SelectedTime(), (value_range<double> {100, 301}));
    Gesture({{50, 50}});
    EXPECT_EQ(SelectedTime(), (value_range<double> {50, 301}));
    EXPECT_EQ(gestures, 2);

    pool.tool = Tool::FreqSelect;
    Select(0, 999, 4000, 8000);
    // The middle of 4000..8000 is 6000 Hz, so 2000 is nearer to the low edge. The high edge is not
    // touched and must keep its value to within 1e-3, without being rounded to a pixel row.
    Gesture({{500, Row(2000)}});
    EXPECT_NEAR(pool.selection->GetPolygonBag().GetBoundsY().first, 2000, 60) << "below the middle: the low edge";
    EXPECT_NEAR(pool.selection->GetPolygonBag().GetBoundsY().last, 8000, 1e-3);

    pool.tool = Tool::TimeSelect;
    SelectTwo();
    // With more than one rectangle there is no single edge to choose, so the click must leave this
    // selection as it is.
    const auto two = pool.selection;
    Gesture({{300, 50}});
    EXPECT_EQ(pool.selection, two) << "two rectangles: nothing moves";
}

TEST_F(SelectionMouseHandlerTest, HandlesExistOnlyOnTheAxesTheToolChanges)
{
    Select(100, 299, 4000, 12000);
    const int top = Row(12000), bottom = Row(4000), middle = (top + bottom) / 2;
    ASSERT_EQ(handler->GetOutlines().size(), 1u);
    struct Case {
        Tool tool;
        UI::Point point;
        std::optional<Handle> handle;
    };
    // A handle reaches 5 px out from its edge: with the left edge at 100, a point at 95 hits it
    // and one at 94 misses. Where a tool changes only one axis the corners fall back to that axis,
    // so the top-left point gives Left for the time tool and Top for the frequency tool. The edges
    // of the other axis offer no handle, and the Wand has none at all.
    const Case cases[] = {
        {Tool::TimeFreqSelect, {100, top}, Handle::TopLeft},
        {Tool::TimeFreqSelect, {304, bottom + 4}, Handle::BottomRight},
        {Tool::TimeFreqSelect, {299, top}, Handle::TopRight},
        {Tool::TimeFreqSelect, {96, bottom}, Handle::BottomLeft},
        {Tool::TimeFreqSelect, {95, middle}, Handle::Left},
        {Tool::TimeFreqSelect, {200, top - 5}, Handle::Top},
        {Tool::TimeFreqSelect, {200, middle}, Handle::Inside},
        {Tool::TimeFreqSelect, {94, middle}, std::nullopt},
        {Tool::TimeSelect, {100, top}, Handle::Left},
        {Tool::TimeSelect, {200, middle}, Handle::Inside},
        {Tool::TimeSelect, {200, top}, std::nullopt},
        {Tool::FreqSelect, {100, top}, Handle::Top},
        {Tool::FreqSelect, {298, middle}, Handle::Inside},
        {Tool::FreqSelect, {299, middle}, Handle::Inside},
        {Tool::Wand, {100, middle}, std::nullopt},
    };
    Keys(false, false, false);
    for (const Case& c : cases) {
        pool.tool = c.tool;
        const auto hit = handler->HitTestHandle(c.point, 0);
        EXPECT_EQ(hit.has_value(), c.handle.has_value()) << int(c.tool) << " " << c.point.x << "," << c.point.y;
        // A mismatch has been reported above already; this guard only avoids reading an empty
        // optional.
        if (hit && c.handle) {
            EXPECT_EQ(hit->handle, *c.handle) << int(c.tool) << " " << c.point.x << "," << c.point.y;
            EXPECT_EQ(hit->polygon, 0u);
        }
    }
    pool.tool = Tool::TimeFreqSelect;
    for (const auto& keys : {std::array {true, false, false}, std::array {false, false, true}}) {
        Keys(keys[0], keys[1], keys[2]);
        EXPECT_FALSE(handler->HitTestHandle({200, middle}, 0)) << "Shift or Alt alone starts a new shape";
    }
}

TEST_F(SelectionMouseHandlerTest, HiddenEdgesHaveNoHandles)
{
    // The whole sample in time: no side handles; from 0 Hz to the limit: no top or bottom.
    Select(0, 1000, 4000, 12000);
    // At 2 px the left edge at 0 would be within reach, so getting Inside shows that the edge is
    // left out of the test altogether. The top edge at 12000 Hz is still in view and keeps its
    // handle.
    pool.tool = Tool::TimeFreqSelect;
    Keys(false, false, false);
    EXPECT_EQ(handler->HitTestHandle({2, (Row(4000) + Row(12000)) / 2}, 0)->handle, Handle::Inside);
    EXPECT_EQ(handler->HitTestHandle({500, Row(12000)}, 0)->handle, Handle::Top);
    Select(100, 299, 0, 22050);
    EXPECT_EQ(handler->HitTestHandle({200, 0}, 0)->handle, Handle::Inside);
    // With the top edge gone the corner has only its side left, so it acts as a plain left handle.
    EXPECT_EQ(handler->HitTestHandle({100, 0}, 0)->handle, Handle::Left);
}

TEST_F(SelectionMouseHandlerTest, ReshapingPastTheFixedEdgeTurnsTheRectangleOver)
{
    Select(100, 199, 4000, 12000);
    pool.tool = Tool::TimeFreqSelect;
    Keys(false, false, false);
    const int middle = (Row(4000) + Row(12000)) / 2;
    // The grab is 2 px left of the edge at 100 and that offset is kept through the drag: 300 px
    // puts the edge at 302, whose exclusive end is 301. The old right edge at 199 stays fixed and
    // becomes the left one. The 30 px downwards must have no effect.
    Gesture({{98, middle}, {150, middle}, {300, middle + 30}});
    ASSERT_TRUE(pool.selection);
    const auto& bag = pool.selection->GetPolygonBag();
    EXPECT_EQ(bag.GetBoundsX(), (value_range<double> {199, 301})) << "grabbed 2 px left of the edge";
    EXPECT_NEAR(bag.GetBoundsY().first, 4000, 1e-3) << "a side handle keeps the frequencies";
    EXPECT_NEAR(bag.GetBoundsY().last, 12000, 1e-3);
    EXPECT_EQ(gestures, 1);

    // Starts from the turned-over rectangle, whose right edge is now 301. A corner moves both
    // axes, while the left edge at 199 stays fixed.
    Gesture({{301, Row(12000)}, {250, Row(16000)}}); // the top-right corner
    EXPECT_EQ(pool.selection->GetPolygonBag().GetBoundsX(), (value_range<double> {199, 249}));
    EXPECT_NEAR(pool.selection->GetPolygonBag().GetBoundsY().last, 16000, 60);
}

TEST_F(SelectionMouseHandlerTest, ADragInsideMovesThePolygonAndCtrlMovesAll)
{
    pool.tool = Tool::TimeFreqSelect;
    const int y = Row(4000);
    struct Case {
        bool ctrl;
        value_range<double> bounds;
    };
    // The drag covers 50 px and starts inside the second polygon, which ends at 599. Without Ctrl
    // only that one moves, so the joint bounds go from 100 to 649; with Ctrl the first moves too
    // and they begin at 150. The stop at 545 must not add up with the last step, or the end would
    // lie at 674.
    for (const Case c : {Case {false, {100, 649}}, Case {true, {150, 649}}}) {
        SelectTwo();
        Keys(false, c.ctrl, false);
        Gesture({{520, y}, {545, y}, {570, y}});
        ASSERT_TRUE(pool.selection);
        const auto& bag = pool.selection->GetPolygonBag();
        EXPECT_EQ(bag.GetPolygonCount(), 2u);
        EXPECT_NEAR(bag.GetBoundsX().first, c.bounds.first, 1e-6) << c.ctrl;
        EXPECT_NEAR(bag.GetBoundsX().last, c.bounds.last, 1e-6) << c.ctrl;
        EXPECT_NEAR(bag.GetBoundsY().first, 2000, 1e-3) << "a level move keeps the frequencies";
    }
}

TEST_F(SelectionMouseHandlerTest, AltWandClickRemovesThatPolygonOnly)
{
    pool.tool = Tool::Wand;
    SelectTwo();
    Keys(false, false, true);
    // The click falls into the second polygon, so the one at 100..199 is left.
    Gesture({{550, Row(4000)}});
    ASSERT_TRUE(pool.selection);
    EXPECT_EQ(pool.selection->GetPolygonBag().GetPolygonCount(), 1u);
    EXPECT_EQ(pool.selection->GetPolygonBag().GetBoundsX(), (value_range<double> {100, 199}));
    EXPECT_EQ(gestures, 1);
}

TEST_F(SelectionMouseHandlerTest, APressWithoutAViewOrOutsideTheLanesDoesNothing)
{
    pool.tool = Tool::TimeSelect;
    // With the Replace keys a press that did start a gesture could clear the selection, which the
    // count of clears at the end would show.
    Keys(true, true, false);
    pool.time.SetLength(0);
    ASSERT_TRUE(pool.time.GetVisibleRange().IsEmpty());
    // The press is reported as handled even though it starts nothing; the missing capture shows
    // that no drag has begun.
    EXPECT_TRUE(handler->HandleMouseDown({100, 50}, UI::MouseFlag::kLeft | held));
    EXPECT_FALSE(frame.GetCaptureWindow());
    EXPECT_TRUE(handler->HandleMouseDown({100, kHeight + 5}, UI::MouseFlag::kLeft | held));
    EXPECT_EQ(pool.cleared, 0);
}

struct StereoHandlerTest : HandlerFixture {
    StereoHandlerTest() : HandlerFixture(2) {}
};

TEST_F(StereoHandlerTest, EveryLaneHasARecordPerPolygonAndItsOwnHandles)
{
    SelectTwo();
    const auto& outlines = handler->GetOutlines();
    // Two polygons in two lanes give four records, grouped by lane: records 0 and 1 belong to lane
    // 0, records 2 and 3 to lane 1. Hence the lane is k / 2.
    ASSERT_EQ(outlines.size(), 4u);
    for (size_t k = 0; k < outlines.size(); ++k)
        EXPECT_EQ(outlines[k].lane, int(k / 2));
    const auto lane1 = pool.freq.ChannelLane(1);
    EXPECT_GE(outlines[3].bounds.top, lane1.first);
    pool.tool = Tool::TimeFreqSelect;
    Keys(false, false, false);
    const auto hit = handler->HitTestHandle({599, Row(4000, 1)}, 1);
    ASSERT_TRUE(hit);
    // The 1 is the polygon's index in the selection, not the index of its outline record, which
    // would be 3 in this lane.
    EXPECT_EQ(*hit, (UI::EditorSelectionMouseHandler::HandleHit {Handle::Right, 1}));
    EXPECT_FALSE(handler->HitTestHandle({599, Row(4000, 1)}, 0)) << "the other lane's rows";
}

} // namespace

namespace {

TEST_F(SelectionMouseHandlerTest, ThePointerShowsTheHandleUnderItOrTheBrush)
{
    Select(100, 299, 4000, 12000);
    const int top = Row(12000), middle = (Row(4000) + Row(12000)) / 2;
    pool.tool = Tool::TimeFreqSelect;
    Keys(false, false, false);
    struct Case {
        UI::Point point;
        unsigned kind;
    };
    // Top-left, top, top-right and left each ask for a cursor kind of their own.
    for (const Case c :
         {Case {{100, top}, 6u}, Case {{200, top}, 5u}, Case {{299, top}, 4u}, Case {{100, middle}, 7u}}) {
        handler->UpdateHover(c.point);
        EXPECT_EQ(handler->GetCursor().GetKind(), c.kind) << c.point.x << "," << c.point.y;
    }
    EXPECT_FALSE(handler->GetBrushCursor()->IsVisible());

    pool.tool = Tool::Brush;
    handler->UpdateHover({600, 100});
    auto& brush = *handler->GetBrushCursor();
    EXPECT_TRUE(brush.IsVisible());
    EXPECT_EQ(brush.GetAlpha(), 255);
    // The rectangle is given as left, right, top, bottom with inclusive ends: 600 - 14 = 586, and
    // 586 to 613 is 28 columns.
    EXPECT_EQ(brush.GetBounds(), (UI::Rect {586, 613, 86, 113})) << "28 x 28 about the pointer";
    EXPECT_FALSE(brush.IsEraserMode());
    Keys(false, false, true);
    // The same point is sent again because the keys are taken into account when the hover is
    // updated.
    handler->UpdateHover({600, 100});
    EXPECT_TRUE(brush.IsEraserMode()) << "Alt turns the brush into an eraser";
    handler->UpdateHover({600, kHeight + 10});
    EXPECT_FALSE(brush.IsVisible()) << "outside the handler";

    // Another window over the frame's own takes the pointer: the brush goes, the cursor stays.
    auto& platform = UI::Native::PlatformSupportFactory::Instance();
    handler->UpdateHover({600, 100});
    ASSERT_TRUE(brush.IsVisible());
    // Any value other than the frame's own window will do; it stands for a foreign window at every
    // point of the screen.
    platform.SetWindowUnderAllPoints(frame.GetNativeWindow() + 99);
    handler->UpdateHover({610, 100});
    EXPECT_FALSE(brush.IsVisible()) << "another window is under the pointer";
    EXPECT_EQ(handler->GetCursor().GetKind(), 8u);
    // Gives the pointer back to the frame, so that the next hover can show the brush again.
    platform.SetWindowUnderAllPoints(frame.GetNativeWindow());
    handler->UpdateHover({610, 100});
    EXPECT_TRUE(brush.IsVisible());
    EXPECT_EQ(brush.GetBounds().left, 596) << "centred on the pointer again";
}

TEST_F(SelectionMouseHandlerTest, TheBrushCursorFadesOutInItsLastHalfSecond)
{
    pool.tool = Tool::Brush;
    Keys(false, true, false);
    double now = 10.0;
    // The handler reads the time through this function, so the fade can be stepped exactly without
    // waiting.
    handler->SetClock([&now] { return now; });
    ASSERT_TRUE(handler->HandleWheel({10, 10}, 120, held));
    auto& brush = *handler->GetBrushCursor();
    struct Case {
        double at;
        int alpha;
    };
    // The wheel turn at 10.0 shows the brush for one second, and the alpha falls over the last
    // half of it. At 10.75 there is 0.25 of 0.5 s left, so 255 * 0.5 = 127.5 is cut to 127; at
    // 10.25 the share is above 1 and stays at 255.
    for (const Case c : {Case {10.25, 255}, Case {10.75, 127}, Case {11.0, 0}}) {
        now = c.at;
        handler->AnimationTick();
        EXPECT_EQ(brush.GetAlpha(), c.alpha) << c.at;
    }
    EXPECT_FALSE(handler->GetBrushFadeEnd()) << "the fade stops at 0";
}

} // namespace
