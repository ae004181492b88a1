/*
 * Drives the limiter through whole signals and checks its output, gains, latency, input history
 * and meters. The tests build it through the Limiter fixture, which sets mode, threshold and
 * margin on the processing side, then feed blocks that Process overwrites in place. Many of them
 * run two limiters that differ in one respect, such as rest skipping, wide passes, look-ahead or a
 * subscribed meter, on copies of one input and compare the results bit for bit. Meter results
 * reach their listeners only when ServiceUICommands is called, and a zero-frame ProcessMainBus
 * comes before the last such call.
 */
#include "vesk/effects/NonHLVMaximizer.h"
#include "vesk/meter/MeterSubscriberSentry.h"

#include "dsp/blocks/Resampler.h"

#include "vesk/plugin/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>

namespace {

using DSP::Shared::NonHLVMaximizer::NonHLVMaximizer;
using namespace EffectTest;

// Several expected numbers below hold at this rate only: the latency of 199, the look-ahead of
// 200, the history of 44100 samples and the 22050 in the attack coefficient.
constexpr float kRate = 44100.0f;

// The host is declared before the element because members are built in that order and destroyed in
// reverse, and the element is given the host's address when it is built.
struct Limiter {
    Host host;
    NonHLVMaximizer element;

    // Setting the values on the processing side makes them hold at once, with no block or UI
    // servicing in between. The mode goes first; a mode change resets the limiter, so nothing set
    // up later is undone by it. Format 1 gives two channels and format 0 gives one, and the
    // buffers handed to Process must match that.
    explicit Limiter(uint32_t mode, float threshold, float margin, bool zeroLatency = false, uint32_t format = 1)
        : element(&host, kRate, format, zeroLatency)
    {
        element.SetEnumParamValue(kProcessing, NonHLVMaximizer::kMode, mode);
        element.SetFloatParamValue(kProcessing, NonHLVMaximizer::kThreshold, threshold);
        element.SetFloatParamValue(kProcessing, NonHLVMaximizer::kMargin, margin);
    }
};

// Signals a sample-peak limiter finds hard: full-scale square bursts, a +12 dBFS sine at
// fs / 4 sampled 45 degrees off its peaks, lone clicks (loud ones and some just above the
// threshold), and loud noise.
std::vector<float> HardSignal(int kind)
{
    // One second of signal. The generator starts from a fixed seed on each call, so two calls with
    // the same kind return equal samples, and tests may call this once per channel and still have
    // identical channels.
    const std::size_t frames = 44100;
    std::vector<float> x(frames, 0.0f);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(-4.0f, 4.0f);
    for (std::size_t i = 0; i < frames; ++i) {
        switch (kind) {
        case 0: // 10 ms bursts every 50 ms, switching sign every 20 samples
            // The burst comes from i % 2205 but the sign from i itself, so the sign pattern is not
            // the same in each burst. The first burst opens with 20 samples of -1, while the
            // second starts at 2205, where 2205 / 20 = 110 is even, and has only 15 samples of -1
            // before it flips.
            x[i] = (i % 2205) < 441 ? ((i / 20) % 2 ? 1.0f : -1.0f) : 0.0f;
            break;
        case 1:
            // 3.981 is 10^(12 / 20). With the 45 degree offset each sample lands at plus or minus
            // 3.981 * 0.7071 = 2.815, about +9 dBFS, so the true peaks lie 3 dB higher, between
            // the samples, where a limiter working on samples does not see them.
            x[i] = float(3.981071705534973 * std::sin(std::numbers::pi / 2.0 * double(i) + std::numbers::pi / 4.0));
            break;
        case 2:
            // Clicks fall at 1000, 4001, 7002 and so on. The step of 3001 is odd, so they
            // alternate between even and odd frames and with that between -1 and 1. The noise
            // between them stays within 0.004.
            x[i] = i % 3001 == 1000 ? (i % 2 ? 1.0f : -1.0f) : 0.001f * uniform(random);
            break;
        case 3: // clicks only just above the threshold: the envelope falls below it first
            // 0.4 is about -8 dBFS, only 2 dB over the -10 dB threshold that the hard mode test
            // uses.
            x[i] = i % 3001 == 1000 ? 0.4f : 0.0f;
            break;
        default:
            // The noise reaches plus or minus 4, about +12 dBFS, so a limiter with a threshold at
            // or below 0 dB has work to do nearly all the time.
            x[i] = uniform(random);
            break;
        }
    }
    return x;
}

double OversampledPeak(const std::vector<float>& x)
{
    DSP::Resampler interpolator(4);
    interpolator.Design(16, 1, 1, false);
    double peak = 0.0;
    // Positions start and stop 64 samples from the ends, which keeps the interpolation away from
    // the borders of the vector. The bound is written as i + 64 < size and not as a subtraction,
    // because the size is unsigned and would wrap for a short vector; such a vector gives a peak
    // of 0.
    for (std::size_t i = 64; i + 64 < x.size(); ++i) {
        // Step 0 is the sample itself and steps 1 to 3 are the quarter positions after it, so the
        // result takes in the sampled points as well as those between them.
        for (int k = 0; k < 4; ++k)
            peak = std::max(peak, double(std::fabs(interpolator.Interpolate(x.data(), int(x.size()), i + k / 4.0))));
    }
    return peak;
}

TEST(NonHLVMaximizerTest, HardModeHoldsSamplePeaksAtTheMargin)
{
    // The order has to follow the kinds in HardSignal, since the same index picks both.
    const char* names[] = {"square bursts", "+12 dBFS sine at fs/4", "clicks", "small clicks", "loud noise"};
    // Within 0.01 dB: the small clicks overshot by 0.05 dB while the look-ahead entries were
    // left unread once the envelope had fallen below the threshold.
    const double ceiling = std::pow(10.0, (-0.3 + 0.01) / 20.0);
    for (int kind = 0; kind < 5; ++kind) {
        SCOPED_TRACE(names[kind]);
        // A new limiter for each kind keeps the gain and the look-ahead left by one signal out of
        // the next. The gain made up is margin minus threshold, -0.3 + 10 = 9.7 dB, so even the
        // small clicks would leave at 0.4 * 3.055 = 1.22 without limiting.
        Limiter limiter(NonHLVMaximizer::kHard, -10.0f, -0.3f);
        const std::vector<float> input = HardSignal(kind);
        Channels channels {input, input};
        RunBlocks(limiter.element, channels, 32);
        // The peak is taken over the whole output, with no settling time left out, so an overshoot
        // in the very first block fails the test too.
        double peak = 0.0;
        for (const auto& channel : channels) {
            for (float v : channel)
                peak = std::max(peak, double(std::fabs(v)));
        }
        // The ceiling is 10^(-0.29 / 20) = 0.9672, against 0.9661 for the margin itself.
        EXPECT_LE(peak, ceiling);
        EXPECT_GT(peak, std::pow(10.0, -1.0 / 20.0)); // it limits, it does not mute
        // The oversampled peak is printed for information only. Nothing is asserted about it,
        // because the limit is promised for the samples and not for the curve between them.
        std::printf("%s: sample peak %.3f dBFS, 4x oversampled peak %.3f dBFS\n", names[kind], Db(peak),
                    Db(OversampledPeak(channels[0])));
    }
}

TEST(NonHLVMaximizerTest, AnImpulseComesOutAfterTheLatency)
{
    for (const bool zero : {false, true}) {
        // With threshold and margin both at 0 dB the makeup gain is 1, and an impulse of 0.5 stays
        // under the threshold. The limiter then has no reason to scale anything, which is what
        // allows the exact comparison below.
        Limiter limiter(NonHLVMaximizer::kHard, 0.0f, 0.0f, zero);
        EXPECT_EQ(limiter.element.GetLatency(0), zero ? 0 : 199);
        Channels channels(2, std::vector<float>(1024, 0.0f));
        channels[0][5] = channels[1][5] = 0.5f;
        RunBlocks(limiter.element, channels, 32);
        // With the look-ahead the impulse put in at frame 5 must come out at 5 + 199 = 204, six
        // blocks later, so the delay has to carry over from block to block.
        const std::size_t at = zero ? 5 : 5 + 199;
        // Each frame is compared, not just the expected one, so a second copy of the impulse or a
        // trace of it at the old place fails as well.
        for (std::size_t i = 0; i < 1024; ++i)
            ASSERT_EQ(channels[0][i], i == at ? 0.5f : 0.0f) << i << " zero latency " << zero;
    }
    // The look-ahead is 200 samples long while the reported latency is 199, one less. Whoever
    // changes one of the two has to keep this relation.
    EXPECT_EQ(Limiter(NonHLVMaximizer::kHard, 0.0f, 0.0f).element.GetLookAhead(), 200u);
}

// Above the threshold the static curve rises by 1 dB per 20 dB of input.
TEST(NonHLVMaximizerTest, SoftModeCompressesTwentyToOne)
{
    const double threshold = -10.0;
    const double margin = -0.3;
    // All the levels are above the -10 dB threshold, so the formula below needs no case for input
    // under it. From -8 to 12 dB the input rises by 20 dB and the output by 1 dB.
    for (const double inDb : {-8.0, -4.0, 0.0, 6.0, 12.0}) {
        // Format 0 makes this limiter mono, which is why one channel is enough below.
        Limiter limiter(NonHLVMaximizer::kSoft, float(threshold), float(margin), false, 0);
        // A constant level is used instead of a sine, so the envelope has one value to settle on
        // and the last sample shows the static curve directly.
        Channels channels {std::vector<float>(44100, float(std::pow(10.0, inDb / 20.0)))};
        RunBlocks(limiter.element, channels, 32);
        const double outDb = Db(channels[0].back());
        // For an input of 0 dB this gives -10 + 10 / 20 + 9.7 = 0.2 dB. The result lies above the
        // margin of -0.3 dB: soft mode compresses and does not hold a ceiling the way hard mode
        // does.
        const double expected = threshold + (inDb - threshold) / 20.0 + (margin - threshold);
        EXPECT_NEAR(outDb, expected, 0.2) << inDb;
    }
}

TEST(NonHLVMaximizerTest, StereoLinkGivesBothChannelsTheSameGain)
{
    Limiter limiter(NonHLVMaximizer::kHard, -10.0f, 0.0f);
    // The right channel is a constant 0.01, or -40 dB, far below the threshold. Left to itself it
    // would not be reduced at all.
    Channels channels {HardSignal(4), std::vector<float>(44100, 0.01f)};
    RunBlocks(limiter.element, channels, 32);
    EXPECT_EQ(limiter.element.GetGain(0), limiter.element.GetGain(1));
    // This bound gives the equality above its meaning: two idle gains of 1 would be equal as well,
    // so the quiet channel has to show the reduction caused by the loud one.
    EXPECT_LT(limiter.element.GetGain(1), 0.9f);
}

TEST(NonHLVMaximizerTest, ModeChangeResetsGainsAndLookAhead)
{
    Limiter limiter(NonHLVMaximizer::kHard, -10.0f, 0.0f);
    Channels channels {HardSignal(4), HardSignal(4)};
    RunBlocks(limiter.element, channels, 32);
    // Makes sure that there is something to reset. Without a gain below 1 here, the check after
    // the mode change would pass even if the change did nothing.
    ASSERT_LT(limiter.element.GetGain(0), 0.9f);
    limiter.element.SetEnumParamValue(kProcessing, NonHLVMaximizer::kMode, NonHLVMaximizer::kSoft);
    // Read straight after the change with no block in between, so the reset belongs to the
    // parameter change itself and does not wait for the next Process.
    EXPECT_EQ(limiter.element.GetGain(0), 1.0f);
    // 256 frames are more than the 199 of latency. Loud samples left in the look-ahead would all
    // come out within this stretch, so exact zeros prove that it was emptied too.
    Channels silence(2, std::vector<float>(256, 0.0f));
    RunBlocks(limiter.element, silence, 32);
    for (float v : silence[0])
        ASSERT_EQ(v, 0.0f);
}

// "Soft" gains do not depend on the look-ahead, which only delays the audio they scale: a
// maximizer that takes the look-ahead up after running without it renders, from that block on,
// what one that always had it renders, wherever in the rings the switch comes, linked or not,
// and also when it leaves the look-ahead again and comes back.
TEST(NonHLVMaximizerTest, SoftLookAheadTakenUpLaterDelaysTheEarlierInputToo)
{
    struct Case {
        bool link;
        // The values are the earliest frames for a switch, not exact ones: the switch happens at
        // the first block that starts there or later. The first one takes the look-ahead up, the
        // second drops it, and so on in turn.
        std::vector<std::size_t> toggles; // frames from which the later one switches
    };
    const Case cases[] = {
        {true, {150}}, {true, {4321}}, {false, {9000}}, {true, {100, 2000, 2050, 7000}}, {false, {33, 5000, 9999}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "link " << c.link << ", first switch " << c.toggles[0]);
        // The two limiters differ only in the last argument. One has the look-ahead from the
        // start, the other begins in zero latency mode.
        Limiter always(NonHLVMaximizer::kSoft, -7.5f, -0.3f, false);
        Limiter later(NonHLVMaximizer::kSoft, -7.5f, -0.3f, true);
        for (Limiter* limiter : {&always, &later})
            limiter->element.SetBoolParamValue(kProcessing, NonHLVMaximizer::kStereoLink, c.link);
        const std::size_t frames = 12000;
        std::mt19937 random(21);
        std::uniform_real_distribution<float> uniform(-2.0f, 2.0f);
        Channels a(2, std::vector<float>(frames));
        for (auto& channel : a)
            for (float& x : channel)
                x = uniform(random);
        // Copied before the first block, since both buffers are overwritten as the loop goes on.
        Channels b = a;
        std::vector<bool> compared(frames, false);
        // The sizes add up to 204 and share no common step, so blocks start at 0, 32, 39, 139,
        // 140, 204 and so on. A switch asked for at frame 150 therefore happens at 204.
        constexpr uint32_t kSizes[] = {32, 7, 100, 1, 64};
        bool lookAhead = false;
        std::size_t toggle = 0;
        for (std::size_t at = 0, k = 0; at < frames; ++k) {
            // At most one switch is made per block. In the case with four of them, the look-ahead
            // is dropped at 2040 and taken up again at 2072, only 32 frames later and well within
            // the 199 frames of delay, so the input of the gap must have been kept.
            if (toggle < c.toggles.size() && at >= c.toggles[toggle]) {
                lookAhead = !lookAhead;
                later.element.SetBoolParamValue(kProcessing, NonHLVMaximizer::kZeroLatency, !lookAhead);
                ++toggle;
            }
            // The last block is cut to what is left, so neither limiter reads past the end of the
            // buffers.
            const auto n = uint32_t(std::min<std::size_t>(kSizes[k % std::size(kSizes)], frames - at));
            float* pa[] = {a[0].data() + at, a[1].data() + at};
            float* pb[] = {b[0].data() + at, b[1].data() + at};
            always.element.Process(0, n, pa);
            later.element.Process(0, n, pb);
            // Only frames rendered with the look-ahead on are marked. In the others the later
            // limiter has no delay, so its output is shifted against the first one and cannot
            // match.
            std::fill_n(compared.begin() + std::ptrdiff_t(at), n, lookAhead);
            at += n;
        }
        // Guards against an empty comparison: if the switches stopped taking place, too few frames
        // would be marked and the loop below would pass without checking anything.
        ASSERT_GT(std::count(compared.begin(), compared.end(), true), 1000);
        for (uint32_t ch = 0; ch < 2; ++ch)
            for (std::size_t i = 0; i < frames; ++i) {
                if (!compared[i])
                    continue;
                // Comparing the bit patterns is stricter than comparing the floats: it tells -0
                // from +0, and it lets equal NaN patterns match where == would not.
                ASSERT_EQ(std::bit_cast<uint32_t>(a[ch][i]), std::bit_cast<uint32_t>(b[ch][i]))
                    << "channel " << ch << " frame " << i;
            }
    }
}

// "Soft" where the processor has AVX2 runs a build of its passes with those encodings: noise,
// a silence long enough to rest, a threshold change and noise again, linked and not, with and
// without look-ahead, come out of it as out of the plain build, bit for bit, with the same
// gains and meter followers after every block, while the meters are fed unread.
TEST(NonHLVMaximizerTest, WidePassesRenderWhatThePlainOnesRender)
{
    // The four combinations are run in turn, each with new limiters, so no gain or ring content is
    // carried from one to the next.
    for (const bool link : {true, false})
        for (const bool zeroLatency : {true, false}) {
            SCOPED_TRACE(testing::Message() << "link " << link << ", zero latency " << zeroLatency);
            Limiter wide(NonHLVMaximizer::kSoft, -7.5f, -0.3f, zeroLatency);
            Limiter plain(NonHLVMaximizer::kSoft, -7.5f, -0.3f, zeroLatency);
            // Only this limiter is forced onto the plain passes; the other keeps its default.
            // Where the processor has no AVX2 both run the plain build, and the test then compares
            // it with itself.
            plain.element.SetWidePasses(false);
            for (Limiter* limiter : {&wide, &plain}) {
                limiter->element.SetBoolParamValue(kProcessing, NonHLVMaximizer::kStereoLink, link);
                limiter->element.SetFloatParamValue(kProcessing, NonHLVMaximizer::kMakeupSmoothing, 0.05f);
            }
            // The three parts make 38000 frames, with 20000 of silence in the middle. The return
            // of the noise at 29000 tests the step from rest back to work.
            const std::size_t loud = 9000, silence = 20000, frames = loud + silence + loud;
            std::mt19937 random(17);
            std::uniform_real_distribution<float> uniform(-2.0f, 2.0f);
            Channels a(2, std::vector<float>(frames, 0.0f));
            // One generator fills both channels one after the other, so they hold different noise.
            // Unlinked gains then really differ between the channels.
            for (auto& channel : a)
                for (std::size_t i = 0; i < frames; ++i)
                    channel[i] = i < loud || i >= loud + silence ? uniform(random) : 0.0f;
            Channels b = a;
            // An AVX2 register holds eight floats. 32 and 64 divide evenly, while 7, 100, 1 and 33
            // leave a remainder, so both the full-width part and the handling of the rest are
            // used. A block of 1 has no full-width part at all.
            constexpr uint32_t kSizes[] = {32, 7, 100, 1, 64, 33};
            for (std::size_t at = 0, k = 0; at < frames; ++k) {
                if (at >= loud + silence && at < loud + silence + 32)
                    for (Limiter* limiter : {&wide, &plain})
                        limiter->element.SetFloatParamValue(kProcessing, NonHLVMaximizer::kThreshold, -3.0f);
                const auto n = uint32_t(std::min<std::size_t>(kSizes[k % std::size(kSizes)], frames - at));
                float* pa[] = {a[0].data() + at, a[1].data() + at};
                float* pb[] = {b[0].data() + at, b[1].data() + at};
                wide.element.Process(0, n, pa);
                plain.element.Process(0, n, pb);
                at += n;
                // The state is compared after each block and not only at the end, so a difference
                // is reported at the block that caused it. Channel 1 is the one read here; the
                // samples of both channels are compared after the loop.
                ASSERT_EQ(std::bit_cast<uint32_t>(wide.element.GetGain(1)),
                          std::bit_cast<uint32_t>(plain.element.GetGain(1)));
                ASSERT_EQ(std::bit_cast<uint32_t>(wide.element.GetLevelFollower().value),
                          std::bit_cast<uint32_t>(plain.element.GetLevelFollower().value));
                ASSERT_EQ(std::bit_cast<uint32_t>(wide.element.GetGainFollower().value),
                          std::bit_cast<uint32_t>(plain.element.GetGainFollower().value));
            }
            for (uint32_t ch = 0; ch < 2; ++ch)
                for (std::size_t i = 0; i < frames; ++i)
                    ASSERT_EQ(std::bit_cast<uint32_t>(a[ch][i]), std::bit_cast<uint32_t>(b[ch][i]))
                        << "channel " << ch << " frame " << i;
        }
}

// Every block's input, before the limiter changes it, goes into one second of history per
// channel, in both modes and through silence at rest; a reset clears it.
TEST(NonHLVMaximizerTest, InputHistoryKeepsTheLastSecondOfInput)
{
    // The history is filled on a different path in each mode, so both are run. Each pass has its
    // own limiter and starts with an empty history.
    for (const uint32_t mode : {NonHLVMaximizer::kHard, NonHLVMaximizer::kSoft}) {
        Limiter limiter(mode, -10.0f, 0.0f);
        // A reference is enough: the history belongs to the element, and later blocks and the
        // reset are seen through it.
        const DSP::SampleHistory& history = limiter.element.GetInputHistory();
        ASSERT_EQ(history.GetLength(), 44100u);
        ASSERT_EQ(history.GetChannelCount(), 2u);
        // 1.5 s of input: a ramp on the left, the loud signal on the right, then silence.
        Channels input {std::vector<float>(66150), HardSignal(4)};
        // HardSignal returns one second, and the resize adds the half second of silence. The left
        // channel is already zero in that part.
        input[1].resize(66150, 0.0f);
        // The ramp gives each frame its own value, so a history that is off by one sample fails.
        // Repeated values could hide such a shift.
        for (std::size_t i = 0; i < 44100; ++i)
            input[0][i] = float(i + 1) / 44100.0f;
        // The limiter overwrites what it is given, so the input is kept apart. Comparing with it
        // proves that the history is taken before the limiting.
        Channels channels = input;
        RunBlocks(limiter.element, channels, 32);
        std::vector<float> newest(44100);
        for (uint32_t c = 0; c < 2; ++c) {
            // The copy comes oldest sample first. Element 0 is input frame 66150 - 44100 = 22050,
            // which on the ramp is 22051 / 44100, just over one half, and the second half of the
            // copy is the silence.
            history.CopyNewest(c, 44100, newest.data());
            for (std::size_t i = 0; i < 44100; ++i)
                ASSERT_EQ(newest[i], input[c][66150 - 44100 + i]) << "mode " << mode << " channel " << c << " " << i;
        }
        // 1 - mode picks the other mode, which works because the two have the values 0 and 1.
        // Setting a different mode is what causes the reset; no block is processed before the
        // history is read again.
        limiter.element.SetEnumParamValue(kProcessing, NonHLVMaximizer::kMode, 1 - mode);
        // The left channel still held half a second of the ramp before the change, so zeros here
        // cannot come from the silence alone.
        history.CopyNewest(0, 44100, newest.data());
        for (float v : newest)
            ASSERT_EQ(v, 0.0f) << "mode " << mode;
    }
}

TEST(NonHLVMaximizerTest, ParametersSetTheirCoefficients)
{
    Limiter limiter(NonHLVMaximizer::kHard, 0.0f, -3.0f);
    // The makeup is margin minus threshold in dB: -3 - 0 = -3 dB, which is a factor of 0.708.
    EXPECT_NEAR(limiter.element.GetMakeupTarget(), 0.708f, 0.001f);
    // 22050 is half of the sample rate. The exponent is -10 / 22050, which gives a coefficient of
    // about 0.99955.
    EXPECT_FLOAT_EQ(limiter.element.GetAttackCoefficient(), float(std::exp(-1000.0 / 100.0 / 22050.0)));
    // 200 is the look-ahead in samples, so the coefficient is exp(-0.01), about 0.990. Over the
    // full look-ahead it multiplies up to exp(-2), about 0.135.
    EXPECT_FLOAT_EQ(limiter.element.GetHardAttackCoefficient(), float(std::exp(-2.0 / 200.0)));
    limiter.element.SetFloatParamValue(kProcessing, NonHLVMaximizer::kThreshold, -10.0f);
    // Lowering the threshold to -10 raises the makeup to -3 + 10 = 7 dB, a factor of 2.24. It is
    // read without processing a block, so the target follows the parameter at once, whatever the
    // smoothing does afterwards.
    EXPECT_NEAR(limiter.element.GetMakeupTarget(), std::pow(10.0, 7.0 / 20.0), 1e-4);
    const auto& map = limiter.element.GetParamMap();
    EXPECT_EQ(limiter.element.GetParamInfo(String("Zero Latency")).persistence,
              DSP::ElementParamAttributes::kStoredInConfig);
    EXPECT_EQ(limiter.element.GetParamInfo(String("Threshold")).hostKind, 12);
    EXPECT_EQ(limiter.element.GetParamInfo(String("Margin")).hostKind, 7);
    EXPECT_EQ(limiter.element.GetParamInfo(String("Release")).hostKind, 20);
    // A parameter that is added or removed changes this count, which is a reminder to look at the
    // checks of its attributes too.
    EXPECT_EQ(map.size(), 8u);
}

TEST(NonHLVMaximizerTest, StreamsAreRegisteredByName)
{
    Limiter limiter(NonHLVMaximizer::kHard, 0.0f, 0.0f);
    // The map holds shared pointers, so the streams found in it can be used as long as this copy
    // exists.
    const DSP::MeterDelegateMap streams = limiter.element.GetMeterDelegates();
    const char* names[] = {NonHLVMaximizer::kTraceStream, NonHLVMaximizer::kLevelStream,
                           NonHLVMaximizer::kLevelPeakStream, NonHLVMaximizer::kGainStream,
                           NonHLVMaximizer::kGainPeakStream};
    // The count comes first and the names after it. Together they allow no missing stream and no
    // extra one; the names alone would let an extra one pass.
    ASSERT_EQ(streams.size(), 5u);
    for (const char* name : names)
        EXPECT_EQ(streams.count(String(name)), 1u) << name;
    // The cast gives null if the stream carries another result type, so the assertion after it
    // checks the type and also guards the calls that follow.
    auto trace = std::dynamic_pointer_cast<DSP::Meter::MeterResultDelegate<DSP::Meter::TraceResult>>(
        streams.at(String(NonHLVMaximizer::kTraceStream)));
    ASSERT_TRUE(trace);
    EXPECT_EQ(trace->GetPublishDivisor(), 50u);
    EXPECT_EQ(trace->GetManager().GetCount(), 4096u);
    EXPECT_EQ(DSP::Meter::TraceResult().GetSize(), 48u);
    EXPECT_EQ(DSP::Meter::SingleValueResult().GetSize(), 56u);
}

// A trace subscriber gets one result per 50 samples, stamped at its sample, with
// framesPerResult 50; every value stream one per sample.
TEST(NonHLVMaximizerTest, SubscribedStreamsPublishAtTheirDivisor)
{
    using DSP::Meter::MeterResultDelegate;
    Limiter limiter(NonHLVMaximizer::kHard, -10.0f, 0.0f);
    const DSP::MeterDelegateMap streams = limiter.element.GetMeterDelegates();
    // The raw pointers stay usable because the map above and the limiter outlive them in this
    // scope.
    auto* trace = dynamic_cast<MeterResultDelegate<DSP::Meter::TraceResult>*>(
        streams.at(String(NonHLVMaximizer::kTraceStream)).get());
    auto* level = dynamic_cast<MeterResultDelegate<DSP::Meter::SingleValueResult>*>(
        streams.at(String(NonHLVMaximizer::kLevelPeakStream)).get());
    ASSERT_TRUE(trace && level);
    std::vector<DSP::Meter::TraceResult> traced;
    std::vector<float> levels;
    // The values are copied out of the batch instead of keeping its pointers, so the vectors do
    // not depend on how long the results live. They are declared before the connection because the
    // callback refers to them.
    trace->GetResultsSignal().connect([&](auto*, const auto& batch) {
        for (const auto* r : batch)
            traced.push_back(*r);
    });
    level->GetResultsSignal().connect([&](auto*, const auto& batch) {
        for (const auto* r : batch)
            levels.push_back(r->value);
    });
    {
        // The subscriptions start before the first block and end with this scope, after the last
        // results have been collected. A frame processed before them would be missing from the
        // counts below.
        auto traceSentry = DSP::Meter::MeterSubscriberSentry<DSP::Meter::TraceResult>::Create(trace);
        auto levelSentry = DSP::Meter::MeterSubscriberSentry<DSP::Meter::SingleValueResult>::Create(level);
        // 500 frames in blocks of 100 make five blocks. Each block is a multiple of 50, so trace
        // results fall at the same two places in each of them.
        Channels channels(2, std::vector<float>(500, 0.5f));
        RunBlocks(limiter.element, channels, 100);
        limiter.element.ServiceUICommands();
        // No frames are processed here, so no result is added, and the second servicing then picks
        // up what was still under way. The exact counts below depend on everything having arrived
        // before the sentries go.
        limiter.element.ProcessMainBus(0, nullptr);
        limiter.element.ServiceUICommands();
    }
    // 500 frames at one result per 50 make ten. A result comes at the end of its group of 50, not
    // at the start.
    ASSERT_EQ(traced.size(), 10u);
    for (size_t i = 0; i < traced.size(); ++i) {
        EXPECT_EQ(traced[i].framesPerResult, 50u);
        // The reference host counts no stream position: the stamp is the sample's index in its block.
        EXPECT_EQ(traced[i].position, (49 + 50 * i) % 100) << i;
    }
    ASSERT_EQ(levels.size(), 500u);
    EXPECT_FLOAT_EQ(levels.back(), 0.5f);
}

// "Soft" moves its meters' peak followers over a whole block at once while nobody reads
// them, and frame by frame while a stream is published: loud noise, quieter noise for longer
// than the 700 ms hold (the holds run out and release), then louder noise, in blocks of
// changing size, leave both followers, their holds and the output the same after every block.
TEST(NonHLVMaximizerTest, SoftMeterFollowersMoveAlikeUnreadAndPublished)
{
    using DSP::Meter::MeterResultDelegate;
    using DSP::Meter::SingleValueResult;
    // The two limiters are built alike. Only the subscription below sets them apart, and with it
    // the way in which the followers are moved.
    Limiter unread(NonHLVMaximizer::kSoft, -7.5f, -0.3f);
    Limiter published(NonHLVMaximizer::kSoft, -7.5f, -0.3f);
    auto* stream = dynamic_cast<MeterResultDelegate<SingleValueResult>*>(
        published.element.GetMeterDelegates().at(String(NonHLVMaximizer::kLevelPeakStream)).get());
    ASSERT_TRUE(stream);
    // Subscribing to the level peak stream alone is enough to switch the second limiter to the
    // published path. The sentry is kept to the end of the test so that it stays there.
    auto sentry = DSP::Meter::MeterSubscriberSentry<SingleValueResult>::Create(stream);
    // The quiet part lasts 80000 / 44100 = 1.8 s, against about 30870 frames for a hold of 700 ms.
    // That leaves more than a second for the followers to release.
    const std::size_t loud = 13000, quiet = 80000, frames = loud + quiet + loud;
    std::mt19937 random(9);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    Channels a(2, std::vector<float>(frames));
    // The parts reach 2.0, 0.05 and 3.0. The last one is louder than the first, so it has to raise
    // the level follower beyond anything seen before.
    for (auto& channel : a)
        for (std::size_t i = 0; i < frames; ++i)
            channel[i] = uniform(random) * (i < loud ? 2.0f : i < loud + quiet ? 0.05f : 3.0f);
    Channels b = a;
    // With sizes that change and add up to 237, the end of a hold can fall at the start, in the
    // middle or at the end of a block, which is where moving a whole block at once could go wrong.
    constexpr uint32_t kSizes[] = {32, 7, 64, 1, 100, 33};
    std::size_t at = 0;
    bool released = false;
    for (std::size_t k = 0; at < frames; ++k) {
        const auto n = uint32_t(std::min<std::size_t>(kSizes[k % std::size(kSizes)], frames - at));
        float* pa[] = {a[0].data() + at, a[1].data() + at};
        float* pb[] = {b[0].data() + at, b[1].data() + at};
        unread.element.Process(0, n, pa);
        published.element.Process(0, n, pb);
        // The published results are collected every 64 blocks, about 2500 frames, so they do not
        // pile up over the whole run.
        if (k % 64 == 0)
            published.element.ServiceUICommands();
        at += n;
        const auto& ul = unread.element.GetLevelFollower();
        const auto& pl = published.element.GetLevelFollower();
        const auto& ug = unread.element.GetGainFollower();
        const auto& pg = published.element.GetGainFollower();
        ASSERT_EQ(std::bit_cast<uint32_t>(ul.value), std::bit_cast<uint32_t>(pl.value)) << "frame " << at;
        // The hold counts are compared as well as the values: during a hold the value stands
        // still, so a count that is off would show only much later.
        ASSERT_EQ(ul.holdCount, pl.holdCount) << "frame " << at;
        ASSERT_EQ(std::bit_cast<uint32_t>(ug.value), std::bit_cast<uint32_t>(pg.value)) << "frame " << at;
        ASSERT_EQ(ug.holdCount, pg.holdCount) << "frame " << at;
        // Remembers whether there was a block after which both followers had let go: the level
        // down from about 2 to below 0.5 and the gain back above 0.8. Without such a block the
        // comparison would not have covered the release.
        released = released || (ul.value < 0.5f && ug.value > 0.8f);
    }
    // The holds ran out in the quiet part and both followers released; the louder part
    // took the level follower up again.
    EXPECT_TRUE(released);
    // The first part cannot exceed 2.0, so a value above that must come from the louder noise at
    // the end.
    EXPECT_GT(unread.element.GetLevelFollower().value, 2.0f);
    for (uint32_t ch = 0; ch < 2; ++ch)
        for (std::size_t i = 0; i < frames; ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(a[ch][i]), std::bit_cast<uint32_t>(b[ch][i])) << ch << " " << i;
}

// "Soft" moves its meters' falloffs unread in a vector of its own; a stream subscribed later
// starts from where they stand: noise with lone infinite and NaN samples and runs of zeros,
// then a subscription to the level and gain value streams just after such a run (before the
// next peaks would hide a wrong falloff), leave their values the same, frame for frame, as
// those of a maximizer whose streams were published all along.
TEST(NonHLVMaximizerTest, SoftFalloffsReadLaterMeetThosePublishedAllAlong)
{
    using DSP::Meter::MeterResultDelegate;
    using DSP::Meter::MeterSubscriberSentry;
    using DSP::Meter::SingleValueResult;
    // One limiter with what was heard from it; index 0 is the level stream and index 1 the gain
    // stream. The callbacks keep the address of this object, so it must not be copied or moved
    // once Subscribe has been called.
    struct Watched {
        Limiter limiter {NonHLVMaximizer::kSoft, -7.5f, -0.3f};
        std::vector<float> values[2];
        std::shared_ptr<MeterSubscriberSentry<SingleValueResult>> sentries[2];

        void Subscribe()
        {
            const char* names[] = {NonHLVMaximizer::kLevelStream, NonHLVMaximizer::kGainStream};
            for (int k = 0; k < 2; ++k) {
                auto* stream = dynamic_cast<MeterResultDelegate<SingleValueResult>*>(
                    limiter.element.GetMeterDelegates().at(String(names[k])).get());
                ASSERT_TRUE(stream);
                // The callback is connected before the sentry is created, so it is in place when
                // the first result comes.
                stream->GetResultsSignal().connect([this, k](auto*, const auto& batch) {
                    for (const auto* r : batch)
                        values[k].push_back(r->value);
                });
                sentries[k] = MeterSubscriberSentry<SingleValueResult>::Create(stream);
            }
        }
    };
    Watched all, later;
    // This one listens from frame 0 and serves as the reference. The other starts at subscribeAt.
    all.Subscribe();
    // 18045 % 3000 = 45, so the late subscription comes five frames after the run of zeros from
    // 18000 to 18039. It also lies in the second half, where the noise is down to 0.3 of its
    // level.
    const std::size_t frames = 30000, subscribeAt = 18045;
    std::mt19937 random(4);
    std::uniform_real_distribution<float> uniform(-2.0f, 2.0f);
    Channels a(2, std::vector<float>(frames));
    for (auto& channel : a)
        for (std::size_t i = 0; i < frames; ++i)
            channel[i] = i % 4999 == 100  ? std::numeric_limits<float>::infinity()
                         : i % 7001 == 50 ? std::numeric_limits<float>::quiet_NaN()
                         : i % 3000 < 40  ? 0.0f
                         : i < frames / 2 ? uniform(random)
                                          : 0.3f * uniform(random);
    Channels b = a;
    for (std::size_t at = 0, k = 0; at < frames; ++k) {
        // An exact match is safe here because the block before it is cut to end at this frame. At
        // 18032 the size would be 32, but only 13 frames are left, so the next block starts at
        // 18045.
        if (at == subscribeAt)
            later.Subscribe();
        // Blocks of 32, 7 and 7 repeat up to the subscription and blocks of 64 follow, each cut at
        // the end of the signal. Changing this pattern must keep a block boundary at subscribeAt.
        const auto n = uint32_t(std::min<std::size_t>(
            at < subscribeAt ? std::min<std::size_t>(k % 3 == 0 ? 32 : 7, subscribeAt - at) : 64, frames - at));
        float* pa[] = {a[0].data() + at, a[1].data() + at};
        float* pb[] = {b[0].data() + at, b[1].data() + at};
        all.limiter.element.Process(0, n, pa);
        later.limiter.element.Process(0, n, pb);
        // Both are serviced after each block, although the second has no listener at first, so
        // that they go through the same sequence of calls.
        all.limiter.element.ServiceUICommands();
        later.limiter.element.ServiceUICommands();
        at += n;
    }
    for (Watched* w : {&all, &later}) {
        // As in the test above, a call with no frames followed by a servicing brings in the last
        // results before the values are counted.
        w->limiter.element.ProcessMainBus(0, nullptr);
        w->limiter.element.ServiceUICommands();
    }
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "level" : "gain");
        ASSERT_EQ(all.values[k].size(), frames);
        // One value per frame from the subscription on, 30000 - 18045 = 11955. With a missing or
        // doubled result, the frame by frame comparison would be shifted.
        ASSERT_EQ(later.values[k].size(), frames - subscribeAt);
        // Value 0 of the late listener belongs to frame 18045 of the reference, so the first
        // comparison already shows whether the falloff was handed over correctly.
        for (std::size_t i = 0; i < later.values[k].size(); ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(later.values[k][i]),
                      std::bit_cast<uint32_t>(all.values[k][subscribeAt + i]))
                << "frame " << subscribeAt + i;
    }
}

