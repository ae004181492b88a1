/*
 * Checks how ShapeSequence orders and moves its points, evaluates its segments and renders a run
 * of frames. Times reads the points back in their stored order, which is by time and not by
 * insertion. The last test takes Evaluate as the reference for EvaluateRun, so it rests on the
 * values of Evaluate checked before it.
 */
#include "vesk/envelope/ShapeSequence.h"

#include "vesk/envelope/EnvelopeFunctions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

using DSP::Envelope::ShapeSequence;

std::vector<float> Times(const ShapeSequence& s)
{
    std::vector<float> t;
    for (uint32_t i = 0; i < s.GetPointCount(); ++i)
        t.push_back(s.GetPoint(i).time);
    return t;
}

TEST(ShapeSequenceTest, MoveFromShiftsEveryLaterPoint)
{
    ShapeSequence s(4);
    for (float t : {0.0f, 1.0f, 1.0f, 2.0f, 2.0f})
        EXPECT_TRUE(s.AddPoint(t, 0.0f));
    EXPECT_FALSE(s.AddPoint(3.0f, 0.0f)); // capacity is segments + 1
    // Moving point 1 from 1 to 5 adds 4 to it and to each later point: 2 becomes 6, and the pairs
    // of equal times stay equal.
    EXPECT_TRUE(s.MoveFrom(1, 5.0f));
    EXPECT_EQ(Times(s), (std::vector<float> {0, 5, 5, 6, 6}));
    EXPECT_FALSE(s.MoveFrom(5, 1.0f));
    EXPECT_FALSE(s.SetLevel(5, 1.0f));
    EXPECT_FALSE(s.SetPoint(5, 1.0f, 1.0f));
    EXPECT_FALSE(s.SetShape(0, DSP::EnvelopeFunctions::Linear<float>()));
    EXPECT_EQ(s.GetDuration(), 6u);
}

TEST(ShapeSequenceTest, PointsStayInTimeOrderKeepingInsertionOrderForTies)
{
    ShapeSequence s(3);
    s.AddPoint(5.0f, 1.0f);
    s.AddPoint(0.0f, 2.0f);
    s.AddPoint(5.0f, 3.0f);
    // Placed 2.5 after the last point in time: 5 + 2.5 = 7.5, which GetDuration rounds up to 8.
    s.AddPointAfter(2.5f, 4.0f);
    EXPECT_EQ(Times(s), (std::vector<float> {0, 5, 5, 7.5f}));
    EXPECT_EQ(s.GetPoint(1).level, 1.0f);
    EXPECT_EQ(s.GetPoint(2).level, 3.0f);
    EXPECT_EQ(s.GetDuration(), 8u);
}

TEST(ShapeSequenceTest, EvaluateBendsFallingSegmentsTheSameWay)
{
    ShapeSequence s(2);
    const auto square = [](float x) { return x * x; };
    s.AddShape(square);
    s.AddShape(square);
    s.AddPoint(0.0f, 0.0f);
    s.AddPoint(10.0f, 1.0f);
    s.AddPoint(20.0f, 0.0f);
    // At t = 12 the falling segment is at x = 0.2, so the value is 0.8 squared, 0.64; times before
    // 0 or after 20 give 0.
    struct Case {
        float t, value;
    };
    // Rising: x^2. Falling from 1 to 0: 1 - (1 - (1 - x)^2) = (1 - x)^2.
    for (const Case& c : {Case {-1.0f, 0.0f}, Case {0.0f, 0.0f}, Case {5.0f, 0.25f}, Case {10.0f, 1.0f},
                          Case {15.0f, 0.25f}, Case {12.0f, 0.64f}, Case {20.0f, 0.0f}, Case {20.5f, 0.0f}})
        EXPECT_FLOAT_EQ(s.Evaluate(c.t), c.value) << c.t;
    // One point makes no segment, so the result is 0 even at the point's own time, where its level
    // is 1.
    ShapeSequence empty(1);
    empty.AddShape(square);
    empty.AddPoint(0.0f, 1.0f);
    EXPECT_EQ(empty.Evaluate(0.0f), 0.0f);
}

// A run of frames must hold what each frame's own Evaluate gives, bit for bit, where the
// segment ends between frames, where times are too large for a float to tell apart (past
// 2^24) and where they no longer fit a signed 32-bit count (past 2^31).
TEST(ShapeSequenceTest, RunsMatchEvaluateFrameByFrame)
{
    struct Case {
        const char* name;
        uint32_t first;
        std::vector<float> times;
        float curvature;
    };
    const float big = 16777216.0f; // 2^24
    // The first frame and the points are chosen so that runs cross the awkward places: 32 frames
    // from 20 go past the end at 26, and those from 16777200 start 6 frames before the first point
    // at 16777206.
    const std::vector<Case> cases = {
        {"fractional ends", 3, {0.0f, 7.5f, 9.25f, 40.0f}, 4.0f},
        {"ends on a frame", 0, {0.0f, 8.0f, 8.0f, 30.0f}, -3.0f},
        {"runs into the curve's end", 20, {0.0f, 10.0f, 25.5f, 26.0f}, 0.0f},
        {"past 2^24", 16777200, {big - 10.0f, big + 6.0f, big + 20.0f, big + 64.0f}, 2.0f},
        {"past 2^31", 2147483630u, {2147483520.0f, 2147483648.0f, 2147483904.0f, 2147484160.0f}, -2.0f},
    };
    for (const Case& c : cases) {
        std::atomic<float> curvature {c.curvature};
        ShapeSequence s(3);
        for (int k = 0; k < 3; ++k)
            s.AddShape(DSP::EnvelopeFunctions::Linear<float>());
        // Segment 1 keeps its straight line, so the curve has a bent rise, a straight fall and a
        // bent fall.
        s.SetCurve(0, &curvature);
        s.SetCurve(2, &curvature);
        const float levels[] = {0.0f, 1.0f, 0.6f, 0.1f};
        for (size_t i = 0; i < c.times.size(); ++i)
            s.AddPoint(c.times[i], levels[i]);
        for (uint32_t count : {1u, 5u, 32u}) {
            std::vector<float> run(count);
            s.EvaluateRun(c.first, count, run.data());
            for (uint32_t j = 0; j < count; ++j) {
                const float one = s.Evaluate(float(c.first + j));
                EXPECT_EQ(std::memcmp(&run[j], &one, sizeof(float)), 0)
                    << c.name << ", " << count << " frames, frame " << j << ": " << run[j] << " against " << one;
            }
        }
    }
}

} // namespace
