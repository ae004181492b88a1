#include "vesk/instrument/Voice.h"

#include "vesk/plugin/instrument/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

using Instrument::Voice;
using VoiceTest::HeldGenerator;

TEST(VoiceTest, FadeTables)
{
    struct Case {
        float rate, ms;
        uint32_t entries;
    };
    for (const Case& c : {Case {44100.0f, 20.0f, 882}, Case {48000.0f, 20.0f, 960}, Case {44100.0f, 15.0f, 662},
                          Case {1000.0f, 10.0f, 10}}) {
        Voice v(c.rate, 2, 32, c.ms);
        ASSERT_EQ(v.GetTransitionLength(), c.entries) << c.rate << " " << c.ms;
        const std::vector<float>& out = v.GetFadeOutTable();
        const std::vector<float>& in = v.GetFadeInTable();
        EXPECT_EQ(out.back(), 0.0f);
        EXPECT_EQ(in.front(), 0.0f);
        EXPECT_FLOAT_EQ(in.back(), 1.0f);
        for (uint32_t i = 0; i + 1 < c.entries; ++i) {
            EXPECT_NEAR(out[i], 0.5 * std::cos(std::numbers::pi * i / (c.entries - 1)) + 0.5, 1e-6) << i;
            EXPECT_EQ(in[i], out[c.entries - 1 - i]);
        }
    }
}

// A voice of one held generator.
struct VoiceFixture {
    explicit VoiceFixture(float ms = 10.0f, uint32_t channels = 1, uint32_t generatorChannels = 1)
        : voice(1000.0f, channels, 32, ms),
          generator(std::make_shared<HeldGenerator>(1000.0f, generatorChannels, 32, 1000))
    {
        voice.AddGenerator(generator);
        voice.NoteOn(0);
    }
    std::vector<float> Render(uint32_t frames = 32, uint32_t channel = 0)
    {
        voice.Render(frames);
        return std::vector<float>(voice.GetOutput()[channel], voice.GetOutput()[channel] + frames);
    }
    Voice voice;
    std::shared_ptr<HeldGenerator> generator;
};

TEST(VoiceTest, FadeOutFromAnOffsetKeepsTheFramesBeforeIt)
{
    VoiceFixture f; // 10 entries at 1000 Hz
    f.voice.StartFadeOut(10);
    const std::vector<float> y = f.Render();
    for (uint32_t i = 0; i < 32; ++i) {
        const float expected = i < 10 ? 1.0f : i < 20 ? f.voice.GetFadeOutTable()[i - 10] : 0.0f;
        EXPECT_EQ(y[i], expected) << i;
    }
    EXPECT_TRUE(f.voice.IsStopped());
    EXPECT_EQ(f.Render(), std::vector<float>(32, 0.0f));
}

// A side signal (a send) faded without advancing first must not move the main pass's start.
TEST(VoiceTest, ANonAdvancingPassKeepsTheFadesStartOffset)
{
    VoiceFixture f;
    f.voice.StartFadeOut(10);
    std::vector<float> side(32, 1.0f);
    float* sideChannels[] = {side.data()};
    f.voice.RenderTransition(32, sideChannels, false);
    const std::vector<float> y = f.Render();
    for (uint32_t i = 0; i < 32; ++i) {
        const float expected = i < 10 ? 1.0f : i < 20 ? f.voice.GetFadeOutTable()[i - 10] : 0.0f;
        EXPECT_EQ(side[i], expected) << i;
        EXPECT_EQ(y[i], expected) << i;
    }
}

TEST(VoiceTest, FadeOutDuringAFadeInContinuesFromTheLevelReached)
{
    VoiceFixture f;
    f.voice.StartFadeIn(0);
    const std::vector<float> first = f.Render(5);
    EXPECT_EQ(first[4], f.voice.GetFadeInTable()[4]);
    f.voice.StartFadeOut(0);
    f.voice.StartFadeOut(3); // changes nothing during a fade-out
    const std::vector<float> next = f.Render(4);
    // The fade-out resumes at the entry whose level the fade-in had just played.
    EXPECT_EQ(next[0], f.voice.GetFadeOutTable()[5]);
    EXPECT_EQ(next[0], first[4]);
    EXPECT_LT(next[3], next[0]);
    // And back: 9 entries of the fade-out played, the fade-in resumes at entry 1.
    f.voice.StartFadeIn(0);
    EXPECT_EQ(f.Render(1)[0], f.voice.GetFadeInTable()[1]);
}

TEST(VoiceTest, TransitionsOfAtMostOneFrameCompleteAtOnce)
{
    for (float ms : {1.0f, 0.2f}) { // 1 entry and 0 entries at 1000 Hz
        VoiceFixture f(ms);
        f.voice.StartFadeIn(0);
        // The single entry is the final 0 of the fade-out, reversed.
        const float first = ms == 1.0f ? 0.0f : 1.0f;
        EXPECT_EQ(f.Render(4), (std::vector<float> {first, 1.0f, 1.0f, 1.0f}));
        EXPECT_EQ(f.voice.GetTransition(), Voice::Steady);
        f.voice.StartFadeOut(2);
        const std::vector<float> y = f.Render(4);
        EXPECT_EQ(y, (std::vector<float> {1.0f, 1.0f, 0.0f, 0.0f}));
        EXPECT_TRUE(f.voice.IsStopped());
    }
}