// At rest, one sample that is not +0 (a small one, or -0) in any one channel wakes "Soft",
// linked or not: the block runs as in a maximizer that never skips, and the rings take it.
TEST(NonHLVMaximizerTest, AnyChannelsSampleOtherThanPlusZeroEndsTheRest)
{
    for (const bool link : {true, false})
        for (const uint32_t channel : {0u, 1u})
            for (const float sample : {1e-3f, -0.0f}) {
                SCOPED_TRACE(testing::Message() << "link " << link << ", channel " << channel << ", sample " << sample);
                Limiter fast(NonHLVMaximizer::kSoft, -10.0f, -1.0f);
                Limiter full(NonHLVMaximizer::kSoft, -10.0f, -1.0f);
                // The reference runs each block in full, whatever it holds, so it shows what the
                // skipped blocks should have given.
                full.element.SetRestSkipping(false);
                for (Limiter* limiter : {&fast, &full})
                    limiter->element.SetBoolParamValue(kProcessing, NonHLVMaximizer::kStereoLink, link);
                // 4000 frames of silence are a multiple of the block size 50, so one block ends
                // exactly where the silence does and the next one holds the sample at its frame
                // 10.
                const std::size_t silence = 4000, frames = silence + 1000;
                Channels a(2, std::vector<float>(frames, 0.0f));
                a[channel][silence + 10] = sample;
                Channels b = a;
                bool restedBefore = false, wokeOnSample = false;
                for (std::size_t at = 0; at < frames; at += 50) {
                    float* pa[] = {a[0].data() + at, a[1].data() + at};
                    float* pb[] = {b[0].data() + at, b[1].data() + at};
                    fast.element.Process(0, 50, pa);
                    full.element.Process(0, 50, pb);
                    // The block from 3950 to 3999 is the last silent one. The limiter has to be at
                    // rest after it, or the wake-up below would prove nothing.
                    if (at + 50 == silence)
                        restedBefore = fast.element.IsAtRest();
                    // The flag is read after the block that contains the sample, so the limiter
                    // must have noticed it in that same block and not one later.
                    if (at == silence)
                        wokeOnSample = !fast.element.IsAtRest();
                }
                EXPECT_TRUE(restedBefore);
                EXPECT_TRUE(wokeOnSample);
                // The sample leaves the look-ahead at 4010 + 199 = 4209, inside the compared
                // range. If the block had been skipped, the sample would be missing from the rings
                // and from the output. The bitwise check also keeps the sign of -0.
                for (uint32_t ch = 0; ch < 2; ++ch)
                    for (std::size_t i = 0; i < frames; ++i)
                        ASSERT_EQ(std::bit_cast<uint32_t>(a[ch][i]), std::bit_cast<uint32_t>(b[ch][i]))
                            << "channel " << ch << " frame " << i;
            }
}

