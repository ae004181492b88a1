/*
 * Checks how a selection is cut to the sample it lies on, with each region passed straight to
 * ClipSelectionToSample() and no controller involved. The answer has two layers: an empty optional
 * means the cut failed, a null region inside it means nothing is selected. A region that lies
 * inside the sample must come back as the same object, and one that reaches out as a new, smaller
 * one.
 */
#include "vesk/controllers/PoolSelection.h"

#include "dsp/selection/Region.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// 1000 frames at 8000 Hz: time 0-1000, frequency 0-4000.
constexpr uint64_t kFrames = 1000;
constexpr float kRate = 8000.0f;

std::shared_ptr<const DSP::Region> Rectangle(double t0, double t1, double f0, double f1)
{
    return std::make_shared<const DSP::Region>(t0, t1, f0, f1, 0.25f);
}

TEST(PoolSelectionTest, ASelectionIsCutToItsSampleOnlyWhereItReachesOut)
{
    const struct {
        const char* what;
        std::shared_ptr<const DSP::Region> region;
        // True where the very pointer passed in must come back, which includes a region that just
        // touches the limits.
        bool same;
        value_range<int64_t> time;
        value_range<double> frequency;
    } cases[] = {
        {"inside", Rectangle(100, 900, 100, 3900), true, {100, 900}, {100, 3900}},
        {"touching the edges", Rectangle(0, 1000, 0, 4000), true, {0, 1000}, {0, 4000}},
        {"past the end", Rectangle(500, 1500, 100, 200), false, {500, 1000}, {100, 200}},
        {"before the start", Rectangle(-300, 200, 100, 200), false, {0, 200}, {100, 200}},
        {"above half the rate", Rectangle(100, 200, 3000, 9000), false, {100, 200}, {3000, 4000}},
        {"below 0 Hz", Rectangle(100, 200, -50, 100), false, {100, 200}, {0, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto clipped = UI::ClipSelectionToSample(c.region, kFrames, kRate);
        // Both layers are asserted because the lines below dereference them.
        ASSERT_TRUE(clipped.has_value());
        ASSERT_NE(*clipped, nullptr);
        EXPECT_EQ(*clipped == c.region, c.same);
        const DSP::Region::Bounds bounds = (*clipped)->GetBounds();
        EXPECT_EQ(bounds.time, c.time);
        EXPECT_DOUBLE_EQ(bounds.frequency.first, c.frequency.first);
        EXPECT_DOUBLE_EQ(bounds.frequency.last, c.frequency.last);
        // The smoothing value travels with the cut region.
        EXPECT_FLOAT_EQ((*clipped)->GetValue(), 0.25f);
    }
}

TEST(PoolSelectionTest, NothingLeftIsNoSelectionAndAFailedCutIsNoChange)
{
    // Starts at frame 2000, beyond the 1000 there are, so the cut succeeds and leaves nothing.
    const auto none = UI::ClipSelectionToSample(Rectangle(2000, 3000, 100, 200), kFrames, kRate);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(*none, nullptr);

    // Built from a smoothing value alone, so it has no shape.
    const auto empty = UI::ClipSelectionToSample(std::make_shared<const DSP::Region>(0.5f), kFrames, kRate);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, nullptr);
    EXPECT_EQ(*UI::ClipSelectionToSample(nullptr, kFrames, kRate), nullptr);

    // A region reaching out with a point that is not finite cannot be intersected.
    const double inf = std::numeric_limits<double>::infinity();
    // The loop starts at -10, before frame 0, so it cannot come back untouched and has to be cut;
    // its second point makes that fail.
    Math::PolygonBag::Loop loop {{-10.0, 10.0}, {inf, 10.0}, {500.0, 300.0}, {-10.0, 10.0}};
    const auto broken = std::make_shared<const DSP::Region>(Math::PolygonBag({{0, {}}}, {loop}), 0.0f);
    EXPECT_FALSE(UI::ClipSelectionToSample(broken, kFrames, kRate).has_value());
}

} // namespace
