/*
 * Checks the levels PerSampleEG puts out for simple gates against values worked out by hand.
 * SetStages gives the stage lengths in samples, and Gate builds a gate, runs it through Process
 * and returns the output. The envelope keeps its position and gate between calls, so successive
 * Gate calls on one object act as one continuous signal. No curve is set, and the stages are
 * expected to run in straight lines.
 */
#include "vesk/envelope/PerSampleEG.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using DSP::Envelope::PerSampleEG;

// Runs the envelope over a gate that is high for the first `high` samples of `total`.
std::vector<float> Gate(PerSampleEG& eg, uint32_t high, uint32_t total)
{
    std::vector<float> gate(total, 0.0f), out(total);
    std::fill(gate.begin(), gate.begin() + high, 1.0f);
    eg.Process(gate.data(), total, out.data());
    return out;
}

void SetStages(PerSampleEG& eg, float a, float h, float d, float s, float r)
{
    eg.SetAttack(a);
    eg.SetHold(h);
    eg.SetDecay(d);
    eg.SetSustain(s);
    eg.SetRelease(r);
}

TEST(PerSampleEGTest, AttackDecaySustainRelease)
{
    PerSampleEG eg;
    // The attack rises 0.1 a sample to 1 at sample 10, the decay falls 0.05 a sample to 0.5 at 20,
    // and the release, from 40 on, falls 0.5 / 20 = 0.025 a sample to 0 at 60.
    SetStages(eg, 10, 0, 10, 0.5f, 20);
    const std::vector<float> y = Gate(eg, 40, 70);
    for (uint32_t i = 0; i <= 10; ++i)
        EXPECT_NEAR(y[i], 0.1f * i, 1e-6) << i;
    for (uint32_t i = 10; i <= 20; ++i)
        EXPECT_NEAR(y[i], 1.0f - 0.05f * (i - 10), 1e-6) << i;
    for (uint32_t i = 20; i < 40; ++i)
        EXPECT_EQ(y[i], 0.5f) << i;
    for (uint32_t i = 40; i <= 60; ++i)
        EXPECT_NEAR(y[i], 0.5f - 0.025f * (i - 40), 1e-6) << i;
    for (uint32_t i = 60; i < 70; ++i)
        EXPECT_EQ(y[i], 0.0f) << i;
    EXPECT_TRUE(eg.IsIdle());
}

TEST(PerSampleEGTest, ReleaseStartsFromTheLevelReached)
{
    PerSampleEG eg;
    SetStages(eg, 10, 0, 10, 0.5f, 20);
    const std::vector<float> y = Gate(eg, 3, 10);
    EXPECT_NEAR(y[2], 0.2f, 1e-6);
    EXPECT_NEAR(y[3], 0.3f, 1e-6); // released at the level of note position 3
    EXPECT_NEAR(y[4], 0.3f - 0.3f / 20.0f, 1e-6);
    // A gate that rises again during the release restarts the attack from 0.
    const std::vector<float> again = Gate(eg, 5, 5);
    EXPECT_EQ(again[0], 0.0f);
    EXPECT_NEAR(again[1], 0.1f, 1e-6);
}

TEST(PerSampleEGTest, ZeroLengthStagesGiveTheSustainLevelAtOnce)
{
    PerSampleEG eg;
    SetStages(eg, 0, 0, 0, 0.6f, 4);
    EXPECT_EQ(Gate(eg, 0, 3), std::vector<float>(3, 0.6f)); // before any gate too
    EXPECT_EQ(Gate(eg, 3, 3), std::vector<float>(3, 0.6f));
    EXPECT_TRUE(eg.IsSustaining());
    eg.SetSustain(0.7f);
    EXPECT_EQ(Gate(eg, 1, 1)[0], 0.7f);
}

TEST(PerSampleEGTest, IdleEnvelopeIsSilentBeforeTheFirstGate)
{
    PerSampleEG eg;
    SetStages(eg, 10, 5, 10, 0.5f, 20);
    EXPECT_EQ(Gate(eg, 0, 8), std::vector<float>(8, 0.0f));
    EXPECT_TRUE(eg.IsIdle());
    // Attack 10 and hold 5 keep the peak through sample 15; sample 16 is the first below it.
    const std::vector<float> y = Gate(eg, 20, 20);
    EXPECT_EQ(y[10], 1.0f);
    EXPECT_EQ(y[15], 1.0f); // hold
    EXPECT_LT(y[16], 1.0f);
}

TEST(PerSampleEGTest, RestoreStateContinuesFromAnotherPosition)
{
    PerSampleEG eg;
    SetStages(eg, 10, 0, 10, 0.5f, 20);
    // Position 5 of a 10-sample attack gives 0.5. The high sample that follows must continue the
    // note, not count as a new rise that starts again from 0.
    eg.RestoreState(5, true);
    EXPECT_NEAR(Gate(eg, 1, 1)[0], 0.5f, 1e-6);
    EXPECT_EQ(eg.GetNotePosition(), 6u);
    eg.ResetState();
    EXPECT_TRUE(eg.IsIdle());
}

TEST(PerSampleEGTest, LongSilenceNeverReturnsIntoTheRelease)
{
    PerSampleEG eg;
    SetStages(eg, 1, 0, 1, 0.5f, 4);
    Gate(eg, 5, 10);
    std::vector<float> gate(4096, 0.0f), out(4096);
    // The release lasts 4 samples and this runs 409600 more, so a release position that came back
    // into range would show as sound.
    for (int i = 0; i < 100; ++i)
        eg.Process(gate.data(), 4096, out.data());
    EXPECT_EQ(out, std::vector<float>(4096, 0.0f));
    EXPECT_TRUE(eg.IsIdle());
}

} // namespace
