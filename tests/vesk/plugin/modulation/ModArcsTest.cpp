/*
 * Checks the arithmetic behind the modulation arcs: the span a parameter can reach for a scaling,
 * range and amount, the decibel conversion, the dot's pixel position and the names accepted as
 * sources. The logarithmic, cube root and mirrored scalings are compared with Expected, a second
 * implementation in double precision, through ExpectNear. Linear spans, dots and names are
 * compared with literal results. An absent end of a span is a result of its own, so presence is
 * compared as well as value.
 */
#include "vesk/modulation/ModArcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

namespace Arcs = UI::ModArcs;

// The rules of the slot arcs in double precision: the higher and lower modulated values.
struct Model {
    // An empty end means that the arc stops at the current value on that side and has no modulated
    // value there.
    std::optional<double> high, low;
};

// Near zero this returns a huge finite negative number where log10 would give minus infinity, so
// later sums stay finite. Callers must pass no clearly negative number, for which log10 gives NaN;
// the offset k in Expected sees to that.
double Lg(double x)
{
    return std::fabs(x) < 1e-36 ? -1e35 : std::log10(x);
}
// The root keeps the sign, so Root(-8) is -2 and ranges that cross zero work.
double Root(double x)
{
    return x < 0 ? -std::cbrt(-x) : std::cbrt(x);
}
// Values under 2^-63 sit at the floor of -400, and so do zero and negatives, for which the
// logarithm has no finite value.
double Db(double y)
{
    return y >= std::ldexp(1.0, -63) ? 20.0 * std::log10(y) : -400.0;
}

// Works out the ends of the arc for one case. The amount a is a signed fraction of the range,
// measured on the scaled axis. Bipolar modulation swings both ways by its magnitude, so the sign
// does not matter there; otherwise the sign picks the side.
Model Expected(int scaling, bool bipolar, double v, double lo, double hi, double a)
{
    const double m = std::fabs(a);
    switch (scaling) {
    case Arcs::kLog: {
        // A range that reaches zero or below is shifted so that its lower end lands on a tenth of
        // its width: 0 to 100 gives k = 10, and the logarithm then runs from 10 to 110.
        const double k = lo <= 0 ? (hi - lo) / 10 - lo : 0;
        // L is the range in decades. For 1000 in 20 to 20000 it is 3, so a = 0.25 gives 10^3.75,
        // about 5623, and a = -0.5 gives 10^1.5, about 31.6.
        const double g = Lg(v + k), L = Lg(hi + k) - Lg(lo + k);
        if (bipolar) {
            return {std::pow(10, g + m * std::max(L, 0.0)) - k, std::pow(10, g - m * std::max(L, 0.0)) - k};
        }
        return a > 0 ? Model {std::pow(10, g + a * L) - k, {}} : Model {{}, std::pow(10, g - m * L) - k};
    }
    case Arcs::kCbrt: {
        // For 8 in 0 to 64 the roots are r = 2 and C = 4, so a = 0.25 gives 3 cubed, 27, and a =
        // -0.25 gives 1.
        const double C = std::max(Root(hi) - Root(lo), 0.0), r = Root(v);
        const auto cube = [](double x) { return x * x * x; };
        if (bipolar)
            return {cube(r + m * C), cube(r - m * C)};
        return a > 0 ? Model {cube(r + a * C), {}} : Model {{}, cube(r - m * C)};
    }
    default: {
        const double lin = v < -400 ? 0 : std::pow(10, v / 20);
        // The sum is made on linear gains and turned back into decibels. A top of 6 dB is a gain
        // of 1.995, rounded to 2, so -6 dB with a = 0.5 becomes 0.501 + 1, about 3.5 dB. With a =
        // -0.5 the gain falls below zero and lands on the floor.
        const double R = hi < -400 ? 0 : std::round(std::pow(10, hi / 20));
        if (bipolar)
            return {Db(lin + m * R), Db(lin - m * R)};
        // Unlike the other scalings, a one-sided span here carries both ends, one of them being
        // the current value after its trip through linear gain.
        return a > 0 ? Model {Db(lin + a * R), Db(lin)} : Model {Db(lin), Db(lin + a * R)};
    }
    }
}

void ExpectNear(std::optional<float> got, std::optional<double> want)
{
    ASSERT_EQ(got.has_value(), want.has_value());
    if (want) {
        // The tolerance grows with the result because the code under test works in float: at 5623
        // it is about 0.56, near zero 0.001.
        EXPECT_NEAR(*got, *want, 1e-3 + 1e-4 * std::fabs(*want));
    }
}

