/*
 * Checks the distortion element and its tone control against expected values held in tables or
 * worked out from formulas, and against a second element run with rest skipping turned off. The
 * audio tests set parameters first, push tones through Process in blocks with RunBlocks, and judge
 * either the settled tail of the output or its exact samples. The others read the curves, the gain
 * state or the reducer period directly. Order matters throughout: a parameter set before the first
 * block takes effect differently from one set after it.
 */
#include "vesk/effects/Distortion.h"

#include "dsp/blocks/SvfShelf.h"

#include "vesk/plugin/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace {

using DSP::Distortion::Distortion;
using namespace EffectTest;

constexpr float kRate = 48000.0f;

// One row of the gain table: at this type and amount, the gain before the shaper and the make-up
// gain after it, both in dB. Their sum is the expected small-signal gain, so Tube at 50 gives 30 -
// 8 = 22 dB.
struct GainCase {
    uint32_t type;
    float amount;
    double preDb;
    double postDb;
};

// Small-signal gain: pre-gain, the shaper's slope at 0 (1 for all three to within 0.02 dB)
// and the make-up gain, measured on a 1 kHz tone that stays in the shaper's linear part.
TEST(DistortionTest, SmallSignalGainFollowsTheGainTable)
{
    const GainCase cases[] = {
        {Distortion::kTube, 0.0f, 10.0, -4.0},       {Distortion::kTube, 50.0f, 30.0, -8.0},
        {Distortion::kTube, 100.0f, 50.0, -12.0},    {Distortion::kSaturate, 0.0f, 0.0, 0.0},
        {Distortion::kSaturate, 50.0f, 20.0, -4.0},  {Distortion::kSaturate, 100.0f, 40.0, -8.0},
        {Distortion::kClipping, 0.0f, 0.0, 0.0},     {Distortion::kClipping, 50.0f, 20.0, -4.5},
        {Distortion::kClipping, 100.0f, 40.0, -9.0},
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " amount " << c.amount);
        Host host;
        Distortion element(&host, kRate, 0);
        // Parameter 2 is the type and 0 the amount; 1, used further down, is Tone.
        element.SetEnumParamValue(kProcessing, 2, c.type);
        element.SetFloatParamValue(kProcessing, 0, c.amount);
        // Dividing by the pre-gain puts the same 0.02 peak at the shaper in each case. At 40 dB
        // the input peak is 0.02 / 100 = 0.0002. A fixed input level would leave the linear part
        // at high amounts.
        const double amplitude = 0.02 / std::pow(10.0, c.preDb / 20.0);
        Channels channels {Sine(24000, 1000.0, kRate, amplitude)};
        RunBlocks(element, channels);
        // Only the second half is measured, which leaves the start-up transient out. Its 12000
        // frames hold exactly 250 cycles of 1 kHz, so the correlation has no error from a partial
        // cycle.
        const double out = ToneAmplitude(channels[0], 1000.0, kRate, 12000, 12000);
        EXPECT_NEAR(Db(out / amplitude), c.preDb + c.postDb, 0.1);
    }
}

// The analog shelves the two sections are the bilinear images of, at the section's own
// tangent approximation: low H = (s^2 + k A^2 s + A^4) / (s^2 + k s + 1) at g / A, high
// H = (A^4 s^2 + k A^2 s + 1) / (s^2 + k s + 1) at g A, with A^4 the shelf gain.
double ToneResponseDb(double hz, double tone, double rate)
{
    const double t = tone / 100.0;
    // Tone 0 gives A^4 = 10^0.3, about +6 dB; Tone 100 gives -6 dB. At Tone 50 both exponents are
    // zero, so both shelves are flat.
    const double lowA = std::pow(10.0, (3.0 - 6.0 * t) / 40.0);
    const double highA = std::pow(10.0, (20.0 * t - 10.0) / 40.0);
    const double k = std::sqrt(2.0);
    // The bilinear transform maps the digital frequency to this tangent, so it is taken exactly
    // here. Only the corner below uses the section's approximation, which keeps that
    // approximation's error in the reference too.
    const double w = std::tan(std::numbers::pi * hz / rate);
    auto shelf = [&](double corner, double A, bool high) {
        const double g = DSP::SvfShelf::TanApprox(std::numbers::pi * corner / rate) * (high ? A : 1.0 / A);
        const std::complex<double> s(0.0, w / g);
        const std::complex<double> den = s * s + k * s + 1.0;
        const double A2 = A * A;
        const std::complex<double> num = high ? A2 * A2 * s * s + k * A2 * s + 1.0 : s * s + k * A2 * s + A2 * A2;
        return std::abs(num / den);
    };
    return Db(shelf(200.0, lowA, false) * shelf(4000.0, highA, true));
}

