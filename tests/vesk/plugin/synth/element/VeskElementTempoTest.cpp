/*
 * Checks the timing arithmetic around the element: synced LFO rates derived from tempo and a
 * note-length index, the moments at which they are recomputed, and the host transport values it
 * remembers. The later tests call the free functions directly, first the note-length table with
 * its inverse, then the mapping of a unit value onto a logarithmic range. Each element test builds
 * its own Element, so no tempo carries over from another test.
 */
#include "vesk/synth/element/VeskElement.h"

#include "vesk/plugin/synth/element/ElementControlFixture.h"

#include "vesk/synth/element/TempoSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace ElementControlTest;
using DSP::Vesk::GetSyncNoteLength;
using DSP::Vesk::SyncIndexForLength;

// The rate is beats per second divided by the note length in beats. At 120 bpm, index 31 is one
// beat and gives 2 / 1 = 2 Hz; at 90 bpm, index 43 is 16 beats and gives 1.5 / 16 = 0.09375 Hz.
// The 43.9 row shows that a fractional index is cut down, not rounded.
TEST(VeskElementTempoTest, SyncedRatesFollowTheTempo)
{
    struct Case {
        double bpm;
        float index;
        float hz;
    };
    const Case cases[] = {{120.0, 31.0f, 2.0f},
                          {120.0, 37.0f, 0.5f},
                          {90.0, 43.0f, 0.09375f},
                          {90.0, 43.9f, 0.09375f},
                          {140.0, 18.0f, 56.0f}};
    for (const Case& c : cases) {
        Element e;
        e.Set("LFO2_Sync", true);
        e.Set("LFO2_RateSync", c.index);
        e->SetTempo(c.bpm, true);
        EXPECT_FLOAT_EQ(e->GetLFOEffectiveRate(2), c.hz) << c.bpm << " " << c.index;
        // The per-voice and global LFOs must both receive the rate. The expected values are exact
        // in binary, so widening them to double adds no error.
        EXPECT_DOUBLE_EQ(e.VoiceLFO(9, 2).GetFreeRate(), double(c.hz));
        EXPECT_DOUBLE_EQ(e.GlobalLFO(2).GetFreeRate(), double(c.hz));
        // A free LFO is not touched by the tempo.
        EXPECT_FLOAT_EQ(e->GetLFOEffectiveRate(0), 0.5f);
    }
}

TEST(VeskElementTempoTest, OnlyAChangeOfTempoOrValidityResyncs)
{
    Element e;
    e.Set("LFO0_Sync", true);
    // A marker the next resync overwrites.
    const auto mark = [&] { e.GlobalLFO(0).SetFreeRate(99.0); };
    // Detects a recomputation because none of the tempos used here yields 99 Hz.
    const auto resynced = [&] { return e.GlobalLFO(0).GetFreeRate() != 99.0; };

    mark();
    e->SetTempo(100.0, true);
    EXPECT_TRUE(resynced());
    mark();
    e->SetTempo(100.0, true);
    // The marker is still in place after this check, so the next tempo change is tested against it
    // without marking again.
    EXPECT_FALSE(resynced());
    e->SetTempo(101.0, true);
    EXPECT_TRUE(resynced());
    // Losing the tempo resyncs once, to 120.
    mark();
    e->SetTempo(101.0, false);
    EXPECT_TRUE(resynced());
    EXPECT_FLOAT_EQ(e->GetLFOEffectiveRate(0), 2.0f);
    EXPECT_FALSE(e->GetTempo().IsValid());
    mark();
    // The tempo was already invalid, so a different number passed with false changes nothing.
    e->SetTempo(55.0, false);
    EXPECT_FALSE(resynced());
    e->SetTempo(120.0, true);
    EXPECT_TRUE(e->GetTempo().IsValid());
    EXPECT_EQ(*e->GetTempo(), 120.0);
}

