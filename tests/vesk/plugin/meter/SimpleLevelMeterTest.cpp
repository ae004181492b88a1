/*
 * Feeds known signals to a stereo level meter and checks the readings that a subscribed watcher
 * receives. Audio goes in through ProcessMainBus, and ServiceUICommands then delivers the
 * published results, so a test runs both before it looks at the watcher. Parameter changes also
 * need a block before they count. The checks cover peak decay, RMS scaling, bypass and the time
 * coefficient.
 */
#include "MeterTestSupport.h"

#include "vesk/display/MeterUI.h"
#include "vesk/meter/SimpleLevelMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using MeterResults::SimpleStereoLevelResult;

namespace {

// A stereo level meter with one watcher that keeps the last reading.
struct LevelMeter : ::testing::Test {
    class LastReading : public UI::MeterUI<SimpleStereoLevelResult> {
    public:
        using MeterUI::MeterUI;
        // A delivery can hold several results and the newest is last, so that one is kept. The
        // starting values of -1 cannot be mistaken for a real level, since silence reads zero.
        void OnResults(const Batch& results, checked_value<unsigned>) override
        {
            left = results.back()->left;
            right = results.back()->right;
            ++batches;
        }
        float left = -1.0f;
        float right = -1.0f;
        int batches = 0;
    };

    MeterTest::Host host;
    DSP::SimpleLevelMeter meter {&host, 44100.0f, 1, String("Level Meter")};
    // Declared after the meter because it is built from the meter's delegate. Members are
    // destroyed in reverse order, so the watcher also leaves first.
    LastReading reading {nullptr, meter.GetResultsDelegate().get()};

    // Processes frames of left (right silent) in chunks and delivers the readings.
    void Run(const std::vector<float>& left, uint32_t chunk)
    {
        std::vector<float> l(chunk), r(chunk);
        for (size_t start = 0; start < left.size(); start += chunk) {
            // The last chunk may be shorter. Samples past n in l are then left over from the
            // previous chunk, but n keeps the meter from reading them.
            const uint32_t n = uint32_t(std::min<size_t>(chunk, left.size() - start));
            std::copy_n(left.begin() + long(start), n, l.begin());
            std::fill(r.begin(), r.end(), 0.0f);
            float* channels[] = {l.data(), r.data()};
            meter.ProcessMainBus(n, channels);
            meter.ServiceUICommands();
        }
        // A closing block of zero frames gives the last real block's results another chance to be
        // delivered. It adds no samples, so the level does not decay.
        float silence[1] = {0.0f};
        float* channels[] = {silence, silence};
        meter.ProcessMainBus(0, channels);
        meter.ServiceUICommands();
    }
    void SetParam(const char* name, DSP::ElementParamValue value)
    {
        meter.SetParamValue(1, String(name), value);
        meter.ProcessMainBus(0, nullptr); // the change reaches the processing side
    }
};

std::vector<float> Sine(double hz, size_t frames)
{
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i)
        s[i] = float(std::sin(2.0 * std::numbers::pi * hz * double(i) / 44100.0));
    return s;
}

} // namespace

TEST_F(LevelMeter, PeakOfAFullScaleBlockIsOneThenDecaysAndSnapsToZero)
{
    // A time of 25 ms is 1102.5 samples at 44100 Hz, which gives a coefficient of about 0.000907.
    EXPECT_FLOAT_EQ(meter.GetPeakCoefficient(), float(1.0 - std::exp(-1.0 / (0.025 * 44100.0))));
    Run(std::vector<float>(32, 1.0f), 32);
    EXPECT_EQ(reading.left, 1.0f);
    EXPECT_EQ(reading.right, 0.0f);

    // A silent block of 32 frames decays the peak by 16 coefficient steps, to about 0.9856. Five
    // such blocks give d to the fifth, about 0.930.
    const double d = std::pow(1.0 - meter.GetPeakCoefficient(), 16.0);
    Run(std::vector<float>(32, 0.0f), 32);
    EXPECT_NEAR(reading.left, d, 1e-6);
    Run(std::vector<float>(32 * 4, 0.0f), 32);
    EXPECT_NEAR(reading.left, std::pow(d, 5.0), 1e-6);
    // The time constant is 50 ms, so 1e-24 is crossed after 2.76 s; at 3 s the decay alone
    // would still leave about 1e-26.
    Run(std::vector<float>(3 * 44100, 0.0f), 32);
    EXPECT_EQ(reading.left, 0.0f);
}

TEST_F(LevelMeter, RMSOfAFullScaleSineReadsOneWhateverTheChunkLength)
{
    SetParam("Detection Mode", uint32_t(DSP::SimpleLevelMeter::kRMSDetection));
    for (const uint32_t chunk : {17u, 32u, 512u}) {
        SCOPED_TRACE(chunk);
        meter.Reset();
        // At a quarter of the sample rate the sine runs 0, 1, 0, -1. Its plain RMS is 0.707, so a
        // reading of one shows that the meter scales RMS to make a full-scale sine read one.
        Run(Sine(11025.0, 44100), chunk); // a second: forty time constants
        EXPECT_NEAR(reading.left, 1.0f, 0.01f);
        EXPECT_EQ(reading.right, 0.0f);
    }
}

TEST_F(LevelMeter, BypassZeroesTheLevelsAndPublishesZeros)
{
    Run(std::vector<float>(64, 0.5f), 32);
    EXPECT_EQ(reading.left, 0.5f);
    SetParam("Bypass", true);
    // The count shows that the zeros below were really delivered while bypassed, and are not an
    // old reading.
    const int before = reading.batches;
    Run(std::vector<float>(64, 1.0f), 32);
    EXPECT_GT(reading.batches, before);
    EXPECT_EQ(reading.left, 0.0f);
    EXPECT_EQ(reading.right, 0.0f);
}

TEST_F(LevelMeter, TheShortestRMSTimeGivesTheCoefficientOfTenMilliseconds)
{
    SetParam("RMS Time MS", 10.0f);
    // 10 ms is 441 samples. The RMS time thus sets the peak coefficient too.
    EXPECT_FLOAT_EQ(meter.GetPeakCoefficient(), float(1.0 - std::exp(-1.0 / 441.0)));
    EXPECT_EQ(meter.GetResultsDelegate()->GetManager().GetCount(), 4096u);
}
