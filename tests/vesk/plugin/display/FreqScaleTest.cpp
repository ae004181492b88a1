/*
 * Checks how a frequency scale maps hertz to pixels and back, and how its visible range reacts to
 * setters, limits, zooming and panning. The mapping tests configure lanes, height, type and range
 * first, since the pixel results depend on them together, then compare with values worked out by
 * hand. The range tests mostly start from a fresh scale with limits of 0 to 20000 Hz and attach a
 * signal log after the setup, so that just the step under test is counted. Tables of cases build a
 * new scale per row, which keeps one case from affecting the next.
 */
#include "SignalLog.h"

#include "vesk/display/FreqScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using DisplayTest::SignalLog;
using Hz = value_range<float>;
using Names = std::vector<std::string>;
using UI::FreqScale;

namespace {

// One lane of `pixels` pixels showing `visible` on a scale of `type`.
void OneLane(FreqScale& scale, int type, Hz visible, int pixels = 101)
{
    scale.laneCount = 1;
    scale.SetHeight(pixels);
    scale.SetScaleType(type);
    scale.SetRange(visible, true);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

// Range and default range are separate: a new scale holds {1, 0}, the same value an inverted range
// is stored as, until ResetRange copies the default of 20 to 20000 Hz into it.
TEST(FreqScaleTest, NewScale)
{
    FreqScale scale(String("Freq Scale"), true);
    EXPECT_EQ(scale.GetScaleType(), FreqScale::kMel);
    EXPECT_EQ(scale.GetRange(), (Hz {1, 0}));
    EXPECT_EQ(scale.GetLimits(), (Hz {0, 20000}));
    EXPECT_EQ(scale.GetDefaultRange(), (Hz {20, 20000}));
    scale.ResetRange();
    EXPECT_EQ(scale.GetRange(), (Hz {20, 20000}));
    EXPECT_STREQ(FreqScale::kTypeNames[FreqScale::kFlatLog], "Flat Log");
}

TEST(FreqScaleTest, LinearEndsSitJustOutsideTheLanesPixels)
{
    struct Case {
        bool inverted;
        double frequency;
        double pixel;
    };
    // With 101 pixels the range spans 100.9998 pixel units, from -0.4999 to 100.4999, so both ends
    // still round to the lane's own pixels 0 and 100. Inverted, 500 Hz lands at 100.4999 - 0.5 *
    // 100.9998 = 50; upright, 250 Hz lands at 0.25 * 100.9998 - 0.4999 = 24.75005.
    const Case cases[] = {
        {true, 0, 100.4999}, {true, 1000, -0.4999},   {true, 500, 50},
        {false, 0, -0.4999}, {false, 1000, 100.4999}, {false, 250, 0.25 * 100.9998 - 0.4999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << (c.inverted ? " inverted" : ""));
        FreqScale scale(String("Freq Scale"), c.inverted);
        OneLane(scale, FreqScale::kLinear, {0, 1000});
        EXPECT_NEAR(scale.ValueToPixel(0, c.frequency), c.pixel, 1e-9);
        EXPECT_NEAR(scale.PixelToValue(0, c.pixel, false), c.frequency, 1e-9);
    }
}

TEST(FreqScaleTest, EveryTypeComesBackThroughItsInverse)
{
    // Two lanes of 99 pixels; the second lane starts at pixel 100.
    for (int type = 0; type < FreqScale::kTypeCount; ++type) {
        for (bool inverted : {true, false}) {
            FreqScale scale(String("Freq Scale"), inverted);
            scale.laneCount = 2;
            // 199 rows are two lanes of 99 and one empty row between them.
            scale.SetHeight(199);
            scale.SetScaleType(type);
            scale.SetRange({20, 20000});
            for (double f : {20.0, 63.0, 1000.0, 4321.0, 20000.0}) {
                SCOPED_TRACE(testing::Message()
                             << FreqScale::kTypeNames[type] << " " << f << (inverted ? " inverted" : ""));
                // Positions carry no lane, while pixels do; going through lane 1 also proves that
                // its offset of 100 is added on the way out and removed on the way back. The
                // tolerance grows with the frequency because the error is a relative one.
                EXPECT_NEAR(scale.PositionToValue(scale.ValueToPosition(f), false), f, f * 1e-9);
                EXPECT_NEAR(scale.PixelToValue(1, scale.ValueToPixel(1, f), false), f, f * 1e-9);
            }
            // The range's ends sit 0.4999 outside the lane's first and last pixel.
            EXPECT_NEAR(scale.ValueToPosition(20), -0.4999, 1e-9);
            // Expected for both directions: a position counts up from the low end of the range
            // even where the pixels of an inverted scale run the other way.
            EXPECT_NEAR(scale.ValueToPosition(20000), 98.4999, 1e-9);
        }
    }
}

TEST(FreqScaleTest, TypesSpaceFrequenciesAsTheirUnits)
{
    // 1000 Hz is 1000 mel; the Bark transform is 6 asinh(f / 600).
    EXPECT_NEAR(FreqScale::Transform(FreqScale::kMel, 1000), 1000.0, 0.01);
    EXPECT_NEAR(FreqScale::Transform(FreqScale::kBark, 600), 6 * std::asinh(1.0), 1e-12);
    // Both logarithmic types add an offset before the natural logarithm, which keeps 0 Hz finite:
    // 900 + 100 for kLog and 980 + 20 for kExtendedLog reach the same ln(1000).
    EXPECT_NEAR(FreqScale::Transform(FreqScale::kLog, 900), std::log(1000.0), 1e-12);
    EXPECT_NEAR(FreqScale::Transform(FreqScale::kExtendedLog, 980), std::log(1000.0), 1e-12);

    // On "Flat Log" each of seven octaves takes a seventh of the lane.
    FreqScale scale(String("Freq Scale"), false);
    // 12800 is 100 doubled seven times, so an octave should measure 700.9998 / 7, about 100.14
    // pixels, at the low end as well as near the top.
    OneLane(scale, FreqScale::kFlatLog, {100, 12800}, 701);
    const double octave = scale.ValueToPixel(0, 200) - scale.ValueToPixel(0, 100);
    EXPECT_NEAR(octave, 700.9998 / 7, 1e-9);
    EXPECT_NEAR(scale.ValueToPixel(0, 6400) - scale.ValueToPixel(0, 3200), octave, 1e-9);
}

TEST(FreqScaleTest, FlatLogFromZeroHertzKeepsItsRows)
{
    // The pool's limits start at 0 Hz; the plain logarithm of 0 would put
    // every other frequency on the top row.
    FreqScale scale(String("Freq Scale"), true);
    OneLane(scale, FreqScale::kFlatLog, {0, 20000}, 100);
    // One past the bottom row 99, so the first frequency may take any row of the lane. Each later
    // one must then lie strictly higher, and above 0, which fails if frequencies collapse onto one
    // row.
    int previous = 100;
    for (double f : {10.0, 100.0, 1000.0, 10000.0}) {
        SCOPED_TRACE(f);
        const UI::ScaleValue<int> row = scale.ValueToPixelRounded(0, f, true);
        EXPECT_TRUE(row.valid);
        EXPECT_LT(row.value, previous);
        EXPECT_GT(row.value, 0);
        previous = row.value;
    }
    EXPECT_NEAR(scale.ValueToPixel(0, 0), 99.4999, 1e-9);
    EXPECT_NEAR(scale.ValueToPixel(0, 20000), -0.4999, 1e-9);
}

TEST(FreqScaleTest, LaneRowsClipOrSayTheyAreOutside)
{
    FreqScale scale(String("Freq Scale"), true);
    OneLane(scale, FreqScale::kLinear, {0, 1000});
    struct Case {
        double frequency;
        bool clip;
        int row;
        bool valid;
    };
    // Rows count up from the low end although the scale is inverted. Unclipped, 2000 Hz gives 2 *
    // 100.9998 - 0.4999 = 201.4997, so row 201, and -400 Hz gives -40.8998, so row -41; both are
    // marked invalid. Clipping moves them to the outer rows 100 and 0 and makes them valid.
    const Case cases[] = {
        {500, false, 50, true},
        {2000, true, 100, true},
        {2000, false, 201, false},
        {-400, true, 0, true},
        {-400, false, -41, false},
        // Within half a pixel of the lane's outer pixels still counts.
        {1000.0005, false, 100, true},
        {-0.0005, false, 0, true},
        // Far outside the row is held at a billion.
        {1e15, false, 1000000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << (c.clip ? " clipped" : ""));
        const UI::ScaleValue<int> row = scale.ValueToLaneRow(c.frequency, c.clip);
        EXPECT_EQ(row.value, c.row);
        EXPECT_EQ(row.valid, c.valid);
    }
    // Inverted: position 100 is the lane's top pixel.
    const UI::ScaleValue<int> top = scale.ValueToPixelRounded(0, 2000, true);
    EXPECT_EQ(top.value, 0);
    EXPECT_TRUE(top.valid);
    // Clipping does not rescue a value that is not finite: even an infinity gives row 0 marked
    // invalid, instead of an end of the lane. Callers have to look at the flag, as 0 is also a
    // real row.
    for (double bad : {std::nan(""), kInf, -kInf}) {
        for (bool clip : {true, false}) {
            SCOPED_TRACE(testing::Message() << bad << (clip ? " clipped" : ""));
            const UI::ScaleValue<int> row = scale.ValueToLaneRow(bad, clip);
            EXPECT_EQ(row.value, 0);
            EXPECT_FALSE(row.valid);
            const UI::ScaleValue<int> pixel = scale.ValueToPixelRounded(0, bad, clip);
            EXPECT_EQ(pixel.value, 0);
            EXPECT_FALSE(pixel.valid);
        }
    }
}

TEST(FreqScaleTest, SetRangeWritesTheParametersQuietlyAndSignalsOnce)
{
    struct Case {
        const char* what;
        Hz range;
        Hz after;
        size_t signals;
    };
    // Every case starts from 200 to 8000 Hz. A span of 0.5 Hz is refused and leaves that range
    // alone, whereas an inverted one is accepted as the empty {1, 0} and signals. Where both ends
    // change there is still one signal, not one per parameter.
    const Case cases[] = {
        {"a new range", {100, 5000}, {100, 5000}, 1},
        {"the same range", {200, 8000}, {200, 8000}, 0},
        {"a span under 1 Hz", {100, 100.5f}, {200, 8000}, 0},
        {"an inverted range empties", {300, 200}, {1, 0}, 1},
        {"the parameters clamp into the limits", {-50, 30000}, {0, 20000}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreqScale scale(String("Freq Scale"), true);
        scale.SetRange({200, 8000});
        SignalLog log;
        log.Watch(scale.rangeChanged, "changed");
        scale.SetRange(c.range);
        EXPECT_EQ(scale.GetRange(), c.after);
        EXPECT_EQ(log.Take().size(), c.signals);
    }
}

TEST(FreqScaleTest, OutsideChangesOfTheParametersSignal)
{
    FreqScale scale(String("Freq Scale"), true);
    scale.SetRange({200, 8000});
    SignalLog log;
    log.Watch(scale.rangeChanged, "changed");
    // Unlike SetRange, writing the parameters directly signals for each of them, hence two signals
    // for this pair.
    scale.GetHighParam()->SetValue(9000);
    scale.GetLowParam()->SetValue(100);
    EXPECT_EQ(scale.GetRange(), (Hz {100, 9000}));
    EXPECT_EQ(log.Take().size(), 2u);

    // New limits clamp the values, which is a change of range.
    scale.SetLimits(500, 5000);
    EXPECT_EQ(scale.GetLimits(), (Hz {500, 5000}));
    EXPECT_EQ(scale.GetRange(), (Hz {500, 5000}));
    EXPECT_FALSE(log.Take().empty());
}

TEST(FreqScaleTest, TypeChangesSignalRangeThenType)
{
    FreqScale scale(String("Freq Scale"), true);
    SignalLog log;
    log.Watch(scale.rangeChanged, "range");
    log.Watch(scale.typeChanged, "type");
    // kMel is already the type of a new scale, so setting it again is silent, and 6 and -1 are
    // ignored without a signal.
    scale.SetScaleType(FreqScale::kMel);
    scale.SetScaleType(6);
    scale.SetScaleType(-1);
    EXPECT_TRUE(log.Take().empty());
    scale.SetScaleType(FreqScale::kLog);
    // The order matters to listeners: the range signal arrives before the type signal, although
    // the range's values were not set here.
    EXPECT_EQ(log.Take(), (Names {"range", "type"}));
    EXPECT_EQ(scale.GetScaleType(), FreqScale::kLog);
}

TEST(FreqScaleTest, SpanAroundKeepsTheAnchorsPlace)
{
    struct Case {
        Hz before;
        float span;
        float anchor;
        Hz after;
    };
    // The anchor keeps its share of the span, counted in hertz even though a new scale is a mel
    // one. 1200 lies 0.2 into 1000 to 2000, so a span of 500 starts at 1200 - 0.2 * 500 = 1100.
    // Near a limit the whole span shifts instead of shrinking: 19990 lies 0.99 in, which would
    // give 16030 to 20030, and becomes 16000 to 20000.
    const Case cases[] = {
        {{1000, 2000}, 500, 1500, {1250, 1750}},
        {{1000, 2000}, 500, 1200, {1100, 1600}},
        // Against the ends of the limits.
        {{0, 100}, 1000, 50, {0, 1000}},
        {{19000, 20000}, 4000, 19990, {16000, 20000}},
        // No wider than the limits.
        {{1000, 2000}, 50000, 1500, {0, 20000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.span << " around " << c.anchor);
        FreqScale scale(String("Freq Scale"), true);
        scale.SetRange(c.before);
        scale.SetSpanAround(c.span, c.anchor);
        EXPECT_EQ(scale.GetRange(), c.after);
    }
}

TEST(FreqScaleTest, ScrollPixelsPansAndStopsAtTheLimits)
{
    // The cases all show 1000 Hz over 100.9998 pixel units, so a pixel is worth about 9.901 Hz and
    // 10 pixels move the range by about 99 Hz.
    constexpr double kHzPerPixel = 1000 / 100.9998;
    struct Case {
        bool inverted;
        Hz before;
        double distance;
        double low;
        double high;
    };
    // In the third case 20 pixels are about 198 Hz, which would take the low end to -98; the pan
    // stops at 0 and the high end stops with it at 1000.
    const Case cases[] = {
        // Dragging down moves a normal lane's frequencies down, an inverted one's up.
        {false, {1000, 2000}, 10, 1000 - 10 * kHzPerPixel, 2000 - 10 * kHzPerPixel},
        {true, {1000, 2000}, 10, 1000 + 10 * kHzPerPixel, 2000 + 10 * kHzPerPixel},
        // The span in pixels is kept against either limit.
        {false, {100, 1100}, 20, 0, 1000},
        {true, {18900, 19900}, 20, 19000, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << (c.inverted ? " inverted" : ""));
        FreqScale scale(String("Freq Scale"), c.inverted);
        OneLane(scale, FreqScale::kLinear, c.before);
        scale.ScrollPixels(c.distance);
        EXPECT_NEAR(scale.GetRange().first, c.low, 0.01);
        EXPECT_NEAR(scale.GetRange().last, c.high, 0.01);
    }

    // A range that already fills the limits has no room to pan, so the scroll must change nothing
    // and stay silent.
    FreqScale whole(String("Freq Scale"), true);
    OneLane(whole, FreqScale::kLinear, {0, 20000});
    SignalLog log;
    log.Watch(whole.rangeChanged, "changed");
    whole.ScrollPixels(10);
    EXPECT_EQ(whole.GetRange(), (Hz {0, 20000}));
    EXPECT_TRUE(log.Take().empty());
}
