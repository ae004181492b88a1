/*
 * Drives a spectrum analyser with sines, noise and silence and compares the delivered spectra with
 * values worked out independently. The fixture enables the meter, adds the listeners without which
 * nothing is analysed, and feeds blocks of 512 frames, servicing the delivery after each. Settings
 * go through Set, which also runs an empty block so that they apply before the next audio. Tests
 * then read the last spectrum or ask the meter for its derived sizes.
 */
#include "MeterTestSupport.h"

#include "vesk/display/MeterUI.h"
#include "vesk/meter/SpectrumMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

using DSP::Meter::SpectrumMeter::Spectrum;
using DSP::Meter::SpectrumMeter::SpectrumMeterResult;

namespace {

class LastSpectrum : public UI::MeterUI<SpectrumMeterResult> {
public:
    using MeterUI::MeterUI;
    void OnResults(const Batch& results, checked_value<unsigned>) override
    {
        // Copies the newest spectrum out, so tests can read it after the batch is gone. Despite
        // its name, batches counts single results, which lets a test demand exactly one analysis.
        last = *results.back();
        batches += int(results.size());
    }
    SpectrumMeterResult last;
    int batches = 0;
};

// A spectrum meter with every analyzer listened to and a watcher; the input is fed in
// blocks of 512 and each block's results are delivered.
struct SpectrumFixture {
    explicit SpectrumFixture(float rate = 44100.0f, uint32_t format = 1, uint32_t mode = 0)
        : meter(&host, rate, format, mode), watcher(nullptr, meter.GetResultsDelegate().get())
    {
        meter.SetEnabled(true);
        for (uint32_t i = 0; i < 4; ++i)
            meter.AddAnalyzerListener(i);
    }
    // Changes an enum parameter by index, then feeds nothing: the loop in Feed still runs once and
    // passes a block of zero frames, so the change reaches the processing side.
    void Set(uint32_t index, uint32_t value)
    {
        meter.SetEnumParamValue(1, index, value);
        Feed(std::vector<float>(0), std::vector<float>(0));
    }
    // Sends the input in order, with a shorter last block. right must be empty or at least as long
    // as left; when empty, the right channel stays silent.
    void Feed(const std::vector<float>& left, const std::vector<float>& right)
    {
        std::vector<float> l(512), r(512);
        size_t start = 0;
        // The body runs before the test, so empty input still makes one call with n = 0. Set
        // depends on this.
        do {
            const uint32_t n = uint32_t(std::min<size_t>(512, left.size() - start));
            std::copy_n(left.begin() + long(start), n, l.begin());
            if (!right.empty())
                std::copy_n(right.begin() + long(start), n, r.begin());
            float* channels[] = {l.data(), r.data()};
            meter.ProcessMainBus(n, channels);
            meter.ServiceUICommands();
            start += n;
        } while (start < left.size());
        // The shuttle takes what the last block published and delivers it.
        meter.ProcessMainBus(0, nullptr);
        meter.ServiceUICommands();
    }
    MeterTest::Host host;
    Spectrum meter;
    LastSpectrum watcher;
};

// The phase starts at zero on every call, so two feeds of the same sine are identical input.
std::vector<float> Sine(double hz, double rate, size_t frames, double amplitude = 1.0)
{
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i)
        s[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate));
    return s;
}

std::vector<float> Noise(unsigned seed, size_t frames)
{
    // A fixed seed makes the noise the same on every run.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> noise(frames);
    for (float& x : noise)
        x = uniform(random);
    return noise;
}

} // namespace

// An on-bin full-scale sine reads the scaled window's mean: the window's mean over its RMS.
TEST(SpectrumMeterTest, AnOnBinSineReadsTheScaledWindowsMean)
{
    struct Case {
        uint32_t window;
        double expected;
    };
    // Both windows have a mean of about 0.5. Hann's RMS is the root of 3/8, 0.6124, giving 0.8165;
    // Bartlett's is the root of 1/3, 0.5774, giving 0.866.
    for (const Case c : {Case {Spectrum::kHann, 0.8165}, Case {Spectrum::kBartlett, 0.866}}) {
        SCOPED_TRACE(c.window);
        SpectrumFixture f;
        f.Set(Spectrum::kWindowType, c.window);
        const double rate = 44100.0;
        const uint32_t bin = 93;
        // Bin 93 of 4096 is about 1001.3 Hz. A whole number of cycles fits the frame, so the peak
        // falls on the bin and not between two.
        const auto sine = Sine(bin * rate / 4096.0, rate, 4096 * 4);
        f.Feed(sine, sine);
        ASSERT_GT(f.watcher.batches, 0);
        EXPECT_EQ(f.watcher.last.valueCount, 2049u);
        EXPECT_EQ(f.watcher.last.fftSize, 4096u);
        EXPECT_NEAR(f.watcher.last.left[bin], c.expected, 0.002);
        EXPECT_NEAR(f.watcher.last.mid[bin], c.expected, 0.002);
        // Both channels carry the same sine, so mid equals left and side cancels out.
        EXPECT_LT(f.watcher.last.side[bin], 1e-4);
    }
}

