/*
 * Renders noise, impulses and silence through the chorus and works back from the output to its
 * delay, mix, feedback and LFO. Parameters are set by index on the element, then audio is
 * processed in place, so a test that needs its input afterwards keeps a copy. Ring contents, LFO
 * phase and parameter glides carry over between blocks. Tests that compare two elements therefore
 * give both the same changes at the same frame.
 */
#include "vesk/effects/ChorusEffect.h"

#include "vesk/plugin/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using DSP::ChorusEffect::ChorusEffect;
using namespace EffectTest;

// 48 frames to the millisecond; the literal 48, 480 and 48000 in the tests rest on this rate.
constexpr float kRate = 48000.0f;

// Equal seeds give equal noise, and different seeds keep channels and passages unrelated.
std::vector<float> Noise(std::size_t frames, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> out(frames);
    for (float& v : out)
        v = uniform(random);
    return out;
}

// The lag (samples, in [lo, hi]) at which wet best matches the input over [from, from + n).
int BestLag(const std::vector<float>& wet, const std::vector<float>& input, std::size_t from, std::size_t n, int lo,
            int hi)
{
    int best = lo;
    // Lower than the sums met here, so the first lag is taken; after that only a strictly larger
    // sum wins, and a tie keeps the shorter lag.
    double bestSum = -1e300;
    for (int lag = lo; lag <= hi; ++lag) {
        double sum = 0.0;
        // from must be at least hi, or the unsigned index i - lag wraps below zero. from + n must
        // not pass the end of either vector.
        for (std::size_t i = from; i < from + n; ++i)
            sum += double(wet[i]) * double(input[i - std::size_t(lag)]);
        if (sum > bestSum) {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

TEST(ChorusEffectTest, DelaySweepsDelayPlusMinusDepthWithTheRatePeriodInAntiPhase)
{
    Host host;
    ChorusEffect element(&host, kRate, 1);
    element.SetFloatParamValue(kProcessing, 0, 20.0f);  // Delay, ms
    element.SetFloatParamValue(kProcessing, 1, 100.0f); // Depth: 3 ms
    element.SetFloatParamValue(kProcessing, 2, 0.5f);   // Rate, Hz
    element.SetFloatParamValue(kProcessing, 3, 100.0f); // Width: anti-phase
    const std::size_t frames = 2 * 48000;               // one period
    const std::vector<float> input = Noise(frames, 7);
    Channels channels {input, input};
    RunBlocks(element, channels, 32);

    double lowest[2] = {1e9, 1e9};
    double highest[2] = {-1e9, -1e9};
    // Starting at 2048 leaves room for the longest lag tried, 26 x 48 = 1248 frames. The delay
    // moves by at most about 0.1 ms within a 512-frame window, so one lag describes it, compared
    // with the sweep at the window's centre.
    for (std::size_t from = 2048; from + 512 <= frames; from += 2000) {
        const double centre = double(from) + 256.0;
        const double expected = 20.0 + 3.0 * std::sin(2.0 * std::numbers::pi * 0.5 * centre / kRate);
        for (int c = 0; c < 2; ++c) {
            // The output is the mean of input and delayed signal, so twice the output minus the
            // input leaves the delayed signal alone.
            std::vector<float> wet(frames);
            for (std::size_t i = 0; i < frames; ++i)
                wet[i] = 2.0f * channels[c][i] - input[i];
            const double ms = BestLag(wet, input, from, 512, 14 * 48, 26 * 48) / 48.0;
            // The second channel mirrors the first around 20 ms: when one is at 22 ms the other is
            // at 18 ms.
            const double want = c == 0 ? expected : 40.0 - expected;
            EXPECT_NEAR(ms, want, 0.25) << "channel " << c << " at " << from;
            lowest[c] = std::min(lowest[c], ms);
            highest[c] = std::max(highest[c], ms);
        }
    }
    // The extremes fall at frames 24000 and 72000. Windows centred on 24304 and 72304 come close
    // enough to catch them.
    for (int c = 0; c < 2; ++c) {
        EXPECT_NEAR(lowest[c], 17.0, 0.3);
        EXPECT_NEAR(highest[c], 23.0, 0.3);
    }
    EXPECT_EQ(element.GetRingLength(), 3840u); // 80 ms
}

TEST(ChorusEffectTest, WithoutDepthAndFeedbackTheOutputAveragesInputAndDelayedInput)
{
    Host host;
    ChorusEffect element(&host, kRate, 0);
    element.SetFloatParamValue(kProcessing, 0, 10.0f);
    element.SetFloatParamValue(kProcessing, 1, 0.0f);
    Channels channels {std::vector<float>(1024, 0.0f)};
    channels[0][3] = 1.0f;
    RunBlocks(element, channels, 32);
    for (std::size_t i = 0; i < channels[0].size(); ++i) {
        // The impulse at frame 3 returns 10 ms, or 480 frames, later at 483, and both copies are
        // halved. Any feedback would add a further echo at 484.
        const float expected = i == 3 || i == 483 ? 0.5f : 0.0f;
        EXPECT_NEAR(channels[0][i], expected, 1e-4) << i;
    }
}

TEST(ChorusEffectTest, NegativeFeedbackInvertsTheRecirculatedSignal)
{
    Host host;
    ChorusEffect element(&host, kRate, 0);
    element.SetFloatParamValue(kProcessing, 0, 10.0f);
    element.SetFloatParamValue(kProcessing, 1, 0.0f);
    element.SetFloatParamValue(kProcessing, 4, -99.0f);
    Channels channels {std::vector<float>(1024, 0.0f)};
    channels[0][0] = 1.0f;
    RunBlocks(element, channels, 32);
    // The ring takes the input plus the previous output x feedback: -0.99 x 0.5 is written
    // at frame 1 and heard 480 frames later, halved by the mix.
    EXPECT_NEAR(channels[0][0], 0.5f, 1e-6);
    EXPECT_NEAR(channels[0][480], 0.5f, 1e-4);
    // The expected value is -0.2475; feedback of the opposite sign would give +0.2475.
    EXPECT_NEAR(channels[0][481], 0.5f * (-0.99f * 0.5f), 1e-4);
}

TEST(ChorusEffectTest, MoreThanTwoChannelsOrBypassPassUnchanged)
{
    for (const bool bypass : {false, true}) {
        Host host;
        // The bypass case uses the stereo format, which would otherwise be processed, so an
        // unchanged output there is due to the bypass and not to the channel count.
        ChorusEffect element(&host, kRate, bypass ? 1 : 2);
        element.SetBoolParamValue(kProcessing, 5, bypass);
        const uint32_t count = element.GetChannelCount();
        Channels channels(count, Noise(2048, 3));
        const Channels before = channels;
        RunBlocks(element, channels, 32);
        EXPECT_EQ(channels, before) << "bypass " << bypass;
    }
}

TEST(ChorusEffectTest, RateSetsTheOscillatorStep)
{
    Host host;
    ChorusEffect element(&host, kRate, 1);
    element.SetFloatParamValue(kProcessing, 2, 5.0f);
    // A two-state sine recurrence with step 2 sin(pi f / rate) turns by 2 pi f / rate per frame,
    // here about 0.0006545. Nothing is rendered first, so the step must already follow from
    // setting the parameter.
    EXPECT_DOUBLE_EQ(element.GetLfoIncrement(), 2.0 * std::sin(std::numbers::pi * 5.0 / 48000.0));
}

} // namespace

// Notes, a silence long enough for the rings and the feedback to drain (with the delay
// moved inside it, so the glides have to arrive first), then notes again: a chorus that
// skips its silent blocks once at rest matches one that runs every block, sample for
// sample, and its LFO comes out of the silence where the full path leaves it.
TEST(ChorusEffectTest, SkippingSilentBlocksAtRestChangesNothing)
{
    struct Case {
        uint32_t format; // 0 mono, 1 stereo
        float feedback;
        uint32_t block;
    };
    // The cases cover no feedback, negative feedback and strong positive feedback. Blocks of 37
    // frames do not divide the passages evenly, so a shorter block closes them.
    for (const Case& c : {Case {1, 0.0f, 32}, Case {1, -60.0f, 37}, Case {0, 90.0f, 64}}) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", feedback " << c.feedback);
        Host host;
        ChorusEffect fast(&host, kRate, c.format);
        ChorusEffect full(&host, kRate, c.format);
        const uint32_t channels = fast.GetChannelCount();
        full.SetRestSkipping(false);
        for (ChorusEffect* element : {&fast, &full}) {
            element->SetFloatParamValue(kProcessing, 4, c.feedback);
            // At 3.7 Hz the LFO makes 18.5 turns in the five silent seconds. One that stood still
            // throughout would come back half a turn out, not by chance in phase.
            element->SetFloatParamValue(kProcessing, 2, 3.7f); // Rate, Hz
        }
        // After the delay change 231,000 silent frames remain. At 90 % feedback a pass through the
        // ring scales the signal by 0.9 x 0.5 = 0.45, and there is time for more than a hundred
        // passes.
        const std::size_t sound = 9000, silence = 5 * 48000;
        Channels a(channels, std::vector<float>(sound + silence + sound, 0.0f));
        for (uint32_t ch = 0; ch < channels; ++ch) {
            const std::vector<float> noise = Noise(sound, 11 + ch), again = Noise(sound, 23 + ch);
            std::copy(noise.begin(), noise.end(), a[ch].begin());
            std::copy(again.begin(), again.end(), a[ch].begin() + std::ptrdiff_t(sound + silence));
        }
        Channels b = a;
        // Renders frames [from, to) through both elements, each into its own buffer. The elements
        // keep their state between calls, so successive ranges must join without a gap or overlap.
        const auto run = [&](std::size_t from, std::size_t to) {
            for (auto [element, render] : {std::pair {&fast, &a}, std::pair {&full, &b}}) {
                Channels part(channels);
                for (uint32_t ch = 0; ch < channels; ++ch)
                    part[ch].assign((*render)[ch].begin() + std::ptrdiff_t(from),
                                    (*render)[ch].begin() + std::ptrdiff_t(to));
                RunBlocks(*element, part, c.block);
                for (uint32_t ch = 0; ch < channels; ++ch)
                    std::copy(part[ch].begin(), part[ch].end(), (*render)[ch].begin() + std::ptrdiff_t(from));
            }
        };
        run(0, sound);
        EXPECT_FALSE(fast.IsAtRest());
        run(sound, sound + 9000);
        for (ChorusEffect* element : {&fast, &full})
            element->SetFloatParamValue(kProcessing, 0, 31.0f); // Delay, ms
        // A delay change still to be glided out must keep the effect from resting, even after 9000
        // silent frames.
        EXPECT_FALSE(fast.IsAtRest());
        run(sound + 9000, sound + silence);
        EXPECT_TRUE(fast.IsAtRest());
        // The second passage of noise exposes what the silence could hide: a wrong LFO phase or
        // delay changes these samples.
        run(sound + silence, a[0].size());
        for (uint32_t ch = 0; ch < channels; ++ch)
            for (std::size_t i = 0; i < a[ch].size(); ++i)
                ASSERT_EQ(a[ch][i], b[ch][i]) << "channel " << ch << " frame " << i;
    }
}