TEST(VeskElementTempoTest, TransportValuesKeepTheirLastPresentValue)
{
    Element e;
    EXPECT_FALSE(e->GetHostTransportValueA().IsValid());
    e->SetHostTransportValueA(3.0, false);
    EXPECT_FALSE(e->GetHostTransportValueA().IsValid());
    e->SetHostTransportValueA(1.5, true);
    e->SetHostTransportValueA(7.0, false);
    EXPECT_EQ(*e->GetHostTransportValueA(), 1.5);
    e->SetHostTransportValueB(-2.0, true);
    EXPECT_EQ(*e->GetHostTransportValueB(), -2.0);
    EXPECT_EQ(*e->GetHostTransportValueA(), 1.5);
}

TEST(VeskElementTempoTest, NoteLengthsAndTheirInverse)
{
    EXPECT_FLOAT_EQ(GetSyncNoteLength(31), 1.0f);
    EXPECT_FLOAT_EQ(GetSyncNoteLength(47), 48.0f);
    // Indices 14 and 48 lie outside the table and fall back to one beat.
    EXPECT_FLOAT_EQ(GetSyncNoteLength(14), 1.0f);
    EXPECT_FLOAT_EQ(GetSyncNoteLength(48), 1.0f);
    // Index order is not length order: 0.9 gives 29 while the shorter 0.7 gives 30. Lengths beyond
    // either end settle on 47 or 15.
    const std::pair<float, uint32_t> lengths[] = {{1.0f, 31}, {0.9f, 29},  {100.0f, 47}, {0.01f, 15},
                                                  {0.7f, 30}, {25.0f, 44}, {0.03f, 15}};
    for (const auto& [beats, index] : lengths)
        EXPECT_EQ(SyncIndexForLength(beats), index) << beats;
    // Every length from 1/32 up finds its own index, and just below it a shorter one.
    for (uint32_t index = 16; index <= 47; ++index) {
        const float length = GetSyncNoteLength(index);
        EXPECT_EQ(SyncIndexForLength(length), index) << index;
        // The nearest float below the length must pick another entry. Lengths are compared instead
        // of indices because a shorter length can have a higher index.
        const uint32_t below = SyncIndexForLength(std::nextafter(length, 0.0f));
        EXPECT_LT(GetSyncNoteLength(below), length) << index;
    }
}

TEST(VeskElementTempoTest, LogRangeMapping)
{
    struct Case {
        float lo, hi, base, x, expected;
    };
    // Inside the limits the result is base x (hi / lo)^x, so x = 0 gives the base. For the -0.25
    // row, 100^-0.25 is 0.316, and ten times that is 3.16.
    const Case cases[] = {
        {0.001f, 50.0f, 1.0f, 0.0f, 1.0f},
        {0.001f, 50.0f, 1.0f, 1.0f, 50.0f},   // clamped at the top
        {0.001f, 50.0f, 1.0f, -1.0f, 0.001f}, // and at the bottom
        {30.0f, 20000.0f, 800.0f, 0.0f, 800.0f},
        {1.0f, 100.0f, 10.0f, 0.5f, 100.0f}, // 10 x 100^0.5
        {1.0f, 100.0f, 10.0f, -0.25f, 3.1622777f},
        // A range from 0 is shifted by a tenth of its span: finite, and 0 still maps to the base.
        {0.0f, 2500.0f, 0.0f, 0.0f, 0.0f},
        {0.0f, 2500.0f, 1000.0f, 0.0f, 1000.0f},
    };
    for (const Case& c : cases) {
        float v = c.x;
        DSP::MapUnitToLogRange(1, &v, c.lo, c.hi, c.base);
        // The absolute part keeps the tolerance usable when the expected value is 0; at 800 the
        // total is about 0.0161.
        EXPECT_NEAR(v, c.expected, std::fabs(c.expected) * 2e-5f + 1e-4f) << c.lo << " " << c.hi << " " << c.x;
    }
    std::vector<float> ramp = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
    DSP::MapUnitToLogRange(uint32_t(ramp.size()), ramp.data(), 0.0f, 2500.0f, 500.0f);
    for (size_t i = 1; i < ramp.size(); ++i) {
        EXPECT_TRUE(std::isfinite(ramp[i]));
        // Equality is allowed because clamped values at the ends may repeat.
        EXPECT_GE(ramp[i], ramp[i - 1]);
    }
}

} // namespace