TEST(ModArcs, ScaledSpansFollowTheDoubleModel)
{
    const struct {
        int scaling;
        bool bipolar;
        float v, lo, hi, a;
    } cases[] = {
        {Arcs::kLog, false, 1000, 20, 20000, 0.25f},  {Arcs::kLog, false, 1000, 20, 20000, -0.5f},
        {Arcs::kLog, true, 1000, 20, 20000, 0.25f},   {Arcs::kLog, true, 5, 0, 100, -0.3f}, // offset k for lo <= 0
        {Arcs::kLog, false, 0.5f, -1, 1, 1.0f},       {Arcs::kCbrt, false, 8, 0, 64, 0.25f},
        {Arcs::kCbrt, false, 8, 0, 64, -0.25f},       {Arcs::kCbrt, true, 1, -8, 8, 0.5f},
        {Arcs::kCbrt, true, -1, -8, 8, -0.75f}, // negative bases
        {Arcs::kMirrorLog, false, -6, -500, 6, 0.5f}, {Arcs::kMirrorLog, false, -6, -500, 6, -0.5f},
        {Arcs::kMirrorLog, true, 0, -500, 6, 0.25f},  {Arcs::kMirrorLog, false, -450, -500, 6, 0.25f}, // m = 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scaling << " " << c.bipolar << " v " << c.v << " a " << c.a);
        const auto span = Arcs::ModulatedSpan(c.scaling, c.bipolar, c.v, c.lo, c.hi, c.a);
        ASSERT_TRUE(span);
        const Model want = Expected(c.scaling, c.bipolar, c.v, c.lo, c.hi, c.a);
        ExpectNear(span->high, want.high);
        ExpectNear(span->low, want.low);
    }
}

TEST(ModArcs, LinearSpansAndScalingsWithoutArcs)
{
    const auto up = Arcs::ModulatedSpan(Arcs::kLinear, false, 50, 0, 100, 0.25f);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->high, 75.0f);
    EXPECT_FALSE(up->low); // at the current value
    const auto down = Arcs::ModulatedSpan(Arcs::kLinear, false, 50, 0, 100, -0.25f);
    EXPECT_FALSE(down->high);
    EXPECT_EQ(down->low, 25.0f);
    // The amount is negative, yet both ends lie 25 from the value: a bipolar span uses the
    // magnitude.
    const auto both = Arcs::ModulatedSpan(Arcs::kLinear, true, 50, 0, 100, -0.25f);
    EXPECT_EQ(both->high, 75.0f);
    EXPECT_EQ(both->low, 25.0f);
    const auto reversed = Arcs::ModulatedSpan(Arcs::kLinear, true, 50, 100, 0, 0.5f);
    EXPECT_EQ(reversed->high, 50.0f); // no width when the range is upside down
    // These scalings have no arc at all: the whole span is absent, not just an end of it.
    for (int scaling : {2, 3, 4, 6})
        EXPECT_FALSE(Arcs::ModulatedSpan(scaling, false, 0.5f, 0, 1, 0.5f)) << scaling;
}

TEST(ModArcs, DecibelsAndDotPoints)
{
    EXPECT_FLOAT_EQ(Arcs::Decibels(1.0f), 0.0f);
    EXPECT_NEAR(Arcs::Decibels(0.5f), -6.0206f, 1e-4);
    for (float y : {0.0f, -1.0f, 1e-20f, std::nanf("")})
        EXPECT_EQ(Arcs::Decibels(y), -400.0f) << y;
    // The threshold itself still converts: 2^-63 is about -379.3 dB, clearly above the floor.
    EXPECT_GT(Arcs::Decibels(0x1p-63f), -400.0f);
    // 225 degrees at the radius 15 round (20, 30): 9.3934 and 40.6066, truncated.
    EXPECT_EQ(Arcs::OnCircle(3.9269909f, 20, 30, 15), (Arcs::DotPoint {9, 40}));
    // Minus 45 degrees gives an offset of 10.607 each way. Screen rows grow downward, so the sine
    // is subtracted: (30.6, 40.6), cut to (30, 40).
    EXPECT_EQ(Arcs::OnCircle(-0.7853982f, 20, 30, 15), (Arcs::DotPoint {30, 40}));
    EXPECT_EQ(Arcs::OnCircle(3.14159265f, 5, 5, 10.5f), (Arcs::DotPoint {-5, 5})); // -5.5 toward zero
}

TEST(ModArcs, OnlySourceNamesAssign)
{
    for (const char* name : {"None", "LFO0", "LFO4", "ENV0", "ENV4", "Macro1", "Macro8", "Velocity", "KeyTracking",
                             "Aftertouch", "ModWheel"})
        EXPECT_TRUE(Arcs::IsAssignableName(String(name))) << name;
    // Near misses of valid names: an index past the last one, a missing digit, wrong case, a
    // trailing space or newline, and a menu entry that is no source. The match must be exact over
    // the whole text.
    for (const char* text : {"", "LFO5", "LFO", "ENV9", "Macro0", "Macro9", "Macro10", "lfo1", "LFO1 ", "Clear",
                             "Key Tracking", "LFO0\n", "../LFO1"})
        EXPECT_FALSE(Arcs::IsAssignableName(String(text))) << text;
}

} // namespace
