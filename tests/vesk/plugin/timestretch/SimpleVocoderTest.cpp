/*
 * Tests the phase vocoder at the low rate it runs at behind a decimation by 8, in two ways. Its
 * static helpers, which find spectral peaks and choose between two transients, are called directly
 * on small hand-made or random inputs. The running vocoder is configured, given a ratio and fed
 * through Stretch in blocks of 4 frames, with the result checked at the end or, through a
 * callback, while it runs.
 */
#include "vesk/timestretch/SimpleVocoder.h"

#include "vesk/plugin/timestretch/StretchTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

using DSP::SimpleTransience;
using DSP::SimpleVocoder;

constexpr double kLowRate = 5512.5;

TEST(SimpleVocoder, SizesAtTheDecimatedRate)
{
    SimpleVocoder vocoder;
    // The return value is negative here: one hop of 64 less half the FFT size of 512, so -192.
    EXPECT_EQ(vocoder.Configure(2, kLowRate, true, 4, 0.5, 2.0), 64 - 256);
    EXPECT_EQ(vocoder.GetFFTSize(), 512);
    EXPECT_EQ(vocoder.GetHop(), 64);
    EXPECT_EQ(vocoder.GetSearchBase(), 153);
}

// The peaks and fractions have one entry for each peak, binToPeak one for each bin. The latter
// holds an index into peaks, not a bin number. A fraction is the peak's place refined by a
// parabola through its neighbours: 0.1, 1.0, 0.5 around bin 1 give 1 + 0.4 / 2.8, about 1.14.
struct PeakCase {
    std::vector<float> magnitudes;
    std::vector<int> peaks;
    std::vector<float> fractions;
    std::vector<int> binToPeak;
};

class SimpleVocoderPeaks : public ::testing::TestWithParam<PeakCase> {};

TEST_P(SimpleVocoderPeaks, PeaksFractionsAndRegions)
{
    const PeakCase c = GetParam();
    const int bins = int(c.magnitudes.size());
    SimpleVocoder::ChannelFrame f;
    // FindPeaks gets a plain pointer and a count, so the frame's arrays are sized here first, to
    // one entry a bin. The -1 in binToPeak makes a bin that was left unassigned fail the
    // comparison below.
    f.peaks.assign(size_t(bins), 0);
    f.fractions.assign(size_t(bins), 0.0f);
    f.binToPeak.assign(size_t(bins), -1);
    f.regionStart.assign(size_t(bins), 0);
    f.regionEnd.assign(size_t(bins), 0);
    SimpleVocoder::FindPeaks(c.magnitudes.data(), bins, f);
    ASSERT_EQ(f.peakCount, int(c.peaks.size()));
    for (size_t j = 0; j < c.peaks.size(); ++j) {
        EXPECT_EQ(f.peaks[j], c.peaks[j]) << j;
        EXPECT_NEAR(f.fractions[j], c.fractions[j], 1e-6f) << j;
    }
    for (int k = 0; k < bins; ++k)
        EXPECT_EQ(f.binToPeak[size_t(k)], c.binToPeak[size_t(k)]) << k;
}

INSTANTIATE_TEST_SUITE_P(Cases, SimpleVocoderPeaks,
                         ::testing::Values(
                             // Two peaks; the boundary is the quietest bin between them (bin 3).
                             PeakCase {{0.1f, 1.0f, 0.5f, 0.2f, 0.4f, 2.0f, 0.4f},
                                       {1, 5},
                                       {1.0f + 0.4f / 2.8f, 5.0f},
                                       {0, 0, 0, 1, 1, 1, 1}},
                             // A plateau counts once, at its last bin, its fraction half-way back.
                             PeakCase {{0.0f, 1.0f, 1.0f, 0.0f}, {2}, {1.5f}, {0, 0, 0, 0}},
                             // No peak: one at the middle bin.
                             PeakCase {{3.0f, 2.0f, 1.0f, 0.5f, 0.25f}, {2}, {2.0f}, {0, 0, 0, 0, 0}}));

