/*
 * Tests the LFO generator by rendering blocks of 32 frames and checking channel 0, the phasor or
 * the attack counters. A small fixture builds the generator around a wavetable and an optional
 * clock phase buffer. Settings are made before the note-on whose effect is tested, as that is
 * where start phase, attack and the free-running position take hold. A constant table exposes the
 * envelope and range mapping, and a sine table exposes phase.
 */
#include "vesk/instrument/LFOGen.h"

#include "vesk/plugin/instrument/WavetableTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

using Instrument::Generator;
using Instrument::LFOGen;
using Instrument::PatchableBuffer;

struct LfoFixture {
    explicit LfoFixture(float rate, std::shared_ptr<Instrument::Wavetable> table,
                        std::shared_ptr<PatchableBuffer<double>> sync = nullptr, double clockRate = 1.0)
        : lfo(rate, 32, std::move(table), std::move(sync), 7, clockRate)
    {
    }
    std::vector<float> Render(uint32_t blocks = 1)
    {
        // Copies each block out before rendering the next, giving one continuous signal.
        std::vector<float> all;
        for (uint32_t b = 0; b < blocks; ++b) {
            lfo.Render(32);
            all.insert(all.end(), lfo.GetOutputChannel(0), lfo.GetOutputChannel(0) + 32);
        }
        return all;
    }
    LFOGen lfo;
};

TEST(LFOGenTest, StartPhaseOffsetsTheFirstValue)
{
    LfoFixture f(48000.0f, WavetableTest::Sine(48000.0f));
    // A quarter cycle into a sine is its maximum, hence 1.0 at the first frame. Had 400 been
    // accepted and wrapped to 40 degrees, the value would be about 0.64.
    f.lfo.SetStartPhase(90.0);
    f.lfo.SetStartPhase(400.0); // ignored
    f.lfo.NoteOn(0);
    EXPECT_NEAR(f.Render()[0], 1.0f, 1e-3);
    EXPECT_EQ(f.lfo.GetState(), Generator::Running);
}

TEST(LFOGenTest, AttackFadesInOverRoundedFrames)
{
    LfoFixture f(48000.0f, WavetableTest::Constant(48000.0f, 1.0f));
    f.lfo.SetAttackMs(10.0f);
    // 10 ms at 48 kHz is 480 frames. The ramp starts from exactly 0 and reaches 0.5 at frame 240;
    // the 640 rendered frames leave 160 to show that it then holds at 1.
    EXPECT_EQ(f.lfo.GetAttackLength(), 480u);
    f.lfo.NoteOn(0);
    const std::vector<float> y = f.Render(20);
    for (uint32_t i = 0; i < 640; ++i)
        EXPECT_NEAR(y[i], i < 480 ? float(i) / 480.0f : 1.0f, 1e-4) << i;
}

TEST(LFOGenTest, OutputRangeInversionAndDepth)
{
    struct Case {
        float level;
        bool invert;
        float low, high, depth, expected;
    };
    // A level of -1 to 1 maps onto low to high, and inversion swaps the ends. In the last case the
    // level of 2 counts as 1 before the depth applies: 1 x 0.5 = 0.5, where an unlimited level
    // would give 1.0.
    for (const Case& c : {Case {-1.0f, false, 0.0f, 1.0f, 1.0f, 0.0f}, Case {1.0f, false, 0.0f, 1.0f, 1.0f, 1.0f},
                          Case {1.0f, true, 0.0f, 1.0f, 1.0f, 0.0f}, Case {2.0f, false, -1.0f, 1.0f, 0.5f, 0.5f}}) {
        LfoFixture f(1000.0f, WavetableTest::Constant(1000.0f, c.level));
        f.lfo.SetOutputRange(c.low, c.high);
        f.lfo.SetInvert(c.invert);
        f.lfo.SetDepth(c.depth);
        f.lfo.NoteOn(0);
        EXPECT_NEAR(f.Render()[5], c.expected, 1e-5) << c.level;
    }
    // Without a wavetable: the range's offset times the depth.
    LfoFixture empty(1000.0f, nullptr);
    // The offset is the middle of the range, (0 + 1) / 2 = 0.5, and half depth makes it 0.25. The
    // note-on leaves the generator idle because there is nothing to play.
    empty.lfo.SetOutputRange(0.0f, 1.0f);
    empty.lfo.SetDepth(0.5f);
    empty.lfo.NoteOn(0);
    EXPECT_EQ(empty.Render(), std::vector<float>(32, 0.25f));
    EXPECT_EQ(empty.lfo.GetState(), Generator::Idle);
}