// The meters follow channel 0: the level follower holds the peak, the gain follower the
// deepest reduction.
TEST(NonHLVMaximizerTest, MeterFollowersTrackLevelAndGain)
{
    Limiter limiter(NonHLVMaximizer::kHard, -10.0f, 0.0f);
    // The bursts reach exactly 1.0. The last one ends at frame 42335, some 1760 frames or 40 ms
    // before the end, which is shorter than the 700 ms hold, so the followers still stand at their
    // extremes.
    Channels channels {HardSignal(0), HardSignal(0)};
    RunBlocks(limiter.element, channels, 32);
    EXPECT_FLOAT_EQ(limiter.element.GetLevelFollower().value, 1.0f);
    // Bringing 1.0 down to the threshold of -10 dB takes a gain of 0.316, so the deepest reduction
    // has to lie near that.
    EXPECT_LT(limiter.element.GetGainFollower().value, 0.35f);
}

// The soft curve's own power against the library's, over ratios from 1 to 2^40 (the
// envelope over the threshold), at the mantissa's ends and where its halves meet.
TEST(NonHLVMaximizerTest, SoftGainIsThePowerWithinOneUlp)
{
    // A ratio of twenty to one leaves 1/20 of the level above the threshold, so the gain is the
    // ratio to the power 0.05 - 1 = -0.95. An envelope at twice the threshold gives 2^-0.95, about
    // 0.518.
    const float exponent = float(0.05 - 1.0);
    std::vector<float> ratios;
    // The ratios are spread evenly in the exponent, 5000 per octave, so small and large ones are
    // covered alike.
    for (int i = 0; i <= 200000; ++i)
        ratios.push_back(std::exp2(40.0f * float(i) / 200000.0f));
    for (int e = 0; e < 40; ++e)
        for (float r : {1.0f, 1.41421354f, 1.41421366f, 1.99999988f})
            ratios.push_back(std::ldexp(r, e));
    for (float r : ratios) {
        const float ours = NonHLVMaximizer::SoftGain(r), library = std::pow(r, exponent);
        // The bit patterns of positive floats, read as integers, rise by one from each float to
        // the next, so their difference is the distance in units of the last place. The
        // subtraction is done in 64 bits so that it cannot overflow.
        const auto ulps = std::abs(int64_t(std::bit_cast<int32_t>(ours)) - std::bit_cast<int32_t>(library));
        ASSERT_LE(ulps, 1) << r;
    }
    // Frames under the threshold take ratio 1, which the block skips for exactly 1.
    EXPECT_EQ(std::bit_cast<uint32_t>(NonHLVMaximizer::SoftGain(1.0f)), std::bit_cast<uint32_t>(1.0f));
    // Outside the normal range it is the library's.
    for (float r : {0.0f, 1e-40f, std::numeric_limits<float>::infinity()})
        EXPECT_EQ(NonHLVMaximizer::SoftGain(r), std::pow(r, exponent)) << r;
    // NaN needs its own check, since it is not equal to itself.
    EXPECT_TRUE(std::isnan(NonHLVMaximizer::SoftGain(std::nanf(""))));
}