TEST(DistortionTest, ToneControlMatchesTheTwoShelves)
{
    for (const double tone : {0.0, 25.0, 50.0, 100.0}) {
        for (const double hz : {30.0, 200.0, 1000.0, 4000.0, 15000.0}) {
            SCOPED_TRACE(testing::Message() << "tone " << tone << " at " << hz << " Hz");
            // A fresh control for each frequency, so no filter state carries over from the tone
            // before.
            DSP::Filter::ToneControl control(kRate);
            std::vector<float> x = Sine(48000, hz, kRate, 0.1);
            for (float& v : x)
                v = control.Process(v, float(tone));
            const double measured = Db(ToneAmplitude(x, hz, kRate, 24000, 24000) / 0.1);
            EXPECT_NEAR(measured, ToneResponseDb(hz, tone, kRate), 0.05);
            // At the middle setting the response is also checked against plain 0 dB, without
            // relying on the formula.
            if (tone == 50.0) {
                EXPECT_NEAR(measured, 0.0, 0.1);
            }
        }
    }
    // The ends of the knob: +6 dB under 200 Hz and -20 dB over 4 kHz at Tone 0.
    EXPECT_NEAR(ToneResponseDb(20.0, 0.0, kRate), 6.0, 0.2);
    // These limits test ToneResponseDb itself, which the loop above takes as its reference.
    EXPECT_NEAR(ToneResponseDb(20000.0, 0.0, kRate), -20.0, 0.5);
    EXPECT_NEAR(ToneResponseDb(20.0, 100.0, kRate), -6.0, 0.2);
}

struct CurveCase {
    bool scream;
    float x;
    double value; // in 1/32767 units
};

TEST(DistortionTest, CurvesReadTheirBreakpointsAndInterpolate)
{
    // Breakpoints lie at multiples of 1/860. 62/860 is halfway between 0 and 124/860, so linear
    // interpolation gives (-2230.215 + 22816.811) / 2 = 10293.298. Inputs beyond 1 or -1 hold the
    // end value, as 3.5 and -7 show.
    const CurveCase cases[] = {
        {false, 0.0f, -2230.215},
        {false, 124.0f / 860.0f, 22816.811},
        {false, 62.0f / 860.0f, (-2230.215 + 22816.811) / 2.0},
        {false, 1.0f, 20243.486},
        {false, 3.5f, 20243.486},
        {false, -44.0f / 860.0f, 7033.754},
        {false, -158.0f / 860.0f, 15096.838},
        {false, -1.0f, 11837.293},
        {true, 150.0f / 860.0f, 27791.904},
        {true, 1.0f, 27620.352},
        {true, -0.5f, (-2230.215 + 10464.854) / 2.0},
        {true, -7.0f, 10464.854},
    };
    Host host;
    Distortion element(&host, kRate, 0);
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.scream ? "B" : "A") << " at " << c.x);
        const auto& curve = c.scream ? element.GetCurveB() : element.GetCurveA();
        EXPECT_NEAR(Distortion::ShapeCurve(curve, c.x), c.value / 32767.0, 2e-6);
    }
    // The offset cancels the curves' value at zero; a negative full-scale input is not mirrored.
    EXPECT_NEAR(Distortion::ShapeCurve(element.GetCurveA(), 0.0f) + Distortion::kCurveOffset, 0.0, 1e-6);
    // 11837.293 / 32767 = 0.3613, plus the offset 0.0681, gives 0.4293: a negative input comes out
    // positive.
    EXPECT_NEAR(Distortion::ShapeCurve(element.GetCurveA(), -1.0f) + Distortion::kCurveOffset, 0.4293, 1e-4);
    EXPECT_EQ(Distortion::ShapeClipping(0.0009f), 0.0f);
    EXPECT_EQ(Distortion::ShapeClipping(-0.0009f), 0.0f);
}

