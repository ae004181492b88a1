/*
 * Drives the stretcher with tones and clicks and measures what comes out: level, pitch, click
 * times, stream end and markers. The usual path is Configure, then SetRatio, then Drive over a
 * generated signal, after which an input frame i is looked for at output frame i * ratio +
 * GetDelay(). Two tests work differently: one compares the required input with that of a copied
 * twin after each step, the other only reads back the ratio held by the stretcher and its two
 * bands.
 */
#include "vesk/timestretch/SimpleTimer.h"

#include "vesk/plugin/timestretch/StretchTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using DSP::SimpleTimer;
using namespace StretchTest;

constexpr double kRate = 44100.0;

TEST(SimpleTimer, SizesAt44100)
{
    SimpleTimer timer;
    timer.Configure(2, kRate, true, 32, 0.5, 2.0);
    EXPECT_EQ(timer.GetDecimation(), 8);
    EXPECT_EQ(timer.GetChunk(), 512);
    // The split lies below half the decimated rate, 44100 / 8 / 2 = 2756.25 Hz. The tone tests use
    // 440 and 5000 Hz, one on each side of it.
    EXPECT_FLOAT_EQ(timer.GetSplitFrequency(), 2342.8125f);
    EXPECT_EQ(timer.GetResamplerHistory(), 33);
    EXPECT_EQ(timer.GetSOLA().GetFrameSize(), 1024);
    EXPECT_EQ(timer.GetVocoder().GetFFTSize(), 512);
    // A hop of 64 frames at the decimated rate spans 64 * 8 = 512 input frames, which is the
    // chunk.
    EXPECT_EQ(timer.GetVocoder().GetHop(), 64);
    EXPECT_EQ(timer.GetVocoder().GetSearchBase(), 153);
    SimpleTimer small;
    // The block size passed here matters to the decimation: 4 frames give 4 where 32 gave 8.
    small.Configure(1, kRate, true, 4, 0.5, 2.0);
    EXPECT_EQ(small.GetDecimation(), 4);
}

struct NullCase {
    double frequency;
};

class SimpleTimerNull : public ::testing::TestWithParam<NullCase> {};

TEST_P(SimpleTimerNull, RatioOneReturnsTheDelayedInput)
{
    const NullCase c = GetParam();
    SimpleTimer timer;
    timer.Configure(2, kRate, true, 32, 0.5, 2.0);
    const Signal input = Tone(2, 44100 * 2, c.frequency, kRate);
    const int calls = 2000;
    const Signal output = Drive(timer, input, calls);
    const int delay = timer.GetDelay();
    double residual = 0.0, signal = 0.0;
    // 2000 calls of 32 frames give 64000, so the window ends inside the output. Its late start
    // leaves out the priming and keeps i - delay from going below zero.
    for (size_t i = 20000; i < 60000; ++i) {
        const double e = double(output[0][i]) - double(input[0][i - size_t(delay)]);
        residual += e * e;
        signal += double(input[0][i]) * double(input[0][i]);
    }
    const double db = 10.0 * std::log10(residual / signal);
    std::printf("%.0f Hz: delay %d, residual %.1f dB\n", c.frequency, delay, db);
    // -30 dB means that the difference holds less than a thousandth of the tone's energy, so a
    // delay that is slightly off already fails at 5000 Hz.
    EXPECT_LT(db, -30.0);
}

INSTANTIATE_TEST_SUITE_P(Bands, SimpleTimerNull, ::testing::Values(NullCase {440.0}, NullCase {5000.0}));

} // namespace

