/*
 * Checks the mapping between a range of visible samples and a row of pixel columns, and the rules
 * that keep that range inside the source length. The fixture builds one scale and a log of its two
 * range signals; its helper sets length, range and width, then clears the log, so a test sees only
 * what its own change fires. Table-driven tests cover zooming and signals, and the later ones
 * check conversions in both directions, including empty ranges and numbers that fit no column.
 */
#include "SignalLog.h"

#include "vesk/display/TimeScale.h"

#include <gtest/gtest.h>

#include <boost/math/special_functions/next.hpp>

#include <cmath>
#include <limits>

using DisplayTest::SignalLog;
using Range = value_range<unsigned long long>;
using Names = std::vector<std::string>;

namespace {

class TimeScaleTest : public ::testing::Test {
protected:
    // The log is declared after the scale, so both exist when the signals are hooked up here, and
    // the log is destroyed first.
    TimeScaleTest()
    {
        log.Watch(scale.rangeEmptied, "emptied");
        log.Watch(scale.rangeChanged, "changed");
    }

    // A scale of `length` samples showing `visible` on `width` columns, with
    // the signals of getting there forgotten.
    void Show(uint64_t length, Range visible, int width = 100)
    {
        // The length has to come before the range: a range is cut to the current length, and one
        // that starts past the end turns empty. The range is forced, so it is applied even when it
        // equals the current one.
        scale.SetLength(length);
        scale.SetVisibleRange(visible, true);
        scale.SetPixelWidth(width);
        log.Take();
    }

    // With -1 for both limits no width is held back: the tests below show anything from 50 to 1000
    // samples.
    UI::TimeScale scale {String("Time Scale"), -1, -1};
    SignalLog log;
};

} // namespace

TEST_F(TimeScaleTest, StartsEmptyOnOneColumn)
{
    EXPECT_EQ(scale.GetLength(), 0u);
    EXPECT_TRUE(scale.GetVisibleRange().IsEmpty());
    EXPECT_EQ(scale.GetPixelWidth(), 1);
}

// The range starts half the width before the rounded centre and then slides, keeping its width,
// until it lies inside the source. Around 10.4 the start would be 10 - 50 = -40 and becomes 0;
// around 995 it would be 945, ending at 1044, and slides back to 900.
TEST_F(TimeScaleTest, ZoomAroundMovesTheRangeInsideTheLength)
{
    struct Case {
        int64_t width;
        double centre;
        Range computed;
        Range shown;
    };
    const Case cases[] = {
        {100, 10.4, {0, 99}, {0, 99}},
        {100, 995, {900, 999}, {900, 999}},
        // Wider than the source: computed from 0, cut to the length when shown.
        {2000, 500, {0, 1999}, {0, 999}},
        {101, 500, {450, 550}, {450, 550}},
        // The centre rounds half away from zero.
        {100, 500.5, {451, 550}, {451, 550}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " around " << c.centre);
        Show(1000, {300, 399});
        // Computing leaves the scale as it is, so the range is compared before the zoom that
        // applies it.
        EXPECT_EQ(scale.ComputeZoomAround(c.width, c.centre), c.computed);
        scale.ZoomAround(c.width, c.centre);
        EXPECT_EQ(scale.GetVisibleRange(), c.shown);
    }
    scale.SetLength(0);
    EXPECT_TRUE(scale.ComputeZoomAround(100, 50).IsEmpty());
}

