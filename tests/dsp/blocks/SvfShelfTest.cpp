/*
 * Checks a state-variable shelf filter against closed formulas: the tangent approximation first,
 * then unity settings, then the full frequency response, measured by feeding an impulse and
 * summing its Fourier terms at chosen bins. The filters carry state from sample to sample, so each
 * comparison starts from new instances or a cleared one. The last test sends two channels through
 * the paired low-then-high call and demands the same bits as one-sample calls made in the same
 * order.
 */
#include "dsp/blocks/SvfShelf.h"

#include "dsp/blocks/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

using DSP::SvfShelf;
using Complex = std::complex<double>;

TEST(SvfShelfTest, TangentApproximation)
{
    // The sweep starts above zero because the ratio would divide by tan(0) = 0, and stops at 1.4,
    // short of the pole at pi / 2, about 1.571.
    for (double f = 1e-4; f <= 1.4; f += 0.01)
        EXPECT_NEAR(SvfShelf::TanApprox(f) / std::tan(f), 1.0, 1e-4) << f;
    EXPECT_NEAR(SvfShelf::TanApprox(1e-6) / 1e-6, 1.0, 1e-4);
    // Only the size is checked, since an approximation may place its pole on either side of pi / 2
    // and so flip the sign.
    EXPECT_GT(std::fabs(SvfShelf::TanApprox(std::numbers::pi / 2.0 - 1e-12)), 1e9);
}

TEST(SvfShelfTest, UnitGainFactorPassesTheSignal)
{
    const std::vector<float> x = DSPTest::Noise(500, 4);
    SvfShelf low(48000.0), high(48000.0);
    for (float v : x) {
        EXPECT_NEAR(low.LowShelfStep(v, 200.0, 0.7, 1.0), v, 1e-6);
        EXPECT_NEAR(high.HighShelfStep(v, 4000.0, 0.7, 1.0), v, 1e-6);
    }
}

// The analog shelves mapped by the bilinear transform with the section's own g:
// s = j tan(w / 2) / g, low (s^2 + k d^2 s + d^4) / (s^2 + k s + 1) with g / d,
// high (d^4 s^2 + k d^2 s + 1) / (s^2 + k s + 1) with g d.
Complex Expected(bool highShelf, double w, double g, double k, double d)
{
    // At s = 0 the low shelf gives d^4 and the high shelf 1; for large s the two swap. With d = 1
    // numerator and denominator are equal, so the response is flat.
    const double d2 = d * d;
    const Complex s(0.0, std::tan(w / 2.0) / (highShelf ? g * d : g / d));
    const Complex den = s * s + k * s + 1.0;
    return highShelf ? (d2 * d2 * s * s + k * d2 * s + 1.0) / den : (s * s + k * d2 * s + d2 * d2) / den;
}

TEST(SvfShelfTest, ResponseMatchesTheBilinearShelf)
{
    struct Case {
        bool high;
        double corner, k, d;
    };
    const double rate = 44100.0;
    const int n = 16384;
    for (const Case& c : {Case {false, 200.0, 0.7, 1.3}, Case {false, 1000.0, 1.4, 0.6}, Case {true, 4000.0, 0.7, 1.2},
                          Case {true, 8000.0, 1.0, 0.8}}) {
        SvfShelf shelf(rate);
        std::vector<float> h(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const float x = i == 0 ? 1.0f : 0.0f;
            h[size_t(i)] = c.high ? shelf.HighShelfStep(x, c.corner, c.k, c.d)
                                  : shelf.LowShelfStep(x, c.corner, c.k, c.d);
        }
        // Taking g from the approximation rather than from std::tan keeps the approximation's own
        // error out of the 1e-4 tolerance below.
        const double g = SvfShelf::TanApprox(std::numbers::pi * c.corner / rate);
        // Bins are 44100 / 16384 = 2.69 Hz apart, so 74 lies near 199 Hz and 1500 near 4037 Hz,
        // close to two of the corners, while 0 and 8191 take in both ends.
        for (int bin : {0, 20, 74, 300, 1500, 5000, 8191}) {
            const double w = 2.0 * std::numbers::pi * bin / n;
            Complex measured = 0.0;
            for (int i = 0; i < n; ++i)
                measured += double(h[size_t(i)]) * std::polar(1.0, -w * i);
            EXPECT_LT(std::abs(measured - Expected(c.high, w, g, c.k, c.d)), 1e-4) << c.corner << " bin " << bin;
        }
        const double shelfGain = std::pow(c.d, 4.0);
        // Guards the reference formula itself at the shelf's flat end, where d = 1.3 must give
        // 1.3^4 = 2.8561. The high shelf is read just short of pi because tan(w / 2) grows without
        // bound there.
        EXPECT_NEAR(std::abs(Expected(c.high, c.high ? 0.999 * std::numbers::pi : 1e-6, g, c.k, c.d)), shelfGain, 1e-3);
    }
}

