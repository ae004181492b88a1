/*
 * Checks how UI::AmpScale turns amplitudes into pixel rows and back when several lanes share one
 * height. Rows count downwards, so larger values get smaller rows, and a converted row comes with
 * a flag saying whether it is valid. Lane count, height and visible range are set before
 * converting, since a scale given only a lane count answers with an invalid row. Further cases
 * cover clipping, values and ranges without a sensible row, and when rangeChanged fires.
 */
#include "SignalLog.h"

#include "vesk/display/AmpScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using DisplayTest::SignalLog;
using Rows = value_range<int>;

namespace {

// Two lanes of 50 rows in 101: lane 0 is rows 0-49, lane 1 rows 51-100.
UI::AmpScale& TwoLanes(UI::AmpScale& scale, value_range<float> visible)
{
    scale.laneCount = 2;
    scale.SetHeight(101);
    scale.SetRange(visible, true);
    return scale;
}

constexpr float kInf = std::numeric_limits<float>::infinity();

} // namespace

TEST(AmpScaleTest, LanesAreSeparatedByOneEmptyRow)
{
    struct Case {
        int lanes;
        int height;
        int lane;
        Rows rows;
    };
    // The separating rows come off the height before it is divided: 3 lanes in 10 rows get (10 -
    // 2) / 3 = 2 rows each, so lane 2 starts at 2 * (2 + 1) = 6. A lane number outside the count,
    // or a scale with no lanes, gives the empty range {1, 0}.
    const Case cases[] = {
        {2, 101, 0, {0, 49}}, {2, 101, 1, {51, 100}}, {2, 101, 2, {1, 0}}, {2, 101, -1, {1, 0}},
        {1, 100, 0, {0, 99}}, {3, 10, 2, {6, 7}},     {0, 100, 0, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lanes << " lanes in " << c.height << ", lane " << c.lane);
        UI::AmpScale scale(String("Amp"));
        scale.laneCount = c.lanes;
        scale.SetHeight(c.height);
        EXPECT_EQ(scale.ChannelLane(c.lane), c.rows);
    }
}

TEST(AmpScaleTest, ValuesToRows)
{
    struct Case {
        value_range<float> visible;
        int lane;
        float value;
        double row;
        int rounded;
    };
    // With 0 in the range a row is the zero row minus value * 24.5, half the lane's height less
    // half a row: 0.5 gives 24 - 12.25 = 11.75.
    const Case cases[] = {
        // Zero gets row 24 of 0-49 (24.5 rounded to even); the ends sit half
        // a row outside the lane.
        {{-1, 1}, 0, 0, 24, 24},
        {{-1, 1}, 0, 1, -0.5, 0},
        {{-1, 1}, 0, -1, 48.5, 48},
        {{-1, 1}, 0, 0.5, 11.75, 12},
        // Lane 1 is rows 51-100: zero on 75.5, rounded to even.
        {{-1, 1}, 1, 0, 76, 76},
        // Without 0 in the range the ends are the lane's first and last rows.
        {{0.2f, 0.8f}, 0, 0.8f, 0, 0},
        {{0.2f, 0.8f}, 0, 0.2f, 49, 49},
        {{0.2f, 0.8f}, 0, 0.5f, 24.5, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in (" << c.visible.first << ", " << c.visible.last << ") lane "
                                        << c.lane);
        UI::AmpScale scale(String("Amp"));
        TwoLanes(scale, c.visible);
        const UI::ScaleValue<double> row = scale.ValueToPixel(c.lane, c.value, true);
        EXPECT_NEAR(row.value, c.row, 1e-5);
        EXPECT_TRUE(row.valid);
        // Halves round to the even row, so 48.5 becomes 48 and 24.5 becomes 24.
        const UI::ScaleValue<int> rounded = scale.ValueToPixelRounded(c.lane, c.value, true);
        EXPECT_EQ(rounded.value, c.rounded);
        EXPECT_TRUE(rounded.valid);
        // Back from the row comes the value, to within one row's worth.
        EXPECT_NEAR(scale.PixelToValue(c.lane, rounded.value, false), c.value,
                    (c.visible.last - c.visible.first) / 49.0f);
    }
}