TEST(VoiceTest, SumsUnmutedGeneratorsWrappingTheirChannels)
{
    VoiceFixture f(10.0f, 2, 1);
    auto second = std::make_shared<HeldGenerator>(1000.0f, 2, 32, 1000);
    f.voice.AddGenerator(second);
    second->NoteOn(0);
    f.voice.SetGain(0.5f);
    EXPECT_EQ(f.Render(4, 1), std::vector<float>(4, 1.0f)); // (1 + 1) x 0.5 on the second channel
    f.voice.SetGeneratorMuted(1, true);
    f.voice.SetGeneratorMuted(7, true);
    EXPECT_TRUE(f.voice.IsGeneratorMuted(1));
    EXPECT_FALSE(f.voice.IsGeneratorMuted(7));
    EXPECT_EQ(f.Render(4, 1), std::vector<float>(4, 0.5f));
    f.voice.SetGainDisabled(true);
    EXPECT_EQ(f.Render(4, 0), std::vector<float>(4, 1.0f));
}

TEST(VoiceTest, ResetsItselfOnceAScheduledFadeOutEnds)
{
    VoiceFixture f;
    f.voice.ScheduleRelease(4);
    f.Render();
    EXPECT_EQ(f.voice.GetTransition(), Voice::Steady);
    EXPECT_EQ(f.voice.GetState(), Instrument::Generator::Idle);
    EXPECT_FALSE(f.voice.IsActive());

    // A silenced voice whose note is still held stays silenced and active.
    VoiceFixture held;
    held.voice.StartFadeOut(0);
    held.Render();
    EXPECT_TRUE(held.voice.IsStopped());
    EXPECT_TRUE(held.voice.IsActive());
}

// Scales every generator's output before the sum, as a voice with a velocity does,
// leaving the quiet ones alone.
class ScalingVoice : public Voice {
public:
    using Voice::Voice;
    void OnGeneratorsRendered(uint32_t frames) override
    {
        for (uint32_t i = 0; i < GetGeneratorCount(); ++i) {
            if (IsOutputQuiet(i))
                continue;
            Instrument::Generator& g = *GetGenerator(i);
            for (uint32_t c = 0; c < g.GetChannelCount(); ++c)
                for (uint32_t f = 0; f < frames; ++f)
                    g.GetOutputChannel(c)[f] *= 0.75f;
        }
    }
};

// Generators that never play, one that plays throughout, one that goes idle mid-block
// leaving its last block behind, and one played again later: a voice skipping the idle
// ones whose output is +0 renders what one summing every generator renders, bit for bit,
// and skips only those.
TEST(VoiceTest, SkippingQuietIdleGeneratorsChangesNothing)
{
    constexpr float kRate = 1000.0f;
    constexpr uint32_t kBlock = 32;
    std::vector<float> outs[2];
    std::vector<uint8_t> quietSeen[2];
    for (int skipping = 0; skipping < 2; ++skipping) {
        ScalingVoice voice(kRate, 2, kBlock, 0.0f);
        voice.SetQuietSkipping(skipping == 1);
        std::vector<std::shared_ptr<HeldGenerator>> generators;
        for (const uint32_t release : {0u, 1000u, 40u, 5u}) {
            generators.push_back(std::make_shared<HeldGenerator>(kRate, 2, kBlock, release));
            voice.AddGenerator(generators.back());
        }
        generators[1]->NoteOn(3);
        generators[2]->NoteOn(0);
        generators[2]->NoteOff(10);
        quietSeen[skipping].assign(generators.size(), 0);
        for (uint32_t block = 0; block < 12; ++block) {
            if (block == 6)
                generators[3]->NoteOn(7);
            if (block == 8)
                generators[3]->NoteOff(2);
            voice.Render(block % 3 == 2 ? 17 : kBlock);
            for (uint32_t i = 0; i < generators.size(); ++i)
                quietSeen[skipping][i] |= uint8_t(voice.IsOutputQuiet(i));
            for (uint32_t c = 0; c < 2; ++c)
                outs[skipping].insert(outs[skipping].end(), voice.GetOutput()[c], voice.GetOutput()[c] + kBlock);
        }
    }
    EXPECT_EQ(quietSeen[0], std::vector<uint8_t>(4, 0));
    EXPECT_EQ(quietSeen[1], (std::vector<uint8_t> {1, 0, 0, 1}));
    ASSERT_EQ(outs[0].size(), outs[1].size());
    for (std::size_t i = 0; i < outs[0].size(); ++i)
        ASSERT_EQ(std::bit_cast<uint32_t>(outs[0][i]), std::bit_cast<uint32_t>(outs[1][i])) << "sample " << i;
}

} // namespace