TEST(DistortionTest, NonFiniteInputLeavesTheOutputFinite)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (uint32_t type = 0; type <= Distortion::kAliasing; ++type) {
        SCOPED_TRACE(type);
        Host host;
        Distortion element(&host, kRate, 1);
        element.SetEnumParamValue(kProcessing, 2, type);
        element.SetFloatParamValue(kProcessing, 0, 60.0f);
        Channels channels {Sine(2048, 440.0, kRate, 0.5), Sine(2048, 440.0, kRate, 0.5)};
        // NaN goes to channel 0 at frame 100, +infinity to channel 1 at frame 400 and -infinity to
        // channel 0 at frame 700, each in a different 64-frame block.
        for (int i = 0; i < 3; ++i)
            channels[i % 2][100 + 300 * i] = bad[i];
        RunBlocks(element, channels, 64);
        for (const auto& channel : channels) {
            for (float v : channel)
                ASSERT_TRUE(std::isfinite(v));
        }
        // Finite output alone could be mere silence. The tone must still be there in the second
        // half, after the last bad sample at frame 700.
        EXPECT_GT(ToneAmplitude(channels[0], 440.0, kRate, 1024, 1024), 0.01);
    }
}

TEST(DistortionTest, GainsJumpUntilTheFirstBlockThenGlide)
{
    Host host;
    Distortion element(&host, kRate, 0);
    // 10 dB, about 3.162, which is the gain table's pre-gain for Tube at amount 0.
    const float tubePre = float(std::pow(10.0, 0.5));
    EXPECT_FLOAT_EQ(element.GetPreGain().current, tubePre);
    element.SetEnumParamValue(kProcessing, 2, Distortion::kSaturate);
    EXPECT_FLOAT_EQ(element.GetPreGain().current, 1.0f); // no block processed yet: at once

    // A single block of silence is enough to end the state in which gains jump.
    Channels channels {std::vector<float>(32, 0.0f)};
    RunBlocks(element, channels);
    element.SetEnumParamValue(kProcessing, 2, Distortion::kTube);
    channels[0].assign(2400, 0.0f); // 50 ms: one time constant
    RunBlocks(element, channels);
    // An exponential glide covers 1 - 1/e, about 63.2 %, of the way in one time constant: 1 +
    // 2.162 * 0.632 = 2.367.
    const float expected = 1.0f + (tubePre - 1.0f) * float(1.0 - std::exp(-1.0));
    EXPECT_NEAR(element.GetPreGain().current, expected, 0.01f);

    // Reset brings back the state before the first block, so the next type change jumps again.
    element.Reset();
    element.SetEnumParamValue(kProcessing, 2, Distortion::kSaturate);
    EXPECT_FLOAT_EQ(element.GetPreGain().current, 1.0f);
}

TEST(DistortionTest, AmountSetsTheReducerPeriod)
{
    Host host;
    Distortion element(&host, kRate, 0);
    element.SetEnumParamValue(kProcessing, 2, Distortion::kAliasing);
    // The periods fit 1 + 0.31 * amount rounded to the nearest integer: 50 gives 16.5 and so 17, 1
    // gives 1.31 and so 1, 2 gives 1.62 and so 2.
    const std::pair<float, uint32_t> cases[] = {{0.0f, 1}, {50.0f, 17}, {100.0f, 32}, {1.0f, 1}, {2.0f, 2}};
    for (const auto& [amount, period] : cases) {
        element.SetFloatParamValue(kProcessing, 0, amount);
        element.MarkNotClean();
        element.Reset(); // takes up the pending period
        EXPECT_EQ(element.GetReducer().GetPeriod(), period) << amount;
    }
}

} // namespace