TEST(AmpScaleTest, ClippingAndValuesWithoutRows)
{
    UI::AmpScale scale(String("Amp"));
    TwoLanes(scale, {-1, 1});
    // Unclipped, 1.5 would land at 24 - 36.75 = -12.75. Clipping moves it to the lane's top row
    // and clears the flag.
    const UI::ScaleValue<double> above = scale.ValueToPixel(0, 1.5f, true);
    EXPECT_EQ(above.value, 0.0);
    EXPECT_FALSE(above.valid);
    // Without clipping the flag stays set even though the row lies outside the lane, so a caller
    // must not take valid to mean inside.
    EXPECT_TRUE(scale.ValueToPixel(0, 1.5f, false).valid);
    EXPECT_FALSE(scale.ValueToPixelRounded(0, -1.5f, true).valid);
    EXPECT_TRUE(scale.ValueToPixelRounded(0, -1.5f, false).valid);
    // Values that are not finite have no row, clipped or not.
    for (float bad : {std::nanf(""), kInf, -kInf}) {
        for (bool clip : {true, false}) {
            SCOPED_TRACE(testing::Message() << bad << (clip ? " clipped" : ""));
            const UI::ScaleValue<int> row = scale.ValueToPixelRounded(0, bad, clip);
            // Converting NaN or infinity to int is undefined in C++, so the result is a plain 0
            // and only the flag tells it from the real row 0.
            EXPECT_EQ(row.value, 0);
            EXPECT_FALSE(row.valid);
        }
    }
    UI::AmpScale empty(String("Amp"));
    empty.laneCount = 1;
    EXPECT_FALSE(empty.ValueToPixelRounded(0, 0.0f, true).valid);
}

TEST(AmpScaleTest, RowsBackToValues)
{
    UI::AmpScale scale(String("Amp"));
    TwoLanes(scale, {-1, 1});
    EXPECT_EQ(scale.PixelToValue(0, 24, false), 0.0);
    // Row 0 is 24 rows above the zero row, and 24 / 24.5 = 48 / 49. The top row therefore stands
    // for slightly less than 1.
    EXPECT_NEAR(scale.PixelToValue(0, 0, false), 48.0 / 49.0, 1e-6);
    EXPECT_EQ(scale.PixelToValue(0, -3, true), 1.0);
    // Row 60 belongs to lane 1, but asked of lane 0 it is clipped to that lane's lowest value.
    EXPECT_EQ(scale.PixelToValue(0, 60, true), -1.0);
    EXPECT_EQ(scale.PixelToValue(1, 75, false), 0.0 + 2.0 / 49.0);

    scale.SetRange({0.2f, 0.8f});
    EXPECT_NEAR(scale.PixelToValue(0, 0, false), 0.8, 1e-6);
    EXPECT_NEAR(scale.PixelToValue(0, 49, false), 0.2, 1e-6);
}

TEST(AmpScaleTest, DegenerateRangesAndLanesStayFinite)
{
    // A range of no height and a lane of one row would divide by zero.
    UI::AmpScale flat(String("Amp"));
    TwoLanes(flat, {0, 0});
    EXPECT_EQ(flat.ValueToPixel(0, 0.0f, false).value, 0.0);
    EXPECT_EQ(flat.ValueToPixelRounded(0, 0.0f, false).value, 0);

    UI::AmpScale thin(String("Amp"));
    thin.laneCount = 1;
    thin.SetHeight(1);
    thin.SetRange({-1, 1});
    EXPECT_EQ(thin.PixelToValue(0, 0, false), 1.0);
}

TEST(AmpScaleTest, LimitsEmptyTheRangeAndOnlySetRangeSignals)
{
    UI::AmpScale scale(String("Amp"));
    SignalLog log;
    log.Watch(scale.rangeChanged, "changed");
    EXPECT_EQ(scale.GetDefaultRange(), (value_range<float> {-1, 1}));
    scale.SetRange({-1, 1});
    scale.SetLimits({-2, 2});
    EXPECT_EQ(scale.GetLimits(), (value_range<float> {-2, 2}));
    // The old range of -1 to 1 fits the new limits and is emptied all the same, so a caller has to
    // set a range again after SetLimits.
    EXPECT_TRUE(scale.GetRange().IsEmpty());
    scale.SetRange({-0.5f, 0.5f});
    scale.SetRange({-0.5f, 0.5f});
    scale.SetRange({-0.5f, 0.5f}, true);
    // Four SetRange calls leave three entries: the plain repeat of -0.5 to 0.5 is silent, while
    // the repeat with true signals although nothing changed.
    EXPECT_EQ(log.Take().size(), 3u);
    scale.SetHeight(0);
    // A height of 0 is raised to 1.
    EXPECT_EQ(scale.GetHeight(), 1);
}