// Peaks found four bins at a time against their definition, one bin at a time: spectra
// of every length around the groups of four, with plateaus across a group's edge, bins
// under the floor and a NaN bin (neither a peak nor in the way of one).
TEST(SimpleVocoder, PeaksAreTheLocalMaximaOfEveryLength)
{
    // The fixed seed makes a failing length and round repeatable.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> level(0.0f, 1.0f);
    for (int bins = 3; bins <= 41; ++bins)
        for (int round = 0; round < 20; ++round) {
            std::vector<float> x(static_cast<size_t>(bins));
            // About a fifth of the bins get 1e-6, far below the usual floor of 0.003 times the
            // loudest bin.
            for (float& v : x)
                v = level(rng) < 0.2f ? 1e-6f : level(rng);
            // Copies from the bin below while going upwards, so a plateau can grow over several
            // bins and across a group's edge.
            for (int k = 1; k < bins; ++k)
                if (level(rng) < 0.25f)
                    x[size_t(k)] = x[size_t(k - 1)];
            if (round % 5 == 0)
                x[size_t(round / 5 % bins)] = std::numeric_limits<float>::quiet_NaN();
            float loudest = 0.0f;
            // With loudest as the first argument, std::max keeps it when v is NaN, so such a bin
            // does not spoil the floor.
            for (float v : x)
                loudest = std::max(loudest, v);
            const float floor = 3e-3f * loudest;
            const auto m = [&x, floor](int i) { return std::max(x[size_t(i)], floor); };
            std::vector<int> expected;
            // Reaching the left neighbour is enough but the right one must be exceeded, which puts
            // a plateau's peak at its last bin. The two end bins are never peaks.
            for (int i = 1; i + 1 < bins; ++i)
                if (m(i) >= m(i - 1) && m(i) > m(i + 1))
                    expected.push_back(i);
            if (expected.empty())
                expected.push_back(bins / 2);

            SimpleVocoder::ChannelFrame f;
            for (std::vector<int>* v : {&f.peaks, &f.binToPeak, &f.regionStart, &f.regionEnd})
                v->assign(size_t(bins), -1);
            f.fractions.assign(size_t(bins), 0.0f);
            SimpleVocoder::FindPeaks(x.data(), bins, f);
            // Only the first peakCount entries count; the rest of the array is still the -1 filled
            // in above.
            ASSERT_EQ(std::vector<int>(f.peaks.begin(), f.peaks.begin() + f.peakCount), expected)
                << bins << " bins, round " << round;
        }
}

TEST(SimpleVocoder, OutsideTransientWinsOnlyWhenSure)
{
    struct Case {
        float own, outside;
        bool outsideWins;
        bool reanchors;
    };
    // The outside detector hears the whole band: sure enough, it wins alone (a click
    // whose low part the own detector misses under a tone).
    const Case cases[] = {{0.15f, 0.6f, true, true},   {0.15f, 0.4f, false, false}, {0.25f, 0.35f, true, true},
                          {0.05f, 0.6f, false, false}, {0.05f, 0.9f, true, true},   {0.0f, 0.7f, true, true},
                          {0.3f, 0.1f, false, true}};
    for (const Case& c : cases) {
        const SimpleTransience::Transient own {100, c.own}, outside {200, c.outside};
        const SimpleTransience::Transient t = SimpleVocoder::CombineTransients(own, outside);
        // The positions 100 and 200 serve only to show which of the two was returned.
        EXPECT_EQ(t.position, c.outsideWins ? 200 : 100) << c.own << " " << c.outside;
        EXPECT_EQ(t.strength >= 0.2f, c.reanchors) << c.own << " " << c.outside;
    }
}

// The caller sizes outLeft and outRight beforehand, as their contents are copied into the signal
// handed to Feed and replaced by the result. The optional callback is passed on to Feed, and lets
// a test look at the vocoder between blocks.
void Stretch(SimpleVocoder& vocoder, const std::vector<float>& left, const std::vector<float>& right,
             std::vector<float>& outLeft, std::vector<float>& outRight, int block,
             const std::function<void()>& after = {})
{
    StretchTest::Signal output {outLeft, outRight};
    StretchTest::Feed(vocoder, StretchTest::Signal {left, right}, output, block, after);
    outLeft = output[0];
    outRight = output[1];
}

TEST(SimpleVocoder, IdenticalChannelsStayIdentical)
{
    SimpleVocoder vocoder;
    vocoder.Configure(2, kLowRate, true, 4, 0.5, 2.0);
    vocoder.SetRatio(1.3);
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> x(11025);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.4f * float(std::sin(2.0 * std::numbers::pi * 300.0 * double(i) / kLowRate)) + noise(rng);
    std::vector<float> left(8000), right(8000);
    Stretch(vocoder, x, x, left, right, 4);
    // Compared to the bit, so any difference in how the two channels are treated shows up. The
    // energy check below keeps two silent outputs from passing.
    EXPECT_EQ(left, right);
    double energy = 0.0;
    for (float v : left)
        energy += double(v) * v;
    EXPECT_GT(energy, 1.0);
}

TEST(SimpleVocoder, PhaseResetFrameTakesTheAnalysisPhases)
{
    SimpleVocoder vocoder;
    vocoder.Configure(2, kLowRate, true, 4, 0.5, 2.0);
    vocoder.SetRatio(1.5);
    std::vector<float> x(16000, 0.0f);
    // The level jumps a hundredfold at frame 4000, which should set off a reset. At ratio 1.5 that
    // is near output frame 6000, well inside the 12000 asked for.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (i >= 4000 ? 0.5f : 0.005f) * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(i) / kLowRate));
    std::vector<float> left(12000), right(12000);
    int resets = 0;
    Stretch(vocoder, x, x, left, right, 4, [&] {
        if (!vocoder.LastFrameWasReset())
            return;
        ++resets;
        // A failed ASSERT leaves only this lambda, so the stretching goes on and the test still
        // fails at the end.
        for (const SimpleVocoder::ChannelFrame& f : vocoder.GetCurrentFrame())
            ASSERT_EQ(f.synthesis, f.phases);
    });
    // Without a reset the comparison above would never have run.
    EXPECT_GE(resets, 1);
}

} // namespace