// Every mode with and without the look-ahead and the link, a threshold change half-way
// and blocks of changing size, on two loud channels that differ. Sampled every 37th
// frame of each channel, then the meter followers; the values were rendered by the
// per-sample kernel the block-wise one replaced and must stay within -120 dBFS of it.
struct SceneCase {
    // The three fields pick the mode, the starting latency mode and the channel link. What the
    // scenes share is set in the test itself.
    uint32_t mode;
    bool zeroLatency;
    bool link;
};
// The order is part of the reference: the values below are stored scene after scene in this order,
// so a scene may not be moved or put in between without rendering them anew.
constexpr SceneCase kScenes[] = {
    {NonHLVMaximizer::kSoft, true, true},
    {NonHLVMaximizer::kHard, false, true},
    {NonHLVMaximizer::kSoft, false, false},
    {NonHLVMaximizer::kHard, true, false},
};
// With a stride of 37 the frames 0, 37 and so on up to 5994 are taken, which makes 163. Two
// channels and two followers give 163 * 2 + 2 = 328 values per scene and 1312 for the four.
constexpr std::size_t kSceneFrames = 6000;
constexpr std::size_t kSceneStride = 37;
// Left and right alternate for each sampled frame, and the level and gain followers close a scene.
// The second and third scenes open with twelve zeros: with a latency of 199, the six frames 0 to
// 185 are still silent in both channels. The level follower ends near 2.1 in the linked scenes,
// the right channel's 0.9 + 1.2, and near 1.8 in the others, the peak of the left channel.
constexpr float kSceneValues[] = {
    0.0f,
    3.73628569f,
    2.98213911f,
    4.43897009f,
    -4.00752592f,
    4.68573761f,
    2.47975469f,
    4.41867399f,
    0.572689593f,
    3.71059895f,
    -3.1882751f,
    2.74273729f,
    3.72940922f,
    1.7573024f,
    -1.90415037f,
    0.995016038f,
    -1.07930732f,
    0.635561824f,
    3.31112552f,
    -1.70504618f,
    -3.40072513f,
    -1.13078809f,
    1.34153402f,
    -0.283913702f,
    1.51635742f,
    0.614991128f,
    -3.35088015f,
    1.33754969f,
    3.02772641f,
    1.70514822f,
    -0.800364912f,
    1.63288999f,
    -1.88136935f,
    1.14927173f,
    3.31441712f,
    0.385903656f,
    -2.62217188f,
    -0.457897037f,
    0.28959921f,
    -1.16684937f,
    2.17366004f,
    -1.56473982f,
    -3.20952606f,
    -1.55791032f,
    2.19525027f,
    -1.15691316f,
    0.183272377f,
    -0.471962869f,
    -2.39401364f,
    0.317435145f,
    3.04454899f,
    1.00939608f,
    -1.75745571f,
    1.43085265f,
    -0.612214565f,
    1.48107338f,
    2.54448318f,
    1.15535605f,
    -2.82810402f,
    0.544069767f,
    1.31844032f,
    -0.192111865f,
    0.992583811f,
    -0.864172578f,
    -2.62819266f,
    -1.3034569f,
    2.5689137f,
    -1.40362132f,
    -0.886979699f,
    -1.14617169f,
    -1.32107174f,
    -0.603794932f,
    2.64923072f,
    0.0804703236f,
    -2.27575779f,
    0.730575383f,
    0.470901817f,
    1.18253577f,
    1.59562445f,
    1.32597876f,
    -2.61243773f,
    1.13073587f,
    1.95691049f,
    2.38617516f,
    -0.0770184249f,
    1.73517966f,
    -1.81496871f,
    1.0922128f,
    2.52273846f,
    0.61553663f,
    -1.62113595f,
    0.418462247f,
    -0.288732588f,
    0.541556597f,
    1.97992539f,
    0.943584085f,
    -2.38702583f,
    1.513587f,
    1.27611589f,
    0.494492322f,
    0.621606529f,
    0.959508061f,
    -2.09128261f,
    1.17282319f,
    2.21097541f,
    1.08497536f,
    -0.929075122f,
    0.72351414f,
    -0.917737067f,
    0.185146034f,
    2.15094018f,
    -0.390611231f,
    -2.00093722f,
    -0.857213616f,
    0.586772859f,
    -1.09818482f,
    1.17419922f,
    -1.05650949f,
    -2.16156721f,
    -0.747633994f,
    1.76342344f,
    -0.254346669f,
    -0.255367756f,
    0.295101792f,
    -1.38899267f,
    0.760453641f,
    2.12646866f,
    1.02519619f,
    -1.50488126f,
    1.0253948f,
    -0.0596500114f,
    0.765398741f,
    1.56094563f,
    0.31545797f,
    -2.04941535f,
    -0.207316294f,
    1.23158753f,
    -0.66912353f,
    0.353463292f,
    -0.953777373f,
    -1.68970001f,
    -0.991935015f,
    1.93464839f,
    -0.777754545f,
    -0.949662387f,
    -0.369337201f,
    -0.621954262f,
    0.126545578f,
    1.7756604f,
    0.582811356f,
    -1.78672445f,
    0.88431567f,
    0.664924383f,
    0.956683874f,
    0.861701608f,
    0.785112858f,
    -1.81987464f,
    0.41670239f,
    1.6104387f,
    -0.0522537753f,
    -0.382848322f,
    -0.501204133f,
    -1.06997383f,
    -0.816485763f,
    1.82402802f,
    0.306885928f,
    -1.40772069f,
    0.429110169f,
    0.107583202f,
    0.745160758f,
    1.22584426f,
    1.16756475f,
    -1.75212789f,
    1.58319008f,
    1.15970576f,
    1.88240623f,
    0.147980601f,
    1.98769283f,
    -1.32623553f,
    1.87519515f,
    1.63771582f,
    0.470255435f,
    -0.909400344f,
    0.0747850463f,
    -0.374897748f,
    -0.330059648f,
    1.39318335f,
    -0.642252743f,
    -1.50919688f,
    -0.785125673f,
    0.669320583f,
    -0.726140797f,
    0.575168908f,
    -0.48477599f,
    -1.43013239f,
    -0.125844359f,
    1.36374807f,
    0.257581532f,
    -0.436553717f,
    0.568000555f,
    -0.748120666f,
    0.728465736f,
    1.43683136f,
    0.701390922f,
    -1.20367539f,
    0.49712804f,
    0.213374197f,
    0.170689121f,
    0.893755257f,
    -0.193001613f,
    -1.41564131f,
    -0.501326263f,
    1.03226638f,
    -0.677144468f,
    -0.00198778231f,
    -0.678227544f,
    -1.0122273f,
    -0.507363975f,
    1.36892772f,
    -0.210630223f,
    -0.852638781f,
    0.134823233f,
    -0.195609674f,
    0.440605491f,
    1.10380459f,
    0.629912436f,
    -1.2989918f,
    0.656566322f,
    0.667739809f,
    0.516021788f,
    0.377595037f,
    0.246543765f,
    -1.16886938f,
    -0.0817366019f,
    1.20815599f,
    -0.384808213f,
    -0.480448067f,
    -0.58598125f,
    -0.542320848f,
    -0.635678172f,
    1.20799589f,
    -0.52327323f,
    -1.09884965f,
    -0.279264748f,
    0.293556213f,
    0.86800462f,
    0.688319802f,
    1.16300106f,
    -1.22068894f,
    1.36882901f,
    0.970374525f,
    1.43181694f,
    -0.109167881f,
    1.33823597f,
    -0.808686078f,
    1.11338794f,
    1.20221138f,
    0.814312041f,
    -0.828568339f,
    0.515941799f,
    -0.0678031445f,
    -0.501319528f,
    0.912434638f,
    -0.591380894f,
    -1.16941404f,
    -0.530125678f,
    0.680539787f,
    -0.334358722f,
    0.236473918f,
    -0.0552533939f,
    -0.99518913f,
    0.235489249f,
    1.11742413f,
    0.4649432f,
    -0.525542974f,
    0.573409498f,
    -0.396789938f,
    0.536611736f,
    1.06509006f,
    0.363088042f,
    -1.05322838f,
    0.0967251584f,
    0.367578119f,
    -0.193738729f,
    0.549727499f,
    -0.434610873f,
    -1.11711001f,
    -0.564621389f,
    0.969239771f,
    -0.549037457f,
    -0.203702807f,
    -0.393185437f,
    -0.690899491f,
    -0.137734175f,
    1.14464104f,
    0.153284058f,
    -0.864171445f,
    0.403658003f,
    0.0359416306f,
    0.55133003f,
    0.815404594f,
    0.558043242f,
    -1.14722681f,
    0.422338873f,
    0.742969513f,
    0.177386492f,
    0.131872833f,
    -0.111571126f,
    -0.923405766f,
    -0.372245252f,
    1.12567699f,
    -0.537883103f,
    -0.60663271f,
    -0.56384629f,
    -0.296086431f,
    -0.447503477f,
    1.01030242f,
    -0.216613427f,
    -1.07975757f,
    0.0699121132f,
    0.457653433f,
    0.337557077f,
    0.453361928f,
    0.519274056f,
    -1.07484698f,
    0.567919254f,
    2.0999999f,
    0.369405657f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.821177423f,
    0.854143322f,
    -0.480971932f,
    0.954036415f,
    -0.169005156f,
    0.966050863f,
    0.762173533f,
    0.911442161f,
    -0.909751892f,
    0.760192275f,
    0.440129071f,
    0.532527328f,
    0.330409586f,
    0.316789299f,
    -0.889927328f,
    0.184791148f,
    0.881128252f,
    -0.473755479f,
    -0.309631348f,
    -0.367067486f,
    -0.459599286f,
    -0.166473836f,
    0.935334623f,
    0.0767090097f,
    -0.813750744f,
    0.300269336f,
    0.172507688f,
    0.447040021f,
    0.579014778f,
    0.47948125f,
    -0.960721374f,
    0.389180005f,
    0.728943586f,
    0.199351236f,
    -0.0316522568f,
    -0.0414735042f,
    -0.685772479f,
    -0.271663755f,
    0.965254784f,
    -0.432356477f,
    -0.62831527f,
    -0.482440889f,
    -0.109872907f,
    -0.409104139f,
    0.777895153f,
    -0.231107622f,
    -0.949145377f,
    0.0060123615f,
    0.514271975f,
    0.241599128f,
    0.249057934f,
    0.415407807f,
    -0.853477359f,
    0.482985765f,
    0.912826836f,
    0.426952571f,
    -0.3891882f,
    0.261661619f,
    -0.38285172f,
    0.0294806026f,
    0.910352349f,
    -0.210219473f,
    -0.856500208f,
    -0.396139234f,
    0.255678147f,
    -0.48071599f,
    0.508422673f,
    -0.442312866f,
    -0.947839499f,
    -0.290754348f,
    0.773097992f,
    -0.0640788972f,
    -0.115385279f,
    0.175695926f,
    -0.616013646f,
    0.370523065f,
    0.954019904f,
    0.470560551f,
    -0.682779014f,
    0.450216144f,
    -0.0246021431f,
    0.955724239f,
    0.72433579f,
    0.743839204f,
    -0.961330652f,
    0.499801636f,
    0.584403694f,
    0.292661577f,
    0.165719748f,
    0.175417364f,
    -0.810012817f,
    0.178058118f,
    0.937023222f,
    0.299908251f,
    -0.465640813f,
    0.509795249f,
    -0.303117007f,
    0.754055142f,
    0.878400207f,
    0.326123148f,
    -0.892700255f,
    0.45881173f,
    0.336920768f,
    0.474135697f,
    0.433997571f,
    0.368114561f,
    -0.927679241f,
    0.167959496f,
    0.82895726f,
    -0.0751453638f,
    -0.200854555f,
    -0.299026072f,
    -0.555516064f,
    -0.446407914f,
    0.957128227f,
    -0.47958678f,
    -0.747508407f,
    -0.390074581f,
    0.0605218522f,
    -0.200770929f,
    0.665148318f,
    0.0398972891f,
    -0.966050863f,
    0.270368904f,
    0.650089264f,
    0.4317168f,
    0.0811222494f,
    0.482580811f,
    -0.760442913f,
    0.409960926f,
    0.95414418f,
    0.232506201f,
    -0.53849715f,
    -0.00442961557f,
    -0.221001044f,
    -0.240222767f,
    0.839365661f,
    -0.414560556f,
    -0.921702623f,
    -0.482842743f,
    0.415430635f,
    -0.42760089f,
    0.356143296f,
    -0.26297003f,
    -0.900339425f,
    -0.0310620088f,
    0.869547725f,
    0.208808526f,
    -0.283485413f,
    0.395304441f,
    -0.48367539f,
    0.480612457f,
    0.941858888f,
    0.442960024f,
    -0.796848059f,
    0.291384757f,
    0.144056156f,
    0.0657934099f,
    0.591434598f,
    -0.173515767f,
    -0.942040086f,
    -0.365579486f,
    0.664279044f,
    0.15740189f,
    -0.00361752044f,
    0.164822698f,
    -0.613593578f,
    0.282514364f,
    0.833642781f,
    0.46942836f,
    -0.521911025f,
    0.67630291f,
    -0.117186755f,
    0.849441111f,
    0.674079239f,
    0.94439435f,
    -0.81254673f,
    0.956167936f,
    0.445285082f,
    0.313249737f,
    0.262370348f,
    0.129276589f,
    -0.862225592f,
    -0.107992597f,
    0.907393575f,
    -0.326405555f,
    -0.367578268f,
    -0.463008374f,
    -0.414449841f,
    -0.481909007f,
    0.934419513f,
    -0.375230759f,
    -0.856540203f,
    -0.172077149f,
    0.233766183f,
    0.0751019567f,
    0.545220792f,
    0.305397749f,
    -0.975013137f,
    0.456203878f,
    0.784494758f,
    0.491689891f,
    -0.0919538811f,
    0.402454764f,
    -0.665240049f,
    0.208925024f,
    0.992851496f,
    -0.0393876657f,
    -0.69237417f,
    -0.277579218f,
    -0.0541272797f,
    -0.446186006f,
    0.771111965f,
    -0.501354635f,
    -0.990615249f,
    -0.424671352f,
    0.583180368f,
    -0.242589578f,
    0.200576484f,
    0.00296211708f,
    -0.86068815f,
    0.249276266f,
    0.966032147f,
    0.429801166f,
    -0.45982331f,
    0.503020585f,
    -0.343792945f,
    0.447436541f,
    0.930748224f,
    0.276583523f,
    -0.919042051f,
    0.0340218768f,
    0.324839622f,
    -0.216638446f,
    0.479926527f,
    -0.412848115f,
    -0.902991652f,
    -0.46396181f,
    0.745871782f,
    -0.406209677f,
    -0.158541739f,
    -0.267453015f,
    -0.524763405f,
    0.523201287f,
    0.868756533f,
    0.740612447f,
    -0.657437205f,
    0.916021585f,
    0.0296358485f,
    1.00449729f,
    0.625581205f,
    1.00528824f,
    -0.91677016f,
    0.916199207f,
    0.619925559f,
    0.735728383f,
    0.110613018f,
    0.512587011f,
    -0.816362619f,
    0.309746116f,
    0.99374485f,
    -0.489691138f,
    -0.54021275f,
    -0.489248216f,
    -0.259950608f,
    -0.363462269f,
    0.895921826f,
    -0.144244939f,
    -0.956089854f,
    0.111939251f,
    0.409320235f,
    0.339416057f,
    0.400539845f,
    0.480494261f,
    -0.955840647f,
    0.498627931f,
    0.897457004f,
    0.387547284f,
    -0.269310236f,
    0.179106563f,
    -0.531954706f,
    -0.0755233094f,
    0.993261576f,
    -0.31082952f,
    -0.818953633f,
    -0.465769172f,
    0.123631597f,
    -0.502543449f,
    0.651816607f,
    -0.410705924f,
    -1.00897467f,
    -0.212950185f,
    0.723122597f,
    0.0384158604f,
    0.0244842097f,
    0.280172914f,
    -0.75755924f,
    0.450523853f,
    1.00398111f,
    0.503999829f,
    -0.611649811f,
    0.429993868f,
    -0.171776608f,
    0.24587743f,
    0.846118629f,
    -0.00132153975f,
    -0.97742337f,
    -0.247621611f,
    0.487028718f,
    -0.430778354f,
    0.314994454f,
    -0.503854454f,
    -0.916535854f,
    -0.448043793f,
    2.0999999f,
    0.200809762f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    0.0f,
    3.80834889f,
    3.94207025f,
    -2.20375443f,
    4.35153913f,
    -0.753254473f,
    4.28878355f,
    3.16489768f,
    3.77317214f,
    -3.52233148f,
    2.93778443f,
    1.64797509f,
    1.99347818f,
    1.22270799f,
    1.1743629f,
    -3.25497532f,
    0.678676188f,
    3.18551517f,
    -1.7246567f,
    -1.10645032f,
    -1.32523072f,
    -1.62350869f,
    -0.596391797f,
    3.26639271f,
    0.272850364f,
    -2.80954838f,
    1.06110191f,
    0.588817656f,
    1.57043314f,
    1.95393717f,
    1.67465377f,
    -3.20620513f,
    1.3503257f,
    2.40563965f,
    0.687410295f,
    -0.103309736f,
    -0.142234489f,
    -2.21380544f,
    -0.927232981f,
    3.08216619f,
    -1.46971178f,
    -1.98443377f,
    -1.63253427f,
    -0.343263686f,
    -1.37566578f,
    2.40426612f,
    -0.772521436f,
    -2.90242863f,
    0.0199920405f,
    1.55582988f,
    0.799701631f,
    0.745473385f,
    1.36972988f,
    -2.52761912f,
    1.58622837f,
    2.67536592f,
    1.3939544f,
    -1.12893903f,
    0.849531949f,
    -1.09921873f,
    0.0952419415f,
    2.58721519f,
    -0.67626065f,
    -2.40953207f,
    -1.26988351f,
    0.712002873f,
    -1.53601849f,
    1.40166831f,
    -1.40564227f,
    -2.5872426f,
    -0.918930531f,
    2.11336207f,
    -0.203226626f,
    -0.3123146f,
    0.551270902f,
    -1.65114641f,
    1.15063143f,
    2.53254771f,
    1.44692349f,
    -1.79505086f,
    1.37139726f,
    -0.0637735128f,
    2.87241769f,
    1.84708226f,
    2.20166016f,
    -2.4285543f,
    1.46779215f,
    1.46251202f,
    0.85225445f,
    0.410875857f,
    0.506504893f,
    -1.98990035f,
    0.510056794f,
    2.28106499f,
    0.85279119f,
    -1.12320709f,
    1.43983519f,
    -0.724561632f,
    2.11663008f,
    2.08087373f,
    0.910376132f,
    -2.09612989f,
    1.274737f,
    0.784106016f,
    1.31200695f,
    1.00133288f,
    1.0146296f,
    -2.1221025f,
    0.461409628f,
    1.88005412f,
    -0.205907792f,
    -0.451639235f,
    -0.817969859f,
    -1.23860872f,
    -1.22012067f,
    2.11636925f,
    -1.30819285f,
    -1.63914084f,
    -1.05993569f,
    0.131616205f,
    -0.543756545f,
    1.43465292f,
    0.107783347f,
    -2.0669899f,
    0.72922641f,
    1.37960351f,
    1.16344118f,
    0.170787096f,
    1.29879236f,
    -1.58855498f,
    1.09945261f,
    1.97781062f,
    0.621541262f,
    -1.10756814f,
    -0.0118134459f,
    -0.451057345f,
    -0.639667273f,
    1.70018911f,
    -1.10317826f,
    -1.85305202f,
    -1.28698361f,
    0.828918874f,
    -1.13589203f,
    0.705357075f,
    -0.696322739f,
    -1.77010107f,
    -0.082049191f,
    1.69723356f,
    0.550721705f,
    -0.549251437f,
    1.04182482f,
    -0.930521727f,
    1.2718631f,
    1.79950702f,
    1.1702925f,
    -1.51184607f,
    0.769189835f,
    0.271436065f,
    0.174724832f,
    1.10700977f,
    -0.458940297f,
    -1.75197899f,
    -0.959372342f,
    1.27586997f,
    0.425204545f,
    -0.00732147507f,
    0.467263103f,
    -1.23447144f,
    0.792762756f,
    1.66758883f,
    1.30446267f,
    -1.038028f,
    1.86207902f,
    -0.231781378f,
    2.31864953f,
    1.32617676f,
    2.5572083f,
    -1.55879748f,
    2.51887488f,
    0.801690817f,
    0.773251176f,
    0.445239544f,
    0.300476015f,
    -1.38447714f,
    -0.237385541f,
    1.42940032f,
    -0.704012156f,
    -0.569829285f,
    -0.983792722f,
    -0.632627666f,
    -1.00997674f,
    1.41161954f,
    -0.780204475f,
    -1.28292251f,
    -0.355932981f,
    0.345089197f,
    0.15549922f,
    0.793671906f,
    0.634054244f,
    -1.40979838f,
    0.956096053f,
    1.12269092f,
    1.0360893f,
    -0.12989141f,
    0.850005031f,
    -0.928266585f,
    0.442382246f,
    1.38122857f,
    -0.084341161f,
    -0.951865792f,
    -0.595659733f,
    -0.0735621303f,
    -0.959461749f,
    1.03643692f,
    -1.08025336f,
    -1.32807243f,
    -0.916854978f,
    0.773439407f,
    -0.524023771f,
    0.26325056f,
    0.00641033566f,
    -1.11833084f,
    0.54041636f,
    1.25252259f,
    0.940463543f,
    -0.590343356f,
    1.10228896f,
    -0.437324166f,
    0.975008309f,
    1.17429614f,
    0.601100028f,
    -1.15689063f,
    0.0745484382f,
    0.405434519f,
    -0.473148882f,
    0.594111681f,
    -0.889945328f,
    -1.20483351f,
    -1.07041931f,
    1.04356599f,
    -0.975148022f,
    -0.221480161f,
    -0.636212647f,
    -0.732103288f,
    1.23392105f,
    1.2106148f,
    1.73269868f,
    -0.915006697f,
    2.12723899f,
    0.04119711f,
    2.31695676f,
    0.850008667f,
    2.25499344f,
    -1.19257069f,
    1.9586556f,
    0.773795068f,
    1.50375998f,
    0.13278611f,
    1.00466383f,
    -0.946757138f,
    0.585177124f,
    1.15181708f,
    -0.923188746f,
    -0.622567117f,
    -0.916722655f,
    -0.297939718f,
    -0.679544091f,
    1.02303386f,
    -0.271274894f,
    -1.09379303f,
    0.212712288f,
    0.466136009f,
    0.64845711f,
    0.455539316f,
    0.922807455f,
    -1.08710396f,
    0.962866366f,
    1.02256918f,
    0.755371869f,
    -0.306112885f,
    0.350857198f,
    -0.604191601f,
    -0.148664907f,
    1.12885702f,
    -0.615488887f,
    -0.929171622f,
    -0.928938091f,
    0.140161842f,
    -1.0066191f,
    0.738511086f,
    -0.826099277f,
    -1.14678466f,
    -0.431303918f,
    0.819074631f,
    0.0781744868f,
    0.0277342126f,
    0.572247446f,
    -0.858398139f,
    0.923606992f,
    1.14131618f,
    1.0405823f,
    -0.692670822f,
    0.889256597f,
    -0.194499746f,
    0.510339081f,
    0.958023012f,
    -0.00275259232f,
    -1.11021805f,
    -0.519122481f,
    0.551128209f,
    -0.906022608f,
    0.35616827f,
    -1.06302607f,
    -1.03565943f,
    -0.944215477f,
    1.79999959f,
    0.372933745f,
    0.0f,
    0.966050863f,
    0.720255733f,
    0.966050863f,
    -0.966050863f,
    0.966050863f,
    0.635825455f,
    0.958032012f,
    0.145984411f,
    0.864178061f,
    -0.80741173f,
    0.684634507f,
    0.966050923f,
    0.468162805f,
    -0.511070609f,
    0.281921595f,
    -0.287807614f,
    0.190907061f,
    0.876781404f,
    -0.541400313f,
    -0.96011281f,
    -0.378582448f,
    0.376414746f,
    -0.0999970362f,
    0.422638863f,
    0.227380872f,
    -0.927281022f,
    0.518106639f,
    0.893297553f,
    0.69074887f,
    -0.234582871f,
    0.690675497f,
    -0.547421515f,
    0.506779194f,
    0.956901491f,
    0.177141726f,
    -0.807163358f,
    -0.21852152f,
    0.0885264128f,
    -0.578236461f,
    0.659511805f,
    -0.80422467f,
    -0.966050863f,
    -0.829531908f,
    0.704508781f,
    -0.637571037f,
    0.0583971404f,
    -0.268942297f,
    -0.756996572f,
    0.186860114f,
    0.966050923f,
    0.613255918f,
    -0.587663293f,
    0.896553636f,
    -0.203145593f,
    0.956349373f,
    0.837339342f,
    0.76820296f,
    -0.966050863f,
    0.372232735f,
    0.458530605f,
    -0.135166526f,
    0.342459798f,
    -0.624851167f,
    -0.899096072f,
    -0.966050923f,
    0.935724854f,
    -0.96439445f,
    -0.320610076f,
    -0.81069386f,
    -0.473624796f,
    -0.439311028f,
    0.941552818f,
    0.0601839423f,
    -0.861162126f,
    0.561306477f,
    0.176792219f,
    0.932825506f,
    0.593788505f,
    0.966050863f,
    -0.963118017f,
    0.847617924f,
    0.768244147f,
    0.898826063f,
    -0.0299807973f,
    0.695383489f,
    -0.700145543f,
    0.464038849f,
    0.966050863f,
    0.276380777f,
    -0.659481287f,
    0.198039308f,
    -0.116434686f,
    0.269458383f,
    0.791062415f,
    0.492456496f,
    -0.966050923f,
    0.826813638f,
    0.537532508f,
    0.257903248f,
    0.259478211f,
    0.524297059f,
    -0.864349604f,
    0.670042098f,
    0.966050804f,
    0.646871448f,
    -0.404566169f,
    0.449464321f,
    -0.395806462f,
    0.119648956f,
    0.918298602f,
    -0.262198418f,
    -0.908223629f,
    -0.59686327f,
    0.263867408f,
    -0.792241633f,
    0.522859991f,
    -0.788700342f,
    -0.952587724f,
    -0.576867461f,
    0.826191723f,
    -0.202639133f,
    -0.11850863f,
    0.242538005f,
    -0.63802588f,
    0.644112587f,
    0.966050923f,
    0.894064844f,
    -0.726812243f,
    0.920023739f,
    -0.0285173431f,
    0.706008911f,
    0.738294959f,
    0.29889968f,
    -0.966050923f,
    -0.20162344f,
    0.612333298f,
    -0.667566359f,
    0.173918411f,
    -0.966050863f,
    -0.822346449f,
    -0.958008289f,
    0.966050863f,
    -0.771113634f,
    -0.485717386f,
    -0.375706911f,
    -0.314742565f,
    0.131980434f,
    0.88835907f,
    0.622758687f,
    -0.948917687f,
    0.966050923f,
    0.349362284f,
    0.964570463f,
    0.447671771f,
    0.812435269f,
    -0.934333086f,
    0.442218095f,
    0.877709866f,
    -0.0568323545f,
    -0.206380054f,
    -0.558373809f,
    -0.570183814f,
    -0.931093633f,
    0.960358322f,
    0.357988864f,
    -0.786781788f,
    0.511785984f,
    0.0598529279f,
    0.90813607f,
    0.683851779f,
    0.975805044f,
    -0.979655862f,
    0.979655862f,
    0.686704218f,
    0.983310401f,
    0.0879029483f,
    0.986775815f,
    -0.790084839f,
    0.97893101f,
    0.993169188f,
    0.26163125f,
    -0.573229194f,
    0.0441371538f,
    -0.236501172f,
    -0.205804601f,
    0.879046857f,
    -0.421625555f,
    -1.00193262f,
    -0.541032076f,
    0.444413483f,
    -0.523970366f,
    0.381793588f,
    -0.365384459f,
    -0.948651969f,
    -0.0988489166f,
    0.949535251f,
    0.210424662f,
    -0.303749591f,
    0.4817698f,
    -0.519752383f,
    0.640356183f,
    0.996304154f,
    0.637910604f,
    -0.874238789f,
    0.467119634f,
    0.154685497f,
    0.16549021f,
    0.646457911f,
    -0.192809373f,
    -1.02121294f,
    -0.515367389f,
    0.778527081f,
    -0.7155779f,
    -0.00149532082f,
    -0.736010492f,
    -0.759211123f,
    -0.564776003f,
    1.02692199f,
    -0.240250349f,
    -0.665246189f,
    0.157462284f,
    -0.152132809f,
    0.526443779f,
    0.855060041f,
    0.769259155f,
    -1.02962399f,
    0.818808436f,
    0.536720395f,
    0.656845987f,
    0.302241355f,
    0.320069224f,
    -0.931374609f,
    -0.108138971f,
    1.00134838f,
    -0.518465281f,
    -0.396483004f,
    -0.803720593f,
    -0.445452183f,
    -0.886956692f,
    0.987252593f,
    -0.742241681f,
    -0.932962954f,
    -0.402487874f,
    0.248047322f,
    1.03226292f,
    0.578622878f,
    1.03232026f,
    -1.02114284f,
    1.03233814f,
    0.844305098f,
    1.03231943f,
    -0.0946539119f,
    1.00583601f,
    -0.698050499f,
    0.874941528f,
    1.03205657f,
    0.666902721f,
    -0.737331212f,
    0.439073592f,
    -0.0599699207f,
    -0.442446887f,
    0.801861227f,
    -0.54022634f,
    -1.03128815f,
    -0.50033921f,
    0.615255892f,
    -0.325610071f,
    0.212423205f,
    -0.0554366894f,
    -0.887927771f,
    0.243067607f,
    1.02872884f,
    0.491906404f,
    -0.480558753f,
    0.622740924f,
    -0.359179497f,
    0.595692396f,
    0.953477144f,
    0.411229938f,
    -0.970887482f,
    0.111663997f,
    0.336280495f,
    -0.228534892f,
    0.497119188f,
    -0.521379173f,
    -0.998338878f,
    -0.68826437f,
    0.89295125f,
    -0.681132078f,
    -0.185976103f,
    -0.496186823f,
    -0.623555243f,
    -0.176283509f,
    1.02164495f,
    0.198976934f,
    -0.796620667f,
    0.533158898f,
    0.0327721909f,
    0.737899125f,
    0.73525697f,
    0.756346226f,
    -1.02353203f,
    0.578899622f,
    0.683387876f,
    0.246905491f,
    0.119901761f,
    -0.156948343f,
    -0.830344617f,
    -0.529309034f,
    1.0214262f,
    -0.772715926f,
    -0.556733847f,
    -0.821185946f,
    -0.268818617f,
    -0.658092499f,
    0.907237351f,
    -0.32150057f,
    -0.996306002f,
    0.104682788f,
    0.419267714f,
    0.511690974f,
    0.410742521f,
    0.793747246f,
    -0.963495016f,
    0.875627339f,
    1.79999959f,
    0.234275892f,
};