TEST(LFOGenTest, RandomModeHoldsAValuePerCycle)
{
    struct Case {
        bool tempoSync;
        double freeRate, syncedRate;
    };
    // 2 Hz at 48 kHz: a new value at the note-on and every 24000 frames, from either rate.
    for (const Case& c : {Case {false, 2.0, 5.0}, Case {true, 5.0, 2.0}}) {
        // The rate not in use is set to 5 Hz, so reading the wrong one would move the changes to
        // every 9600 frames.
        LfoFixture f(48000.0f, WavetableTest::Sine(48000.0f));
        f.lfo.SetRandom(true);
        f.lfo.SetFreeRate(c.freeRate);
        f.lfo.SetSyncedRate(c.syncedRate);
        f.lfo.SetTempoSync(c.tempoSync);
        f.lfo.NoteOn(0);
        const std::vector<float> y = f.Render(3000); // 96000 frames
        std::vector<uint32_t> changes;
        for (uint32_t i = 1; i < y.size(); ++i)
            if (y[i] != y[i - 1])
                changes.push_back(i);
        // Four cycles fit into the run, which gives three changes after the first value. An exact
        // list also proves that the value holds still within a cycle.
        EXPECT_EQ(changes, (std::vector<uint32_t> {24000, 48000, 72000})) << c.tempoSync;
        EXPECT_NE(y[0], 0.0f);
        // The note-on falls on frame 5 of the block; the value drawn there is held, so frame 6
        // repeats it.
        f.lfo.NoteOn(5);
        const std::vector<float> again = f.Render();
        EXPECT_NE(again[5], y.back());
        EXPECT_EQ(again[6], again[5]);
    }
}

TEST(LFOGenTest, FreeRunningWithoutAValidSyncKeepsItsPhase)
{
    auto sync = std::make_shared<PatchableBuffer<double>>(32);
    sync->valid = false;
    LfoFixture f(1000.0f, WavetableTest::Sine(1000.0f), sync);
    f.lfo.SetRetrigger(false);
    f.lfo.NoteOn(0);
    f.Render(3);
    // After a render, GetPhase is the phase the next frame will use, so it must reappear as the
    // first phasor value following the second note-on.
    const double before = f.lfo.GetPhasor().GetPhase();
    f.lfo.NoteOn(0);
    f.Render();
    EXPECT_NEAR(f.lfo.GetPhasor().GetOutput()->values[0], before, 1e-12);
}

TEST(LFOGenTest, FreeRunningPhaseAndAttackFollowTheClock)
{
    // 1 Hz LFO at 1000 Hz (1000 frames a cycle), clock at 10 Hz (100 frames), clock phase 0.5
    // at the note-on: 50 frames into the cycle after N clock restarts.
    struct Case {
        uint32_t clockTicks;
        uint32_t attackPosition;
        double phase;
    };
    // The phase is (ticks x 100 + 50) / 1000: no ticks give 0.05 and three ticks give 0.35.
    for (const Case& c : {Case {0, 150, 0.05}, Case {3, 0, 0.35}}) {
        auto sync = std::make_shared<PatchableBuffer<double>>(32);
        std::fill(sync->values.begin(), sync->values.end(), 0.5);
        LfoFixture f(1000.0f, WavetableTest::Sine(1000.0f), sync, 10.0);
        f.lfo.SetRetrigger(false);
        f.lfo.SetAttackMs(200.0f);
        // The ticks must come before the note-on, which derives the phase from the count reached
        // so far.
        for (uint32_t t = 0; t < c.clockTicks; ++t)
            f.lfo.ClockTick();
        f.lfo.NoteOn(0);
        f.Render();
        EXPECT_NEAR(f.lfo.GetPhasor().GetOutput()->values[0], c.phase, 1e-9) << c.clockTicks;
        // Elapsed N x 1000 + 50 frames: 200 - 50 left of the attack, or none.
        EXPECT_EQ(f.lfo.GetAttackPosition(), std::min(200u, c.attackPosition + 32)) << c.clockTicks;
    }
}

TEST(LFOGenTest, FreeRunningWithoutAUsableRateKeepsItsPhase)
{
    // None of these rates gives a usable cycle length, so no position can be worked out from the
    // clock.
    for (double rate : {0.0, -2.0, double(NAN), double(INFINITY)}) {
        auto sync = std::make_shared<PatchableBuffer<double>>(32);
        LfoFixture f(1000.0f, WavetableTest::Sine(1000.0f), sync, 10.0);
        f.lfo.SetRetrigger(false);
        // Two blocks move the phase away from its start, so a reset to zero at the note-on would
        // be noticed.
        f.Render(2);
        const double before = f.lfo.GetPhasor().GetPhase();
        f.lfo.SetFreeRate(rate);
        f.lfo.NoteOn(0);
        f.lfo.Render(32);
        EXPECT_EQ(f.lfo.GetPhasor().GetOutput()->values[0], before) << rate;
        for (float v : std::vector<float>(f.lfo.GetOutputChannel(0), f.lfo.GetOutputChannel(0) + 32))
            EXPECT_TRUE(std::isfinite(v)) << rate;
    }
}

} // namespace
