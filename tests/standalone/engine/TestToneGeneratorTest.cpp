/*
 * Compares the generator's output with formulas worked out in the tests: gain, sine phase, glides,
 * fades and sample playback. Render fills a fresh stereo block from a generator the test keeps, so
 * phase and signal settings carry over between blocks until Restart or SetSignal. Noise has no
 * exact expected value and is checked by its peak.
 */
#include "standalone/engine/TestToneGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Velmar::TestToneGenerator;

// The buffers start at 9, far above full scale, so a sample the generator fails to write shows up
// in Peak.
struct Block {
    std::vector<float> left, right;
    // Points into the two vectors. Returning a Block by value keeps that storage, but a copy would
    // still point at the source's samples.
    float* channels[2];

    explicit Block(uint32_t frames) : left(frames, 9.0f), right(frames, 9.0f), channels {left.data(), right.data()} {}
    float Peak() const
    {
        float peak = 0.0f;
        for (float v : left)
            peak = std::max(peak, std::abs(v));
        for (float v : right)
            peak = std::max(peak, std::abs(v));
        return peak;
    }
};

Block Render(TestToneGenerator& tone, float rate, uint32_t frames, bool fadeIn = false, bool fadeOut = false)
{
    Block block(frames);
    tone.Render(rate, 2, frames, block.channels, fadeIn, fadeOut);
    return block;
}

TEST(TestToneGeneratorTest, LevelsAndSilentCases)
{
    TestToneGenerator tone;
    // The default level is -12 dB: 10^(-12/20) = 0.2512.
    EXPECT_NEAR(tone.GetGain(), 0.2512f, 1e-4f);
    // 10^(-500/20) is 1e-25, which a float can still hold, so the exact zero below shows that very
    // low levels are cut to silence.
    tone.SetSignal(TestToneGenerator::Sine1000, -500.0f, 0.0f);
    EXPECT_EQ(tone.GetGain(), 0.0f);
    EXPECT_EQ(Render(tone, 48000.0f, 256).Peak(), 0.0f);

    struct Case {
        uint32_t kind;
        float frequency;
    };
    // At 48000 Hz a sine at or above half the rate, 24000 Hz, must be silent, and so must the
    // sample kinds before samples are set, and kind 9. The level is 0 dB, so the silence does not
    // come from the gain.
    for (const Case c :
         {Case {TestToneGenerator::SineFree, 24000.0f}, Case {TestToneGenerator::SineFree, 30000.0f},
          Case {TestToneGenerator::Samples, 0}, Case {TestToneGenerator::SampleBuffer, 0}, Case {9, 0}}) {
        TestToneGenerator t;
        t.SetSignal(c.kind, 0.0f, c.frequency);
        EXPECT_EQ(Render(t, 48000.0f, 256).Peak(), 0.0f) << c.kind << " " << c.frequency;
    }
}

TEST(TestToneGeneratorTest, SineGlidesOnlyAfterTheFirstBlock)
{
    TestToneGenerator tone;
    tone.SetSignal(TestToneGenerator::Sine440, 0.0f, 0.0f);
    const Block first = Render(tone, 48000.0f, 64);
    // The first block starts at phase zero and at full frequency, with no glide from an earlier
    // setting.
    for (int i = 0; i < 64; ++i)
        ASSERT_NEAR(first.left[i], std::sin(2 * M_PI * 440.0 * i / 48000.0), 1e-5) << i;
    EXPECT_EQ(first.left, first.right);

    tone.SetSignal(TestToneGenerator::Sine1000, 0.0f, 0.0f);
    const Block glide = Render(tone, 48000.0f, 64);
    // The phase carries on where the first block ended, 64 steps of 440 Hz or about 3.69 radians,
    // so the change makes no jump.
    double phase = std::fmod(2 * M_PI * 440.0 * 64 / 48000.0, 2 * M_PI);
    const double oldStep = 2 * M_PI * 440.0 / 48000.0, newStep = 2 * M_PI * 1000.0 / 48000.0;
    for (int i = 0; i < 64; ++i) {
        ASSERT_NEAR(glide.left[i], std::sin(phase), 1e-5) << i;
        // The step moves linearly and is taken at the middle of each sample: the first is 1/128 of
        // the way, 444.4 Hz, and the last 127/128, 995.6 Hz.
        phase += oldStep + (newStep - oldStep) * (i + 0.5) / 64;
    }
}