TEST(NonHLVMaximizerTest, SceneStaysWhereThePerSampleKernelPutIt)
{
    std::vector<float> got;
    for (const SceneCase& c : kScenes) {
        // Threshold -7.5 and margin -0.3 give a makeup of 7.2 dB, a factor of about 2.29, which is
        // why the soft scene opens with values well above full scale.
        Limiter limiter(c.mode, -7.5f, -0.3f, c.zeroLatency);
        limiter.element.SetBoolParamValue(kProcessing, NonHLVMaximizer::kStereoLink, c.link);
        limiter.element.SetFloatParamValue(kProcessing, NonHLVMaximizer::kMakeupSmoothing, 0.05f);
        Channels out {Sine(kSceneFrames, 440.0, kRate, 1.8), Sine(kSceneFrames, 97.0, kRate, 0.9, 0.5)};
        // An offset of 1.2 is added to the right channel for the first 300 frames of every 1500.
        // It makes that channel the louder one for a while, so linked and unlinked scenes differ,
        // and its steps test attack and release.
        for (std::size_t i = 0; i < kSceneFrames; ++i)
            out[1][i] += (i % 1500) < 300 ? 1.2f : 0.0f;
        RunUnevenBlocks(limiter.element, out, [&](std::size_t at) {
            // A range is tested because blocks of uneven size need not start exactly at frame
            // 3000. If more than one block starts in it, the later ones only set the same value
            // again.
            if (at >= kSceneFrames / 2 && at < kSceneFrames / 2 + 100)
                limiter.element.SetFloatParamValue(kProcessing, NonHLVMaximizer::kThreshold, -3.0f);
        });
        for (std::size_t i = 0; i < kSceneFrames; i += kSceneStride)
            for (std::size_t ch = 0; ch < 2; ++ch)
                got.push_back(out[ch][i]);
        // The followers are read once at the end of the scene and go in behind its samples, level
        // first.
        got.push_back(limiter.element.GetLevelFollower().value);
        got.push_back(limiter.element.GetGainFollower().value);
    }
    // All the scenes are compared in one go, so the list must have the same length and order as
    // the stored values. A deviation of -120 dBFS is 0.000001 in sample terms.
    ExpectReference(got, kSceneValues, "MAXIMIZER_SCENE_DUMP");
}

} // namespace