namespace {

struct PitchCase {
    double frequency;
    double ratio;
};

class SimpleTimerPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(SimpleTimerPitch, FrequencyStaysWhileTheDurationChanges)
{
    const PitchCase c = GetParam();
    SimpleTimer timer;
    timer.Configure(2, kRate, true, 32, 0.5, 2.0);
    timer.SetRatio(c.ratio);
    const Signal input = Tone(2, 44100 * 3, c.frequency, kRate);
    // 2500 calls give 80000 frames, and even at 0.75 the three seconds of tone stretch to 99225,
    // so the windows measured below, 30000 to 38192, lie wholly inside the tone.
    const Signal output = Drive(timer, input, 2500);
    const double measured = PeakFrequency(output[1], 30000, 8192, kRate);
    std::printf("%.0f Hz at %.2f: %.2f Hz\n", c.frequency, c.ratio, measured);
    // Half a percent is 2.2 Hz at 440 and 25 Hz at 5000. Plain resampling at ratio 1.5 would have
    // moved 440 to about 293 Hz.
    EXPECT_NEAR(measured, c.frequency, 0.005 * c.frequency);
    // Rules out a right frequency read from an output that has almost faded away.
    EXPECT_GT(Rms(output[0], 30000, 8192), 0.25);
}

INSTANTIATE_TEST_SUITE_P(Cases, SimpleTimerPitch,
                         ::testing::Values(PitchCase {440.0, 0.75}, PitchCase {440.0, 1.5}, PitchCase {5000.0, 0.75},
                                           PitchCase {5000.0, 1.5}));

// One click every 200 ms.
Signal Clicks(size_t frames, size_t spacing)
{
    Signal s(2, std::vector<float>(frames, 0.0f));
    // Starting half a spacing in keeps the first click off the start of the stream. With 97020
    // frames and a spacing of 8820 the clicks fall at 4410, 13230 and so on up to 92610, eleven in
    // all.
    for (size_t i = spacing / 2; i < frames; i += spacing)
        for (auto& c : s)
            c[i] = 0.9f;
    return s;
}

class SimpleTimerTiming : public ::testing::TestWithParam<double> {};

TEST_P(SimpleTimerTiming, EveryClickOnceWhereTheRatioPutsIt)
{
    const double ratio = GetParam();
    SimpleTimer timer;
    timer.Configure(2, kRate, true, 32, 0.5, 2.0);
    timer.SetRatio(ratio);
    const size_t spacing = size_t(0.2 * kRate), length = size_t(2.2 * kRate);
    const Signal input = Clicks(length, spacing);
    // The 400 extra calls, 12800 frames, leave room for the delay and for the stream to finish,
    // which is checked below.
    const int calls = int(double(length) * ratio / 32.0) + 400;
    int64_t end = 0;
    const Signal output = Drive(timer, input, calls, {}, &end);
    const std::vector<float>& y = output[0];

    // Peaks of the output, at least half the stretched click spacing apart.
    double loudest = 0.0;
    for (float v : y)
        loudest = std::max(loudest, double(std::fabs(v)));
    std::vector<size_t> found;
    // Follows the ratio: 2205 frames at 0.5 and 8820 at 2.0, so the search for one peak never
    // reaches the next click.
    const size_t guard = size_t(0.5 * double(spacing) * ratio);
    for (size_t i = 0; i < y.size(); ++i) {
        if (std::fabs(y[i]) < 0.3 * loudest)
            continue;
        size_t best = i;
        for (size_t j = i; j < std::min(y.size(), i + guard); ++j)
            if (std::fabs(y[j]) > std::fabs(y[best]))
                best = j;
        found.push_back(best);
        // Jumps past the rest of this click. A repeat further off than the guard is still counted,
        // and then fails the size check.
        i = best + guard;
    }
    const int delay = timer.GetDelay();
    const double tolerance = 0.005 * kRate;
    std::vector<double> expected;
    for (size_t i = spacing / 2; i < length; i += spacing)
        expected.push_back(double(i) * ratio + delay);
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same k.
    ASSERT_EQ(found.size(), expected.size());
    for (size_t k = 0; k < found.size(); ++k)
        EXPECT_NEAR(double(found[k]), expected[k], tolerance) << "click " << k;

    // The output ends where the ratio says, within a hop, and silence follows.
    const double expectedEnd = double(length) * ratio + delay;
    std::printf("ratio %.2f: %zu clicks, stream ends at %lld of %.0f\n", ratio, found.size(), (long long)end,
                expectedEnd);
    EXPECT_TRUE(timer.IsFinished());
    EXPECT_NEAR(double(end), expectedEnd, timer.GetSOLA().GetHop());
    // The clamp keeps a negative end from turning into a huge unsigned index, which would skip the
    // loop and pass unchecked.
    for (size_t i = size_t(std::max<int64_t>(0, end)); i < y.size(); ++i)
        ASSERT_EQ(y[i], 0.0f) << i;
}

INSTANTIATE_TEST_SUITE_P(Ratios, SimpleTimerTiming, ::testing::Values(0.75, 1.5, 2.0, 0.5, 1.23));

} // namespace