// A tone, a silence (with the tone knob moved inside it, so the rest has to be found
// again), then the tone again: a distortion that skips silent blocks once a silent sample
// has left its state unchanged matches one that runs every block, sample for sample.
TEST(DistortionTest, SkippingSilentBlocksAtRestChangesNothing)
{
    struct Case {
        uint32_t type;
        uint32_t block;
        bool rests; // whether the silence reaches a fixed point (a curve leaves a DC remainder)
    };
    const Case cases[] = {{Distortion::kTube, 32, true},
                          {Distortion::kClipping, 37, true},
                          {Distortion::kScream, 64, false},
                          {Distortion::kAliasing, 32, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        Host host;
        Distortion fast(&host, kRate, 1);
        Distortion full(&host, kRate, 1);
        // This element is the reference: it processes the silent blocks too.
        full.SetRestSkipping(false);
        for (Distortion* element : {&fast, &full}) {
            element->SetEnumParamValue(kProcessing, 2, c.type);
            element->SetFloatParamValue(kProcessing, 0, 70.0f);
        }
        // The silence lasts 20 s, and the knob moves at its middle, leaving about 10 s on either
        // side to come to rest.
        const std::size_t sound = 6000, silence = 20 * 48000;
        Channels a(2, std::vector<float>(sound + silence + sound, 0.0f));
        for (std::size_t ch = 0; ch < 2; ++ch) {
            const std::vector<float> tone = Sine(sound, 220.0 * double(ch + 1), kRate, 0.5);
            std::copy(tone.begin(), tone.end(), a[ch].begin());
            std::copy(tone.begin(), tone.end(), a[ch].begin() + std::ptrdiff_t(sound + silence));
        }
        Channels b = a;
        // Renders frames [from, to) through both elements, each in its own buffer. The slice is
        // copied out and back because RunBlocks starts at frame 0 of what it is given. The element
        // keeps its state between calls, so the ranges must follow one another without gaps.
        const auto run = [&](std::size_t from, std::size_t to) {
            for (auto [element, render] : {std::pair {&fast, &a}, std::pair {&full, &b}}) {
                Channels part(2);
                for (std::size_t ch = 0; ch < 2; ++ch)
                    part[ch].assign((*render)[ch].begin() + std::ptrdiff_t(from),
                                    (*render)[ch].begin() + std::ptrdiff_t(to));
                RunBlocks(*element, part, c.block);
                for (std::size_t ch = 0; ch < 2; ++ch)
                    std::copy(part[ch].begin(), part[ch].end(), (*render)[ch].begin() + std::ptrdiff_t(from));
            }
        };
        const std::size_t knob = sound + silence / 2;
        run(0, knob);
        EXPECT_EQ(fast.IsAtRest(), c.rests);
        for (Distortion* element : {&fast, &full})
            element->SetFloatParamValue(kProcessing, 1, 80.0f); // Tone
        // One frame is enough to show that the knob change ends the rest, before the element can
        // settle again.
        run(knob, knob + 1);
        EXPECT_FALSE(fast.IsAtRest());
        run(knob + 1, sound + silence);
        EXPECT_EQ(fast.IsAtRest(), c.rests);
        run(sound + silence, a[0].size());
        EXPECT_FALSE(fast.IsAtRest());
        // Equality is exact, with no tolerance, because skipping must not alter even the last bit
        // of a sample's value. The first mismatch ends the test.
        for (std::size_t ch = 0; ch < 2; ++ch)
            for (std::size_t i = 0; i < a[ch].size(); ++i)
                ASSERT_EQ(a[ch][i], b[ch][i]) << "channel " << ch << " frame " << i;
    }
}