// Noise, quiet noise, a silence long enough for the envelope and the gain to come to
// rest, then noise again, in "Soft" with and without the look-ahead, mono and stereo: a
// maximizer skipping its silent blocks at rest renders what one running every block
// renders, bit for bit, and leaves the same gains and meters.
TEST(NonHLVMaximizerTest, SkippingSilenceAtRestChangesNothing)
{
    // This test stands after the end of the unnamed namespace but still sees Limiter and the test
    // helpers, because the names of an unnamed namespace are visible in the rest of the file.
    for (const bool zeroLatency : {false, true})
        for (const uint32_t format : {1u, 0u}) {
            SCOPED_TRACE(testing::Message() << "zero latency " << zeroLatency << ", format " << format);
            Limiter fast(NonHLVMaximizer::kSoft, -10.0f, -1.0f, zeroLatency, format);
            Limiter full(NonHLVMaximizer::kSoft, -10.0f, -1.0f, zeroLatency, format);
            full.element.SetRestSkipping(false);
            // The stereo run uses blocks of 64 and the mono run blocks of 37, so the two meet the
            // edges of the signal at different offsets. The channel count is asked from the
            // element, and the buffers are sized by it.
            const uint32_t channels = fast.element.GetChannelCount(), block = format == 1 ? 64 : 37;
            // Loud, then long enough under the threshold for the gain to settle while the
            // envelope and the rings still hold sound; then the silence.
            const std::size_t loud = 4000, sound = loud + std::size_t(2.0f * kRate);
            // Three seconds, or 132300 frames, are far more than the look-ahead and the 700 ms
            // meter hold, so nothing is left moving at the end of the silence.
            const std::size_t silence = std::size_t(3.0f * kRate);
            std::mt19937 random(5);
            std::uniform_real_distribution<float> uniform(-2.0f, 2.0f);
            Channels a(channels, std::vector<float>(sound + silence + loud, 0.0f));
            for (auto& channel : a) {
                for (std::size_t i = 0; i < sound; ++i)
                    channel[i] = uniform(random) * (i < loud ? 1.0f : 0.01f);
                for (std::size_t i = 0; i < loud; ++i)
                    channel[sound + silence + i] = uniform(random);
            }
            Channels b = a;
            // The pointers are kept in vectors because the channel count differs between the
            // formats. They are set again for each block, moved on by its start.
            std::vector<float*> pa(channels), pb(channels);
            bool rested = false, wokeOnSound = false;
            for (std::size_t at = 0; at < a[0].size(); at += block) {
                // The signal of 228500 frames is no multiple of either block size, so the last
                // block is shorter: 20 frames in stereo and 25 in mono.
                const auto n = uint32_t(std::min<std::size_t>(block, a[0].size() - at));
                for (uint32_t ch = 0; ch < channels; ++ch) {
                    pa[ch] = a[ch].data() + at;
                    pb[ch] = b[ch].data() + at;
                }
                fast.element.Process(0, n, pa.data());
                full.element.Process(0, n, pb.data());
                // Only blocks that end before the sound returns are asked, and one at rest among
                // them is enough. Without this check the test could pass with a limiter that never
                // skips.
                if (at + block < sound + silence)
                    rested = rested || fast.element.IsAtRest();
                // The window is exactly one block long, so one block start falls into it: 224512
                // for blocks of 64. That block holds nothing but noise, and the limiter must be
                // awake after it.
                if (at >= sound + silence && at < sound + silence + block)
                    wokeOnSound = !fast.element.IsAtRest();
            }
            EXPECT_TRUE(rested);
            EXPECT_TRUE(wokeOnSound);
            for (uint32_t ch = 0; ch < channels; ++ch)
                for (std::size_t i = 0; i < a[ch].size(); ++i)
                    ASSERT_EQ(std::bit_cast<uint32_t>(a[ch][i]), std::bit_cast<uint32_t>(b[ch][i]))
                        << "channel " << ch << " frame " << i;
            // The loud end follows the silence, so equal gains and followers here show that the
            // skipped blocks left the state where running them would have left it.
            EXPECT_EQ(fast.element.GetGain(0), full.element.GetGain(0));
            EXPECT_EQ(fast.element.GetLevelFollower().value, full.element.GetLevelFollower().value);
            EXPECT_EQ(fast.element.GetGainFollower().value, full.element.GetGainFollower().value);
        }
}