namespace {

// The requirement is kept up to date by every call that moves the stretcher: after each
// kind of step it matches what a twin, given the same state by a copy, works out afresh.
TEST(SimpleTimer, RequiredInputIsCurrentAfterEveryKindOfStep)
{
    // Hides the file's 44100 on purpose of scope: everything in this test, the twin included, is
    // configured at this rate.
    constexpr double kRate = 22050.0;
    constexpr int kBlock = 16;
    SimpleTimer timer;
    timer.Configure(1, kRate, true, kBlock, 0.25, 4.0);
    const Signal input = Tone(1, size_t(kRate * 4), 330.0, kRate);
    std::vector<float> output(kBlock);
    const float* in[1] = {input[0].data()};
    float* out[1] = {output.data()};
    int64_t position = 0;
    // Captures position by reference, so each request reads from where the steps before it have
    // left off.
    const auto request = [&](int64_t frames) {
        DSP::TimeStretchRequest r;
        r.inputs = in;
        r.outputs = out;
        r.framesOffered = frames;
        r.framesWanted = frames;
        r.inputOffset = position;
        return r;
    };
    const auto run = [&](int calls) {
        for (int k = 0; k < calls; ++k) {
            // Offered without a clamp to the signal's length, so all steps together must use fewer
            // than its 88200 frames.
            const int64_t wanted = timer.GetRequiredInput();
            timer.Process(request(wanted));
            position += wanted;
        }
    };
    SimpleTimer other;
    other.Configure(1, kRate, true, kBlock, 0.25, 4.0);
    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    // The order matters, as each step acts on the state left by the ones before it. Ratio changes,
    // feeding and restarts are checked on their own, before a later run could refresh the
    // requirement.
    const Step steps[] = {
        {"configured", [] {}},
        {"ratio before the first call", [&] { timer.SetRatio(1.6); }},
        {"fed ahead of the first call", [&] { position += timer.Feed(request(2 * timer.GetChunk())); }},
        {"first call", [&] { run(1); }},
        {"30 calls", [&] { run(30); }},
        {"ratio while running", [&] { timer.SetRatio(0.7); }},
        {"ratio where heard", [&] { timer.SetRatioWhereHeard(2.3, 40.0); }},
        {"25 calls", [&] { run(25); }},
        {"restarted", [&] { timer.Restart(1.2, position / 2); }},
        {"10 calls", [&] { run(10); }},
        {"restarted from another",
         [&] {
             other.CopyStateFrom(timer);
             other.SetRatio(0.9);
             timer.RestartFrom(other, 3.0, position / 3);
         }},
        {"20 calls", [&] { run(20); }},
    };
    for (const Step& step : steps) {
        step.apply();
        // A new twin for each step carries nothing over from the last check, and its Configure
        // arguments must match the timer's.
        SimpleTimer twin;
        twin.Configure(1, kRate, true, kBlock, 0.25, 4.0);
        ASSERT_TRUE(twin.CopyStateFrom(timer));
        EXPECT_EQ(timer.GetRequiredInput(), twin.GetRequiredInput()) << step.what;
    }
}

TEST(SimpleTimer, RatiosOutsideTheBoundsAreClampedAndInvalidOnesIgnored)
{
    struct Case {
        double set;
        double expected;
    };
    // Finite positive values are clamped, 3.0 to 2.0 and 0.1 to 0.5. NaN, zero, negative and
    // infinite values leave the ratio at 1.0, so infinity does not become the upper bound.
    const Case cases[] = {{1.5, 1.5},  {3.0, 2.0}, {0.1, 0.5},     {std::nan(""), 1.0},
                          {-1.0, 1.0}, {0.0, 1.0}, {HUGE_VAL, 1.0}};
    for (const Case& c : cases) {
        SimpleTimer timer;
        timer.Configure(2, kRate, true, 32, 0.5, 2.0);
        timer.SetRatio(c.set);
        EXPECT_EQ(timer.GetRatio(), c.expected) << c.set;
        EXPECT_EQ(timer.GetSOLA().GetRatio(), c.expected) << c.set;
        EXPECT_EQ(timer.GetVocoder().GetRatio(), c.expected) << c.set;
    }
}

TEST(SimpleTimer, RatioChangeWhileRunningKeepsTheBandsTogether)
{
    // A click split between the bands would come out twice, each part weaker. Turned where
    // a caller still holds unheard frames, both bands turn at that frame.
    for (const double unheard : {-1.0, 0.0, 300.0}) {
        SimpleTimer timer;
        timer.Configure(2, kRate, true, 32, 0.5, 2.0);
        const size_t spacing = size_t(0.2 * kRate), length = size_t(2.2 * kRate);
        Signal input(2, std::vector<float>(length, 0.0f));
        for (size_t i = spacing / 2; i < length; i += spacing)
            input[0][i] = input[1][i] = 0.9f;
        const int change = 400;
        const auto turn = [&](double ratio) {
            if (unheard < 0.0)
                timer.SetRatio(ratio);
            else
                timer.SetRatioWhereHeard(ratio, unheard);
        };
        // The turns come at calls 400 and 800. About 86000 output frames then hold the whole
        // signal, and 4500 calls give 144000.
        const Signal output = Drive(timer, input, 4500, [&](int call) {
            if (call == change)
                turn(1.5);
            if (call == 2 * change)
                turn(0.8);
        });
        const std::vector<float>& y = output[0];
        std::vector<float> peaks;
        for (size_t i = 0; i < y.size(); ++i) {
            if (std::fabs(y[i]) < 0.2f)
                continue;
            float best = 0.0f;
            size_t at = i;
            // At 0.8 the clicks are closest, 7056 frames apart, so a window of 4410 holds just
            // one.
            for (size_t j = i; j < std::min(y.size(), i + 4410); ++j)
                if (std::fabs(y[j]) > best) {
                    best = std::fabs(y[j]);
                    at = j;
                }
            peaks.push_back(best);
            i = at + 4410;
        }
        EXPECT_EQ(peaks.size(), 11u) << unheard;
        // The clicks go in at 0.9. Parts that drifted apart by less than the window would count as
        // one peak, but a weaker one, which this catches.
        for (float p : peaks)
            EXPECT_GT(p, 0.7f) << unheard;
    }
}

} // namespace

namespace {

TEST(SimpleTimer, MarkersFollowTheirInputOntoTheOutput)
{
    SimpleTimer timer;
    timer.Configure(2, kRate, true, 32, 0.5, 2.0);
    timer.SetRatio(1.5);
    timer.SetMarker(0, 22050);
    // 2000 calls at ratio 1.5 use only about 42700 input frames.
    timer.SetMarker(1, 1000000); // beyond the input: never reached
    const Signal input = Tone(2, 44100 * 2, 440.0, kRate);
    Drive(timer, input, 2000);
    ASSERT_TRUE(timer.GetMarker(0).outputValid);
    // Expected at 33075 plus the delay, give or take half a block.
    EXPECT_NEAR(double(timer.GetMarker(0).outputPosition), 22050 * 1.5 + timer.GetDelay(), 16.0);
    EXPECT_FALSE(timer.GetMarker(1).outputValid);
}

} // namespace