TEST(ChorusEffectTest, BlockSizesLeaveTheOutputToTheBit)
{
    // The reads of a run of frames are located together: blocks that split those runs
    // anywhere, and glides that move across them, must render what single frames render.
    for (const uint32_t format : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        Host host;
        ChorusEffect uneven(&host, kRate, format);
        ChorusEffect single(&host, kRate, format);
        const uint32_t channels = uneven.GetChannelCount();
        Channels a(channels);
        for (uint32_t ch = 0; ch < channels; ++ch)
            a[ch] = Noise(20000, 41 + ch);
        Channels b = a;
        for (ChorusEffect* element : {&uneven, &single})
            element->SetFloatParamValue(kProcessing, 4, 55.0f); // Feedback
        // Depth glides from the first block start past frame 5000 on.
        std::size_t changedAt = 0;
        // This rendering has to come first: the block boundaries decide the frame of the depth
        // change, and the single-frame loop repeats it at that same frame.
        RunUnevenBlocks(uneven, a, [&](std::size_t at) {
            if (changedAt == 0 && at >= 5000) {
                changedAt = at;
                uneven.SetFloatParamValue(kProcessing, 1, 20.0f); // Depth
            }
        });
        std::vector<float*> pointers(channels);
        // Each call renders one frame, with the channel pointers moved along by hand, so no run of
        // frames can be located together. The depth is set before its frame is rendered, as at the
        // start of the uneven block.
        for (std::size_t at = 0; at < b[0].size(); ++at) {
            if (at == changedAt)
                single.SetFloatParamValue(kProcessing, 1, 20.0f);
            for (uint32_t ch = 0; ch < channels; ++ch)
                pointers[ch] = b[ch].data() + at;
            single.Process(0, 1, pointers.data());
        }
        for (uint32_t ch = 0; ch < channels; ++ch)
            for (std::size_t i = 0; i < a[ch].size(); ++i)
                ASSERT_EQ(a[ch][i], b[ch][i]) << "channel " << ch << " frame " << i;
    }
}
