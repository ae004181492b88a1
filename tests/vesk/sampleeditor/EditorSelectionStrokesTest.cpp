/*
 * Plays lasso, brush, eraser and wheel input into the selection mouse handler and checks the
 * polygons that arrive in the fake pool. A lasso gathers points and combines them with the
 * selection on release, whereas the brush applies a stamp on the press and on moves, so its tests
 * look at the selection while the button is still down. One column is one sample in the fixture,
 * so horizontal bounds can be compared with mouse positions directly, while rows go through the
 * frequency scale. Keys must be called before a gesture, since it sets the modifiers that the
 * mouse events carry.
 */
#include "Canvas/UI/support/MouseEvents.h"
#include "HandlerFixture.h"

#include <cmath>
#include <utility>

namespace {

using Tool = UI::EditorSelectionMouseHandlerDelegate::Tool;

struct SelectionStrokesTest : HandlerFixture {
    // Dereferences the pool's selection, so a gesture or Select must have made one first.
    const Math::PolygonBag& Bag() const { return pool.selection->GetPolygonBag(); }
    // Left unrounded, so that shifts of less than a pixel can be measured.
    double Column(double position) const { return pool.time.PositionToPixelF(position, false).value; }
};

TEST_F(SelectionStrokesTest, ALassoIsClosedSmoothedAndCombinedOnRelease)
{
    pool.tool = Tool::Lasso;
    Keys(false, false, false);
    handler->HandleMouseDown({100, 40}, UI::MouseFlag::kLeft | held);
    for (int x = 110; x <= 300; x += 10)
        handler->OnMouseMove(TestMouse::Move({x, 40}, UI::MouseFlag::kLeft | held));
    for (int y = 50; y <= 180; y += 10)
        handler->OnMouseMove(TestMouse::Move({300, y}, UI::MouseFlag::kLeft | held));
    // One point for the press, 20 for the moves to the right and 14 for the moves down.
    EXPECT_EQ(handler->GetStrokePath().GetPoints().size(), 35u);
    EXPECT_EQ(pool.applied, 0) << "nothing is combined while drawing";
    handler->OnMouseUp(TestMouse::Up({300, 180}));
    ASSERT_TRUE(pool.selection);
    ASSERT_EQ(Bag().GetPolygonCount(), 1u);
    // The triangle (100, 40), (300, 40), (300, 180), its corners rounded by at most 2 px.
    EXPECT_NEAR(Bag().GetBoundsX().first, 100, 2.5);
    EXPECT_NEAR(Bag().GetBoundsX().last, 300, 2.5);
    // The closing diagonal passes row 145 at column 250 and row 75 at column 150. Row 80 at 250
    // lies above it, inside the triangle; row 150 at 150 lies below it, outside.
    EXPECT_TRUE(Bag().FindPolygonAt(250, pool.freq.PixelToValue(0, 80, false)));
    EXPECT_FALSE(Bag().FindPolygonAt(150, pool.freq.PixelToValue(0, 150, false))) << "the far side of the diagonal";
    EXPECT_TRUE(handler->GetStrokePath().GetPoints().empty());
    EXPECT_EQ(gestures, 1);
}

TEST_F(SelectionStrokesTest, ATwoPointLassoIsCommittedWithoutClosing)
{
    pool.tool = Tool::Lasso;
    Keys(false, false, false);
    Gesture({{100, 40}, {300, 180}});
    // The gesture is still applied once and leaves a selection object, only one without polygons.
    EXPECT_EQ(pool.applied, 1);
    ASSERT_TRUE(pool.selection);
    EXPECT_EQ(Bag().GetPolygonCount(), 0u) << "two points enclose nothing";
}

TEST_F(SelectionStrokesTest, SmoothingMovesNoPointMoreThanTwoPixelsAndKeepsALineStraight)
{
    pool.tool = Tool::Lasso;
    Keys(false, false, false);
    handler->HandleMouseDown({100, 100}, UI::MouseFlag::kLeft | held);
    // The rows alternate between 101 and 100, so each point lies half a pixel from the centre line
    // at 100.5.
    for (int x = 105; x <= 400; x += 5)
        handler->OnMouseMove(TestMouse::Move({x, 100 + (x / 5 % 2)}, UI::MouseFlag::kLeft | held));
    // Both paths are compared before the release, which empties the stroke.
    const auto& stroke = handler->GetStrokePath().GetPoints();
    const auto& drawn = handler->GetDrawnPath().GetPoints();
    // The loop below indexes both paths with the same k, so unequal sizes must stop the test here.
    ASSERT_EQ(drawn.size(), stroke.size());
    double jitterIn = 0, jitterOut = 0;
    for (size_t k = 0; k < drawn.size(); ++k) {
        const double ox = Column(stroke[k].x), oy = pool.freq.ValueToPixel(0, stroke[k].y);
        const double sx = Column(drawn[k].x), sy = pool.freq.ValueToPixel(0, drawn[k].y);
        EXPECT_LE(std::hypot(sx - ox, sy - oy), 2.0 + 1e-9) << k;
        jitterIn += std::abs(oy - 100.5);
        jitterOut += std::abs(sy - 100.5);
    }
    EXPECT_LT(jitterOut, jitterIn * 0.5) << "a one-pixel zigzag is smoothed out";
    for (const auto& [a, b] : {std::pair {drawn.front(), stroke.front()}, std::pair {drawn.back(), stroke.back()}}) {
        EXPECT_DOUBLE_EQ(a.x, b.x) << "an open path keeps its ends";
        EXPECT_NEAR(a.y, b.y, 1e-9);
    }
    handler->OnMouseUp(TestMouse::Up({400, 100}));
}

TEST_F(SelectionStrokesTest, BrushStampsAreCirclesThenCapsules)
{
    pool.tool = Tool::Brush;
    Keys(false, false, false);
    // 24 * 0.505 is 12.12, so the first stamp at column 500 reaches from 487.88 to 512.12.
    const double r = 24.0 * 0.505;
    handler->HandleMouseDown({500, 100}, UI::MouseFlag::kLeft | held);
    ASSERT_TRUE(pool.selection);
    EXPECT_NEAR(Bag().GetBoundsX().first, 500 - r, 0.01) << "an unmoved stamp is the 16-point circle";
    EXPECT_NEAR(Bag().GetBoundsX().last, 500 + r, 0.01);
    // A move to the same point gives a capsule of no length, which must leave the bounds as they
    // were.
    handler->OnMouseMove(TestMouse::Move({500, 100}, UI::MouseFlag::kLeft | held));
    EXPECT_NEAR(Bag().GetBoundsX().last, 500 + r, 0.01);
    handler->OnMouseMove(TestMouse::Move({600, 100}, UI::MouseFlag::kLeft | held));
    EXPECT_EQ(Bag().GetPolygonCount(), 1u);
    EXPECT_NEAR(Bag().GetBoundsX().last, 600 + r, 0.01);
    // Column 550 is 50 pixels from either end, far outside both circles, so only the straight side
    // of the capsule can cover this point.
    EXPECT_TRUE(Bag().FindPolygonAt(550, pool.freq.PixelToValue(0, 100 + r - 1, false))) << "the capsule's side";
    handler->OnMouseUp(TestMouse::Up({600, 100}));
    EXPECT_EQ(gestures, 1);
}

TEST_F(SelectionStrokesTest, AStrokeOffTheLimitsCommitsNothingButKeepsTracking)
{
    pool.tool = Tool::Brush;
    Keys(false, false, false);
    handler->HandleMouseDown({100, 100}, UI::MouseFlag::kLeft | held);
    handler->OnMouseMove(
        TestMouse::Move({150, -200}, UI::MouseFlag::kLeft | held)); // reaches back to the last point inside
    const int applied = pool.applied;
    handler->OnMouseMove(
        TestMouse::Move({200, -200}, UI::MouseFlag::kLeft | held)); // every point above the upper limit
    EXPECT_EQ(pool.applied, applied);
    handler->OnMouseMove(TestMouse::Move({300, 100}, UI::MouseFlag::kLeft | held));
    EXPECT_EQ(pool.applied, applied + 1);
    // The skipped move still became the stroke's last point. Had the capsule started from (150,
    // -200) instead, it would have touched the first one and merged into a single polygon.
    ASSERT_EQ(Bag().GetPolygonCount(), 2u) << "the capsule from the last point outside";
    // The part above the upper limit is kept in the polygon, not cut off at 22050 Hz.
    EXPECT_GT(Bag().GetBoundsY().last, 22050.0);
    handler->OnMouseUp(TestMouse::Up({300, 100}));
}

TEST_F(SelectionStrokesTest, TheEraserSubtractsWithoutAlt)
{
    Select(100, 599, 2000, 20000);
    pool.tool = Tool::Eraser;
    Keys(false, false, false);
    Gesture({{300, 100}});
    ASSERT_EQ(Bag().GetPolygonCount(), 1u);
    // The stamp lies wholly inside the selection, so it cuts a hole and leaves the outer ring
    // whole.
    EXPECT_EQ(Bag().GetPolygons()[0].inner.size(), 1u);
    EXPECT_FALSE(Bag().FindPolygonAt(300, pool.freq.PixelToValue(0, 100, false)));

    pool.tool = Tool::Brush;
    Keys(false, false, true);
    Gesture({{450, 100}});
    // The second stamp is 150 columns from the first, too far for the holes to merge, so they
    // count separately.
    EXPECT_EQ(Bag().GetPolygons()[0].inner.size(), 2u) << "Alt alone makes the brush subtract";
}

TEST_F(SelectionStrokesTest, CtrlWheelSizesTheBrushWithinItsRange)
{
    pool.tool = Tool::Brush;
    struct Case {
        float from;
        int delta;
        float to;
    };
    Keys(false, true, false);
    // Each 120 of delta is a factor of 1.2, held between 4 and 100: 90 * 1.44 would be 129.6 and
    // stops at 100, and 5 / 1.728 would be about 2.9 and stops at 4.
    for (const Case c : {Case {24.0f, 120, 28.8f}, Case {24.0f, -240, 24.0f / 1.44f}, Case {90.0f, 240, 100.0f},
                         Case {5.0f, -360, 4.0f}}) {
        pool.brushDiameter = c.from;
        EXPECT_TRUE(handler->HandleWheel({10, 10}, c.delta, held));
        EXPECT_NEAR(pool.brushDiameter, c.to, 1e-4) << c.from << " " << c.delta;
    }
    // With the clock fixed at 50, the fade ends exactly one second after the wheel turn.
    handler->SetClock([] { return 50.0; });
    EXPECT_TRUE(handler->HandleWheel({10, 10}, 120, held));
    EXPECT_EQ(handler->GetBrushFadeEnd(), 51.0);
    Keys(true, true, false);
    pool.brushDiameter = 24.0f;
    // A copy, not a reference, so it keeps the range from before the zoom for the comparison
    // below.
    const auto view = pool.time.GetVisibleRange();
    EXPECT_TRUE(handler->HandleWheel({10, 10}, 120, held));
    EXPECT_EQ(pool.brushDiameter, 24.0f) << "Ctrl+Shift zooms both axes instead";
    EXPECT_LT(pool.time.GetVisibleRange().Size(), view.Size());
}

} // namespace