TEST(TestToneGeneratorTest, NoiseStaysWithinItsLevel)
{
    TestToneGenerator white;
    white.SetSignal(TestToneGenerator::WhiteNoise, -12.0f, 0.0f);
    TestToneGenerator pink;
    pink.SetSignal(TestToneGenerator::PinkNoise, -12.0f, 0.0f);
    float whitePeak = 0.0f, pinkPeak = 0.0f;
    // 200 blocks give 102400 samples, enough for white noise to pass half its gain with near
    // certainty.
    for (int block = 0; block < 200; ++block) {
        whitePeak = std::max(whitePeak, Render(white, 48000.0f, 512).Peak());
        pinkPeak = std::max(pinkPeak, Render(pink, 48000.0f, 512).Peak());
    }
    EXPECT_LE(whitePeak, white.GetGain());
    EXPECT_GT(whitePeak, 0.5f * white.GetGain());
    // The generator seeds itself from the clock and the pink filter's peak is a matter of
    // chance: its level sits near a quarter of the gain, so twice the gain is never reached.
    EXPECT_LT(pinkPeak, 2.0f * pink.GetGain());
    EXPECT_GT(pinkPeak, 0.0f);
}

TEST(TestToneGeneratorTest, FadesLast5Ms)
{
    struct Case {
        uint32_t frames;
        uint32_t fade;
    };
    // 5 ms at 48000 Hz is 240 samples; a block of 128 is shorter, so the fade shrinks to fit it.
    for (const Case c : {Case {512, 240}, Case {128, 128}}) {
        TestToneGenerator tone;
        tone.SetSignal(TestToneGenerator::Sine1000, 0.0f, 0.0f);
        const Block plain = Render(tone, 48000.0f, c.frames);
        for (bool in : {true, false}) {
            // Puts the phase back to the start, so that the faded block lines up with plain sample
            // by sample.
            tone.Restart();
            const Block faded = Render(tone, 48000.0f, c.frames, in, !in);
            for (uint32_t i = 0; i < c.frames; ++i) {
                const double x = M_PI * (i + 0.5) / c.fade;
                // A raised cosine over c.fade samples at the start of the block. After it the
                // fade-in holds 1, and the cap at pi holds the fade-out at 0.
                const double w = in ? (i < c.fade ? 0.5 - 0.5 * std::cos(x) : 1.0)
                                    : 0.5 + 0.5 * std::cos(std::min(M_PI, x));
                ASSERT_NEAR(faded.left[i], plain.left[i] * w, 1e-6) << c.frames << " " << in << " " << i;
            }
            // A fade as long as the block has no sample after it to look at.
            if (!in && c.frames > c.fade) {
                EXPECT_EQ(faded.left[c.fade], 0.0f);
            }
        }
    }
}

TEST(TestToneGeneratorTest, SamplesAlternateBetweenChannels)
{
    // Full scale is 32768, so these play as 0.5 and -0.25.
    const std::vector<int16_t> a(441, 16384), b(441, -8192);
    TestToneGenerator tone;
    tone.SetSamples(441, a.data(), 441, b.data());
    tone.SetSignal(TestToneGenerator::Samples, 0.0f, 0.0f);
    Block block(1000);
    // Clears the 9s, so a channel that is not playing can be checked for exact zero.
    std::fill(block.left.begin(), block.left.end(), 0.0f);
    std::fill(block.right.begin(), block.right.end(), 0.0f);
    tone.Render(44100.0f, 2, 1000, block.channels, false, false);
    // Frame 200 lies inside the first 441-sample stretch, on the left; frame 642 lies inside the
    // second, on the right.
    EXPECT_NEAR(block.left[200], 0.5f, 1e-3f);
    EXPECT_EQ(block.right[200], 0.0f);
    EXPECT_NEAR(block.right[442 + 200], -0.25f, 1e-3f);
    EXPECT_EQ(block.left[442 + 200], 0.0f);
}

} // namespace