// The linear spectrum against a direct DFT of the Hann-windowed frame, for a frame of noise.
TEST(SpectrumMeterTest, TheLinearSpectrumMatchesADirectDFT)
{
    SpectrumFixture f;
    f.Set(Spectrum::kWindowSize, 0); // 512 points
    // With no overlap the hop equals the window, so 512 frames make exactly one analysis.
    f.Set(Spectrum::kOverlap, 0);
    const auto noise = Noise(7, 512);
    f.Feed(noise, noise);
    ASSERT_EQ(f.watcher.batches, 1);

    const size_t n = 512;
    std::vector<double> w(n);
    double squares = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // Dividing by n - 1 makes the window symmetric, with zeros at both ends. Dividing by n
        // would give slightly different bins.
        w[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n - 1));
        squares += w[i] * w[i];
    }
    // The root of n / squares scales the window to an RMS of one, and 2 / n turns the sum into an
    // amplitude. Bins 0 and 256, the two ends of the spectrum, get the same factor of two as the
    // rest.
    for (size_t k : {0u, 1u, 17u, 100u, 255u, 256u}) {
        std::complex<double> sum = 0.0;
        for (size_t i = 0; i < n; ++i)
            sum += double(noise[i]) * w[i] * std::sqrt(n / squares) *
                   std::polar(1.0, -2.0 * std::numbers::pi * double(k * i) / double(n));
        EXPECT_NEAR(f.watcher.last.left[k], std::abs(sum) * 2.0 / n, 1e-3) << "bin " << k;
    }
}

TEST(SpectrumMeterTest, OneKilohertzLandsInThirdOctaveBandSixteen)
{
    SpectrumFixture f;
    f.Set(Spectrum::kSpectrumType, Spectrum::kThirdOctave);
    // The window setting is still the default 4096, but the third-octave bands are computed from
    // 8192 points.
    EXPECT_EQ(f.meter.GetEffectiveFFTSize(), 8192u);
    const auto sine = Sine(1000.0, 44100.0, 8192 * 3);
    f.Feed(sine, sine);
    ASSERT_GT(f.watcher.batches, 0);
    EXPECT_EQ(f.watcher.last.valueCount, 32u);
    const auto& left = f.watcher.last.left;
    // Band edges rise by a third of an octave: 25.2, 31.7, 40 and so on. Band 16 then runs from
    // about 806 to 1016 Hz and holds the tone.
    EXPECT_EQ(std::max_element(left.begin(), left.begin() + 32) - left.begin(), 16);
}

TEST(SpectrumMeterTest, CriticalBandsAnalyseAt8192WhileReportingTheChosenSize)
{
    SpectrumFixture f;
    f.Set(Spectrum::kSpectrumType, Spectrum::kCritical);
    f.Set(Spectrum::kWindowSize, 0);
    EXPECT_EQ(f.meter.GetEffectiveFFTSize(), 8192u);
    EXPECT_EQ(f.meter.GetValueCount(0), 26u);
    const auto sine = Sine(440.0, 44100.0, 8192 * 2);
    f.Feed(sine, sine);
    ASSERT_GT(f.watcher.batches, 0);
    // The result carries the size the user chose, 512, and not the 8192 points used to compute the
    // bands.
    EXPECT_EQ(f.watcher.last.fftSize, 512u);
}

TEST(SpectrumMeterTest, OverlapAndAveragingSizes)
{
    SpectrumFixture f;
    f.Set(Spectrum::kOverlap, 3);
    // Overlap 3 is 87.5 %: 4096 x 0.875 = 3584 samples are shared, which leaves a hop of 512.
    EXPECT_EQ(f.meter.GetOverlapSamples(0), 3584u);
    EXPECT_EQ(f.meter.ComputeHopSize(0), 512u);
    f.Set(Spectrum::kOverlap, 0);
    EXPECT_EQ(f.meter.GetOverlapSamples(0), 0u);
    f.Set(Spectrum::kOverlap, 1);
    f.Set(Spectrum::kAverageWindow, 1); // "1 sec": hop 2048 gives 6 slots
    EXPECT_EQ(f.meter.GetHistorySlots(0), 6u);
    // The longest history (512 points, 87.5 %, 10 s) fits the reserved rows.
    f.Set(Spectrum::kWindowSize, 0);
    f.Set(Spectrum::kOverlap, 3);
    f.Set(Spectrum::kAverageWindow, 4);
    // Both slot counts match the averaging time in samples over four hops, rounded up: 44100 /
    // 8192 = 5.38 gives 6, and 441000 / 256 = 1722.7 gives 1723.
    EXPECT_EQ(f.meter.GetHistorySlots(0), 1723u);
}

