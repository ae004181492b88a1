/*
 * Checks the phase ramp and the two callbacks of Phasor at exact frames. Most tests set a rate or
 * position, call Advance for a block and read the output buffer, where a frame holds the phase
 * before that frame's step. PhasorRun strings blocks together and turns the callbacks' frames into
 * absolute ones. The ramp's rate and the restart frequency are separate settings: the first moves
 * the phase, the second sets a period counted in frames.
 */
#include "vesk/instrument/Phasor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Instrument::Phasor;

// Runs blocks of 32 and records every callback with its absolute frame.
struct PhasorRun {
    // Both callbacks capture this, so the object must stay in place after construction.
    PhasorRun(float rate, bool looping, bool freeRunning) : phasor(rate, 32, looping, freeRunning)
    {
        phasor.SetRestartCallback([this](uint32_t frame) { restarts.push_back(block * 32 + frame); });
        phasor.SetEndCallback([this](uint32_t frame) { ends.push_back(block * 32 + frame); });
    }
    std::vector<double> Run(uint64_t blocks)
    {
        std::vector<double> all;
        // The block number goes up after Advance, because the callbacks fire inside it and need
        // the number of the current block.
        for (uint64_t b = 0; b < blocks; ++b, ++block) {
            phasor.Advance(32, 0);
            const auto& v = phasor.GetOutput()->values;
            all.insert(all.end(), v.begin(), v.end());
        }
        return all;
    }
    Phasor phasor;
    uint64_t block = 0;
    std::vector<uint64_t> restarts, ends;
};

TEST(PhasorTest, FreeRunningRampWrapsWithoutRestarts)
{
    PhasorRun r(48000.0f, true, true);
    const std::vector<double> phases = r.Run(1600); // 51200 frames
    for (size_t i = 1; i < phases.size(); ++i) {
        const double step = phases[i] - phases[i - 1];
        // A negative step is the wrap from just below 1 back to 0; adding 1 recovers the true
        // increment.
        EXPECT_NEAR(step < 0.0 ? step + 1.0 : step, 1.0 / 48000.0, 1e-12) << i;
    }
    EXPECT_LT(phases[48000], 1.0 / 48000.0 + 1e-9);
    EXPECT_GT(phases[47999], 1.0 - 2.0 / 48000.0);
    EXPECT_TRUE(r.restarts.empty());
}

TEST(PhasorTest, RestartPeriods)
{
    struct Case {
        double frequency;
        uint64_t period;
    };
    // The period is the sample rate divided by the frequency, as a whole number of frames: 2.5
    // becomes 3. Frequency 0 gives the largest value, meaning no restart.
    for (const Case& c : {Case {0.0, UINT64_MAX}, Case {3.0, 14700}, Case {1.0, 44100}, Case {44100.0 / 2.5, 3}}) {
        Phasor p(44100.0f, 32, true, true);
        p.SetFrequency(c.frequency);
        EXPECT_EQ(p.GetPeriod(), c.period) << c.frequency;
    }
    PhasorRun r(44100.0f, true, true);
    r.phasor.SetFrequency(1.0);
    // 2757 blocks are 88224 frames, just enough to pass the second restart at 88200.
    r.Run(44100 * 2 / 32 + 1);
    EXPECT_EQ(r.restarts, (std::vector<uint64_t> {44100, 88200}));
}

TEST(PhasorTest, PositionIsClampedToTheBounds)
{
    Phasor p(44100.0f, 32, true, false);
    p.SetPosition(1.5);
    EXPECT_EQ(p.GetPhase(), 1.0);
    p.SetPosition(-0.2);
    EXPECT_EQ(p.GetPhase(), 0.0);
    p.SetPosition(0.25);
    p.Advance(32, 0);
    p.Reset();
    EXPECT_EQ(p.GetPhase(), 0.25); // the restart phase
}

TEST(PhasorTest, OneShotStopsAtTheBoundAndReportsEveryFramePastIt)
{
    PhasorRun r(32.0f, false, false);
    // Eighths are exact in binary, so the equality checks carry no rounding.
    r.phasor.SetRate(4.0); // 0.125 per frame: exactly 1.0 after 8 frames
    const std::vector<double> phases = r.Run(1);
    EXPECT_EQ(phases[8], 1.0);
    for (size_t i = 9; i < 32; ++i)
        EXPECT_EQ(phases[i], 1.0);
    // The step that lands exactly on 1.0 is not an end; every later one is.
    ASSERT_FALSE(r.ends.empty());
    EXPECT_EQ(r.ends.front(), 8u);
    EXPECT_EQ(r.ends.size(), 24u);
}

TEST(PhasorTest, AdvanceFromAnOffsetZeroesTheFramesBefore)
{
    Phasor p(1000.0f, 32, true, false);
    p.SetPosition(0.5);
    p.Advance(32, 10);
    const auto& v = p.GetOutput()->values;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(v[size_t(i)], 0.0);
    EXPECT_EQ(v[10], 0.5);
    EXPECT_NEAR(v[31], 0.5 + 21 * 0.001, 1e-12);
}

TEST(PhasorTest, FollowsARateSignal)
{
    Phasor p(1000.0f, 4, true, false);
    auto rate = std::make_shared<Instrument::PatchableBuffer<float>>(4);
    rate->values = {100.0f, 200.0f, 300.0f, 400.0f};
    p.SetRateInput(rate);
    p.Advance(4, 0);
    // A frame's rate acts on the step after it, so the 400 does not show within this block.
    EXPECT_NEAR(p.GetOutput()->values[3], 0.1 + 0.2 + 0.3, 1e-6);
    // An input marked invalid is ignored and the phasor's own rate applies again, a step of 1 /
    // 1000.
    rate->valid = false;
    p.Advance(4, 0);
    EXPECT_NEAR(p.GetOutput()->values[1] - p.GetOutput()->values[0], 0.001, 1e-9);
}

// Wrapping by repeated subtraction would not finish at such rates. A NaN phase would fail both
// comparisons as well.
TEST(PhasorTest, AnInfiniteRateDoesNotHang)
{
    Phasor p(1000.0f, 4, true, false);
    p.SetRate(INFINITY);
    p.Advance(4, 0);
    p.SetRate(1e300);
    p.Advance(4, 0);
    EXPECT_GE(p.GetPhase(), 0.0);
    EXPECT_LT(p.GetPhase(), 1.0);
}

TEST(PhasorTest, ReaderThatOutlivesThePhasorSeesItInvalid)
{
    std::shared_ptr<Instrument::PatchableBuffer<double>> phases;
    {
        Phasor p(1000.0f, 4, true, false);
        phases = p.GetOutput();
        EXPECT_TRUE(phases->valid);
    }
    EXPECT_FALSE(phases->valid);
}

TEST(PhasorTest, CounterFractionPlacesTheNextRestart)
{
    PhasorRun r(1000.0f, true, true);
    r.phasor.SetFrequency(10.0); // period 100
    // The counter starts at 75 of 100, so the restart comes after 25 frames; the next, at 125,
    // lies beyond the 64 frames run.
    r.phasor.SetCounterFraction(0.75);
    r.Run(2);
    EXPECT_EQ(r.restarts, (std::vector<uint64_t> {25}));
}

} // namespace
