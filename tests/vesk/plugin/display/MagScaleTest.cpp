/*
 * Checks a decibel scale: the conversions between decibels, magnitudes and picture levels, the
 * rules for changing its range and defaults, and the colour it gives a level. Each test works on
 * fresh scales, and a SignalLog counts the signals, so a change that should stay silent is caught
 * as well as a missing signal.
 */
#include "SignalLog.h"

#include "vesk/display/MagScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using DisplayTest::SignalLog;
using Db = value_range<float>;
using UI::MagScale;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(MagScaleTest, DecibelsAndMagnitudes)
{
    struct Case {
        double dB;
        double linear;
    };
    for (const Case c : {Case {0, 1}, Case {-20, 0.1}, Case {20, 10}, Case {-6.0206, 0.5}, Case {-400, 1e-20}}) {
        SCOPED_TRACE(c.dB);
        EXPECT_NEAR(MagScale::DbToLinear(c.dB), c.linear, c.linear * 1e-5);
        EXPECT_NEAR(MagScale::LinearToDb(c.linear), c.dB, 1e-4);
    }
    EXPECT_EQ(MagScale::DbToLinear(-500), 0.0);
    EXPECT_EQ(MagScale::LinearToDb(0), -400.0);
    // 2^-47 already reads as the -400 dB floor, although its logarithm would give about -283 dB;
    // 2^-46, about -277 dB, is above the floor.
    EXPECT_EQ(MagScale::LinearToDb(std::ldexp(1.0, -47)), -400.0);
    EXPECT_GT(MagScale::LinearToDb(std::ldexp(1.0, -46)), -400.0);
    EXPECT_EQ(MagScale::LinearToDb(-1), -400.0);
    EXPECT_EQ(MagScale::LinearToDb(std::nan("")), -400.0);
}

TEST(MagScaleTest, LevelsPutHighDecibelsOnTop)
{
    MagScale scale(String("Mag Scale"));
    scale.SetLevels(101);
    EXPECT_EQ(scale.GetRange(), (Db {-120, 0}));
    struct Case {
        double dB;
        double level;
    };
    // For 101 levels the range runs from -0.4999 to 100.4999, almost half a level beyond the outer
    // centres, so -60 dB gives -0.4999 + 100.9998 / 2 = 50.
    for (const Case c : {Case {0, -0.4999}, Case {-120, 100.4999}, Case {-60, 50}}) {
        SCOPED_TRACE(c.dB);
        EXPECT_NEAR(scale.DbToLevel(c.dB, false), c.level, 1e-9);
        EXPECT_NEAR(scale.ValueToPixel(c.dB, false), c.level, 1e-9);
        EXPECT_NEAR(scale.LevelToDb(c.level, false), c.dB, 1e-9);
        EXPECT_NEAR(scale.PixelToValue(c.level, false), c.dB, 1e-9);
        EXPECT_NEAR(scale.LinearToLevel(MagScale::DbToLinear(c.dB), false), c.level, 1e-6);
        EXPECT_NEAR(scale.LevelToLinear(c.level, false), MagScale::DbToLinear(c.dB), 1e-9);
    }
    // Clamped, a level stops at 0 and 100, the outer centres, while a decibel value stops at the
    // ends of the range.
    EXPECT_EQ(scale.DbToLevel(10, true), 0.0);
    EXPECT_EQ(scale.DbToLevel(-200, true), 100.0);
    EXPECT_EQ(scale.LevelToDb(-5, true), 0.0);
    EXPECT_EQ(scale.LevelToDb(200, true), -120.0);
}