TEST(SpectrumMeterTest, RealTimeFallsBetweenPublicationsAndRisesAtOnce)
{
    SpectrumFixture f;
    f.Set(Spectrum::kOverlap, 0);
    const uint32_t bin = 93;
    // One window's length with no overlap, so each Feed below is one analysis.
    const auto sine = Sine(bin * 44100.0 / 4096.0, 44100.0, 4096);
    f.Feed(sine, sine);
    const float peak = f.watcher.last.left[bin];
    f.Feed(std::vector<float>(4096, 0.0f), std::vector<float>(4096, 0.0f));
    // The display falls by 120 dB a second. One hop of 4096 samples lasts 0.0929 s, so the level
    // drops 11.1 dB, a factor of about 0.277.
    const double fall = std::pow(10.0, -0.05 * 120.0 * 4096.0 / 44100.0);
    EXPECT_NEAR(f.watcher.last.left[bin], peak * fall, 1e-4);
    f.Feed(sine, sine);
    EXPECT_NEAR(f.watcher.last.left[bin], peak, 1e-4);
}

TEST(SpectrumMeterTest, MonoFeedsTheSameSignalUnscaledToAllFour)
{
    SpectrumFixture f(44100.0f, 0);
    const uint32_t bin = 93;
    const auto sine = Sine(bin * 44100.0 / 4096.0, 44100.0, 4096 * 2);
    // The right input stays silent, yet right and side must read like left: in mono the first
    // channel goes to all four analyses.
    f.Feed(sine, {});
    for (const auto* values : {&f.watcher.last.mid, &f.watcher.last.side, &f.watcher.last.left, &f.watcher.last.right})
        EXPECT_NEAR((*values)[bin], 0.8165, 0.002);
}

TEST(SpectrumMeterTest, WithoutListenersNothingIsAnalysedOrPublished)
{
    SpectrumFixture f;
    for (uint32_t i = 0; i < 4; ++i)
        f.meter.RemoveAnalyzerListener(i);
    // Had this taken the count to -1, the single Add below would only bring it back to zero and
    // nothing would be analysed.
    f.meter.RemoveAnalyzerListener(0); // never below zero
    const auto sine = Sine(1000.0, 44100.0, 4096 * 3);
    f.Feed(sine, sine);
    EXPECT_EQ(f.watcher.batches, 0);
    f.meter.AddAnalyzerListener(0);
    f.Feed(sine, sine);
    EXPECT_GT(f.watcher.batches, 0);
}

// At 192 kHz the bins are 23.4 Hz apart: the bands (25.2, 31.7] and (31.7, 40] get none, and
// only the second is back-filled, from the band two below the first band that gets a bin.
TEST(SpectrumMeterTest, At192KilohertzOnlyTheBandBelowTheNextFilledOneIsBackFilled)
{
    SpectrumFixture f(192000.0f);
    f.Set(Spectrum::kSpectrumType, Spectrum::kThirdOctave);
    const auto noise = Noise(3, 8192);
    f.Feed(noise, noise);
    ASSERT_GT(f.watcher.batches, 0);
    const auto& v = f.watcher.last.left;
    // Bin 1 at 23.4 Hz falls in band 0 and bin 2 at 46.9 Hz in band 3. Band 2 is filled from band
    // 1, which is itself zero, so the two are equal.
    EXPECT_GT(v[0], 0.0f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], v[1]);
    EXPECT_GT(v[3], 0.0f);
}

TEST(SpectrumMeterTest, ResultSizeAndPoolFollowTheMode)
{
    struct Case {
        uint32_t mode;
        uint32_t size;
        uint32_t pool;
    };
    // Mode 1 has the smaller result and the larger pool. The name given here must reach both the
    // delegate and the key in the delegate map.
    for (const Case c : {Case {0, 65664, 7}, Case {1, 16500, 31}}) {
        MeterTest::Host host;
        Spectrum meter(&host, 44100.0f, 1, c.mode, String("Named"));
        EXPECT_EQ(meter.GetResultsDelegate()->GetMeterName(), String("Named"));
        EXPECT_EQ(meter.GetMeterDelegates().count(String("Named")), 1u);
        SpectrumMeterResult probe;
        meter.SizeResult(&probe);
        EXPECT_EQ(probe.GetSize(), c.size);
        EXPECT_EQ(meter.GetResultsDelegate()->GetManager().GetCount(), c.pool);
    }
    MeterTest::Host host;
    Spectrum meter(&host, 44100.0f, 1);
    // Without a name, the meter and its delegate's key get different defaults.
    EXPECT_EQ(meter.GetName(), String("Spectrum Meter"));
    EXPECT_EQ(meter.GetMeterDelegates().count(String("Spectrum meter stream")), 1u);
}