// The anchor keeps its relative place in the view. Sample 50 has half of the 100 visible samples
// before it, so a view of 50 puts 25 before it and starts at 25.
TEST_F(TimeScaleTest, ZoomAnchoredKeepsTheAnchorInPlace)
{
    struct Case {
        Range visible;
        int64_t width;
        double anchor;
        Range expected;
    };
    const Case cases[] = {
        // The anchor in the middle stays in the middle.
        {{0, 99}, 50, 50, {25, 74}},
        // Against either end the range stops there.
        {{0, 99}, 50, 0, {0, 49}},
        {{900, 999}, 50, 999.4, {950, 999}},
        {{900, 999}, 50, 999, {950, 999}},
        // A width beyond the length is the whole source.
        {{0, 99}, 2000, 50, {0, 999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " anchored at " << c.anchor);
        Show(1000, c.visible);
        scale.ZoomAnchored(c.width, c.anchor);
        EXPECT_EQ(scale.GetVisibleRange(), c.expected);
    }
}

// {1, 0}, with its last below its first, stands for the empty range. Setting a range past the end
// fires both signals, while shortening the length below the range's end fires only the first and
// empties the range, even though samples 400 to 499 of {400, 700} would still exist.
TEST_F(TimeScaleTest, SignalsFollowWhatTheRangeBecomes)
{
    struct Case {
        const char* what;
        Range before;
        void (*change)(UI::TimeScale&);
        Range after;
        // Compared as a list, so the order of the signals counts as well as their number.
        Names fired;
    };
    const Case cases[] = {
        {"a range past the end empties a shown one",
         {0, 99},
         [](UI::TimeScale& s) {
             s.SetVisibleRange({1500, 1600});
         },
         {1, 0},
         {"emptied", "changed"}},
        {"a range past the end leaves an empty one alone",
         {1, 0},
         [](UI::TimeScale& s) {
             s.SetVisibleRange({1500, 1600});
         },
         {1, 0},
         {}},
        {"a range over the end is cut to it",
         {0, 99},
         [](UI::TimeScale& s) {
             s.SetVisibleRange({900, 1600});
         },
         {900, 999},
         {"changed"}},
        {"the current range again",
         {100, 200},
         [](UI::TimeScale& s) {
             s.SetVisibleRange({100, 200});
         },
         {100, 200},
         {}},
        {"the current range forced",
         {100, 200},
         [](UI::TimeScale& s) {
             s.SetVisibleRange({100, 200}, true);
         },
         {100, 200},
         {"changed"}},
        {"a length that cuts the range", {400, 700}, [](UI::TimeScale& s) { s.SetLength(500); }, {1, 0}, {"emptied"}},
        {"a length past the range", {100, 200}, [](UI::TimeScale& s) { s.SetLength(500); }, {100, 200}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(1000, c.before);
        c.change(scale);
        EXPECT_EQ(scale.GetVisibleRange(), c.after);
        EXPECT_EQ(log.Take(), c.fired);
    }
}

// The limits, maximum then minimum, apply to last minus first, so a limit of 100 allows 101
// samples. The first sample stays and the last one moves: {200, 205} grows to {200, 210}.
TEST(TimeScaleLimitsTest, WidthLimitsBindTheRangesEnd)
{
    UI::TimeScale scale(String("Limited"), 100, 10);
    scale.SetLength(1000);
    scale.SetVisibleRange({0, 500});
    EXPECT_EQ(scale.GetVisibleRange(), (Range {0, 100}));
    scale.SetVisibleRange({200, 205});
    EXPECT_EQ(scale.GetVisibleRange(), (Range {200, 210}));
}

TEST_F(TimeScaleTest, ConversionsAreTheIdentityWhenColumnsAreSamples)
{
    Show(1000, {0, 99}, 100);
    EXPECT_DOUBLE_EQ(scale.PixelToPositionF(0, false, false), 0.0);
    EXPECT_DOUBLE_EQ(scale.PixelToPositionF(99, false, false), 99.0);
    // Clamped, the position stops just below the edge at 99.5, so that rounding it gives the last
    // sample, 99, and not 100.
    EXPECT_EQ(scale.PixelToPositionF(120, false, true), boost::math::float_prior(99.5));
    EXPECT_EQ(scale.PixelToPosition(120, false, true), 99u);
    // Extending the end reaches the edge after the last sample.
    EXPECT_EQ(scale.PixelToPosition(120, true, true), 100u);
    for (int position : {0, 37, 99}) {
        const UI::ScaleValue<int64_t> pixel = scale.PositionToPixel(position, true);
        EXPECT_EQ(pixel.value, position);
        EXPECT_TRUE(pixel.valid);
        EXPECT_EQ(scale.PixelToPosition(double(position), false, false), uint64_t(position));
    }
    // A position outside the view still gets its column; only the flag tells that it is not
    // visible. Without the range check, as in the call with false, the same column counts as
    // valid.
    const UI::ScaleValue<int64_t> beyond = scale.PositionToPixel(100, true);
    EXPECT_EQ(beyond.value, 100);
    EXPECT_FALSE(beyond.valid);
    EXPECT_TRUE(scale.PositionToPixel(100, false).valid);
    EXPECT_EQ(scale.SamplePositionToPixel(42, true).value, 42);
}

TEST_F(TimeScaleTest, ColumnsSpreadOverTheVisibleSamples)
{
    // Ten samples on each of 100 columns: column c shows samples 10c .. 10c + 9,
    // its centre between the fifth and sixth.
    Show(10000, {1000, 1999}, 100);
    // A sample covers half a position to either side of its number, so the view runs from 999.5 to
    // 1999.5 and column c has its centre at 999.5 + 10 x (c + 0.5).
    EXPECT_NEAR(scale.PixelToPositionF(0, false, false), 1004.5, 0.01);
    EXPECT_NEAR(scale.PixelToPositionF(-0.5, false, false), 999.5, 1e-6);
    EXPECT_NEAR(scale.PixelToPositionF(99.5, false, false), 1999.5, 1e-6);
    EXPECT_EQ(scale.PositionToPixel(1009, true).value, 0);
    EXPECT_EQ(scale.PositionToPixel(1010, true).value, 1);
    EXPECT_EQ(scale.PositionToPixel(1999, true).value, 99);
    EXPECT_FALSE(scale.PositionToPixel(999, true).valid);
}

TEST_F(TimeScaleTest, EmptyRangeAndBadInputsGiveZero)
{
    EXPECT_EQ(scale.PixelToPosition(5, false, false), 0u);
    const UI::ScaleValue<int64_t> pixel = scale.PositionToPixel(5, true);
    EXPECT_EQ(pixel.value, 0);
    EXPECT_FALSE(pixel.valid);

    Show(1000, {0, 99}, 100);
    // None of these can be held in a 64-bit column number, so they are invalid even with the range
    // check off.
    for (double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1e300}) {
        SCOPED_TRACE(bad);
        const UI::ScaleValue<int64_t> p = scale.PositionToPixel(bad, false);
        EXPECT_EQ(p.value, 0);
        EXPECT_FALSE(p.valid);
    }
    EXPECT_EQ(scale.PixelToPosition(std::nan(""), false, false), 0u);
    // Positions are unsigned, so a column left of sample 0 must stop at 0 instead of wrapping to a
    // huge number.
    EXPECT_EQ(scale.PixelToPosition(-50, false, false), 0u);
}

// A width below one leaves the last good width in place; it is not raised to 1.
TEST_F(TimeScaleTest, PixelWidthBelowOneIsIgnored)
{
    scale.SetPixelWidth(640);
    scale.SetPixelWidth(0);
    scale.SetPixelWidth(-3);
    EXPECT_EQ(scale.GetPixelWidth(), 640);
}