TEST(MagScaleTest, SetRangeRefusesNarrowSpansAndEmptiesInvertedOnes)
{
    struct Case {
        const char* what;
        Db range;
        bool force;
        bool emit;
        Db after;
        size_t signals;
    };
    // Each case starts from the default range of -120 to 0. {1, 0} is the empty range, so an
    // inverted request counts as a change and signals, while a span of 0.5 dB leaves the old range
    // and stays silent.
    const Case cases[] = {
        {"a new range", {-90, -10}, false, true, {-90, -10}, 1},
        {"without emitting", {-90, -10}, false, false, {-90, -10}, 0},
        {"the same range", {-120, 0}, false, true, {-120, 0}, 0},
        {"the same range forced", {-120, 0}, true, true, {-120, 0}, 1},
        {"a span under 1 dB", {-50, -49.5f}, false, true, {-120, 0}, 0},
        {"an inverted range empties", {0, -10}, false, true, {1, 0}, 1},
        {"the parameters clamp", {-1000, 500}, false, true, {-400, 100}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MagScale scale(String("Mag Scale"));
        SignalLog log;
        log.Watch(scale.rangeChanged, "changed");
        scale.SetRange(c.range, c.force, c.emit);
        EXPECT_EQ(scale.GetRange(), c.after);
        EXPECT_EQ(log.Take().size(), c.signals);
        EXPECT_FALSE(scale.GetHighParam()->IsGrabbed());
    }
}

TEST(MagScaleTest, ParametersChangedFromOutsideSignalAndDefaultsStayInRange)
{
    MagScale scale(String("Mag Scale"));
    SignalLog log;
    log.Watch(scale.rangeChanged, "changed");
    scale.GetLowParam()->SetValue(-90);
    EXPECT_EQ(scale.GetRange(), (Db {-90, 0}));
    EXPECT_EQ(log.Take().size(), 1u);

    scale.SetDefaultRange(-100, -3);
    EXPECT_EQ(scale.GetLowParam()->GetDefaultValue(), -100.0f);
    EXPECT_EQ(scale.GetHighParam()->GetDefaultValue(), -3.0f);
    // Unlike SetRange, which clamps to -400 and 100, a pair of defaults out of range is refused
    // whole and the earlier pair stays.
    scale.SetDefaultRange(-500, 200);
    EXPECT_EQ(scale.GetLowParam()->GetDefaultValue(), -100.0f);
    EXPECT_EQ(scale.GetHighParam()->GetDefaultValue(), -3.0f);
}

TEST(MagScaleTest, ColourMapChanges)
{
    MagScale scale(String("Mag Scale"));
    SignalLog log;
    log.Watch(scale.typeChanged, "type");
    EXPECT_EQ(scale.GetColourMap(), 1);
    // Neither the current map nor the refused indices 8 and -1 count as a change.
    scale.SetColourMap(1);
    scale.SetColourMap(8);
    scale.SetColourMap(-1);
    EXPECT_TRUE(log.Take().empty());
    scale.SetColourMap(3);
    EXPECT_EQ(log.Take().size(), 1u);
    EXPECT_EQ(scale.GetColourMap(), 3);
    EXPECT_NEAR(scale.GetColourTable().green[77], 77.0f, 1e-3f);
}

TEST(MagScaleTest, ColoursOfDecibels)
{
    MagScale scale(String("Mag Scale"));
    scale.SetColourMap(3);
    struct Case {
        double dB;
        uint32_t colour;
    };
    // -60 dB is halfway, 255 * 0.5 = 127.5, and rounds up to 0x80 in each channel. Values outside
    // the range take the colour of the nearer end.
    const Case cases[] = {
        {0, 0xFFFFFFFF},
        {-120, 0xFF000000},
        {-60, 0xFF808080},
        {30, 0xFFFFFFFF},
        {-300, 0xFF000000},
        // NaN goes where +Inf goes, the top of the table.
        {kInf, 0xFFFFFFFF},
        {std::nan(""), 0xFFFFFFFF},
        {-kInf, 0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dB);
        EXPECT_EQ(scale.ColourForDb(c.dB), c.colour);
    }

    // A range of no width shows every value in the table's first colour.
    scale.GetHighParam()->SetValue(-120);
    for (double dB : {-120.0, 0.0, 50.0})
        EXPECT_EQ(scale.ColourForDb(dB), 0xFF000000u);

    // The default map runs from its black to its last stop, 255, 255, 249.
    MagScale cyan(String("Mag Scale"));
    EXPECT_EQ(cyan.ColourForDb(-120), 0xFF000000u);
    EXPECT_EQ(cyan.ColourForDb(0) & 0xFFFF00u, 0xFFFF00u);
    EXPECT_NEAR(int(cyan.ColourForDb(0) & 0xFF), 249, 1);
}