TEST(SvfShelfTest, ClearForgetsTheState)
{
    SvfShelf a(48000.0), b(48000.0);
    for (float v : DSPTest::Noise(100, 5))
        a.LowShelfStep(v, 300.0, 0.7, 1.5);
    // b has seen no input yet, so equal outputs from here on show that a cleared filter behaves
    // like a new one.
    a.Clear();
    for (float v : DSPTest::Noise(50, 6))
        EXPECT_EQ(a.LowShelfStep(v, 300.0, 0.7, 1.5), b.LowShelfStep(v, 300.0, 0.7, 1.5));
}

// Two channels side by side give each channel's bits through its own low and high shelf,
// each lane with its own settings and state, over runs that carry the state on.
TEST(SvfShelfTest, PairGivesTheBitsOfEachChannelsOwnChain)
{
    SvfShelf low[2] = {SvfShelf(44100.0), SvfShelf(44100.0)}, high[2] = {SvfShelf(44100.0), SvfShelf(44100.0)};
    SvfShelf oneLow[2] = {SvfShelf(44100.0), SvfShelf(44100.0)}, oneHigh[2] = {SvfShelf(44100.0), SvfShelf(44100.0)};
    const SvfShelf::Tuning lowTunings[2] = {low[0].TuneLow(200.0, 0.7, 1.3), low[1].TuneLow(350.0, 1.1, 0.8)};
    const SvfShelf::Tuning highTunings[2] = {high[0].TuneHigh(4000.0, 0.7, 0.6), high[1].TuneHigh(2500.0, 1.4, 1.2)};
    std::vector<float> channels[2] = {DSPTest::Noise(700, 8), DSPTest::Noise(700, 9)};
    std::vector<float> expected[2] = {channels[0], channels[1]};
    for (int c = 0; c < 2; ++c)
        for (float& v : expected[c])
            v = oneHigh[c].HighShelfStep(oneLow[c].LowShelfStep(v, lowTunings[c]), highTunings[c]);
    SvfShelf* const lows[2] = {&low[0], &low[1]};
    SvfShelf* const highs[2] = {&high[0], &high[1]};
    const SvfShelf::Tuning* const lowPair[2] = {&lowTunings[0], &lowTunings[1]};
    const SvfShelf::Tuning* const highPair[2] = {&highTunings[0], &highTunings[1]};
    for (std::size_t at = 0; at < 700; at += 100) {
        float* const pair[2] = {channels[0].data() + at, channels[1].data() + at};
        // At 300 this call gets zero frames and the one below does the real run, so each stretch
        // of 100 samples is still filtered exactly once.
        SvfShelf::LowThenHighPair(lows, lowPair, highs, highPair, at == 300 ? 0 : 100, pair);
        if (at == 300) // an empty run leaves everything as it was
            SvfShelf::LowThenHighPair(lows, lowPair, highs, highPair, 100, pair);
    }
    // Comparing bit patterns also tells 0 from -0, which a float comparison would accept as equal.
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < 700; ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(channels[c][i]), std::bit_cast<uint32_t>(expected[c][i]))
                << "channel " << c << " sample " << i;
}

} // namespace
