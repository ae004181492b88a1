/*
 * Checks that the controller's 32 voices each have one player per pool, and that the playhead
 * table it fills describes just the sounding voices. The playhead tests put samples into pools,
 * play note 60, render some chunks and then call GetPlayheads, comparing the row of the note's
 * voice with the voice's own positions.
 */
#include "vesk/synth/voices/VeskVoiceBuilder.h"

#include "vesk/plugin/synth/voices/VoiceEngineTestSupport.h"

#include "vesk/synth/voices/SamplerGen.h"
#include "vesk/synth/voices/TarshPlusData.h"

#include <gtest/gtest.h>

namespace {

using namespace VoiceEngineTest;
using DSP::Vesk::PlayheadCell;
using DSP::Vesk::PlayheadTable;

TEST(VeskVoiceBuilderTest, ThirtyTwoVoicesOfOnePlayerPerPool)
{
    Engine e;
    ASSERT_EQ(e.controller->GetVoiceCount(), 32u);
    for (uint32_t i = 0; i < 32; ++i) {
        const auto voice = e.controller->GetVeskVoice(i);
        ASSERT_TRUE(voice);
        EXPECT_EQ(voice->GetIndex(), i);
        ASSERT_EQ(voice->GetGeneratorCount(), 4u);
        for (uint32_t p = 0; p < 4; ++p)
            EXPECT_EQ(voice->GetPlayer(p), voice->GetGenerator(p).get()) << i << " " << p;
    }
}

// Gives the cell values that differ from a cleared one, so a test can tell fields that were
// written from fields left alone.
PlayheadCell Marked()
{
    PlayheadCell cell;
    cell.tick = 7;
    cell.tickValid = true;
    cell.delay = 9;
    cell.position = 11;
    cell.positionValid = true;
    return cell;
}

TEST(VeskVoiceBuilderTest, PlayheadsOfSoundingVoices)
{
    Engine e;
    ASSERT_TRUE(e.SetPool(0, {Sine(500.0, uint32_t(kRate))}));
    ASSERT_TRUE(e.SetPool(1, {Sine(500.0, uint32_t(kRate))}));
    e.synth->pools[1].lowNote = 61.0f; // excludes note 60
    e.synth->pools[1].highNote = 72.0f;
    e.Midi(0x90, 60, 100);
    e.Run(320);
    const uint32_t v = e.VoicesOf(60).at(0);

    PlayheadTable wrong(31, DSP::Vesk::PlayheadRow {Marked(), Marked(), Marked(), Marked()});
    e.controller->GetPlayheads(1.0 / kRate, wrong);
    for (const auto& row : wrong)
        EXPECT_EQ(row[0].tick, 7u) << "a table without 32 rows is left alone";

    // Pre-marked again, so the delay of 0 expected below must have replaced the 9.
    PlayheadTable table(32, DSP::Vesk::PlayheadRow {Marked(), Marked(), Marked(), Marked()});
    e.controller->GetPlayheads(1.0 / kRate, table);
    const PlayheadCell& playing = table[v][0];
    EXPECT_TRUE(playing.tickValid);
    EXPECT_TRUE(playing.delayValid);
    EXPECT_EQ(playing.delay, 0u);
    EXPECT_TRUE(playing.positionValid);
    EXPECT_EQ(playing.position, e.controller->GetVeskVoice(v)->GetPoolPlayPosition(0));
    EXPECT_GT(playing.position, 0);
    // The tick belongs to the voice, which sounds, so it is valid even for a pool that does not
    // play this note.
    EXPECT_TRUE(table[v][1].tickValid);
    EXPECT_FALSE(table[v][1].positionValid) << "outside the pool's key range";
    EXPECT_EQ(table[v][1].position, 0);
    for (uint32_t other = 0; other < 32; ++other) {
        if (other == v)
            continue;
        EXPECT_FALSE(table[other][0].tickValid);
        EXPECT_EQ(table[other][0].tick, 0u);
        EXPECT_EQ(table[other][0].position, 11) << "only the tick of a silent voice is touched";
    }

    // Once the voice has faded out it reports nothing.
    e.Midi(0x80, 60, 0);
    e.Run(uint32_t(0.25 * kRate)); // the envelopes' 200 ms release, then the 20 ms fade
    // The table still holds the values of the sounding note, so the flags must be actively
    // cleared.
    e.controller->GetPlayheads(1.0 / kRate, table);
    for (uint32_t p = 0; p < 4; ++p)
        EXPECT_FALSE(table[v][p].tickValid) << p;
}

// A time-stretched pool lags by the engine's pending frames in milliseconds, and reports its
// restart once.
TEST(VeskVoiceBuilderTest, AStretchedPoolsPlayheadLagsByItsPendingFrames)
{
    using DSP::Vesk::Sample;
    using DSP::Vesk::TarshPlusData;
    constexpr float rate = 48000.0f;
    Engine e(rate);
    const float internal = rate / float(TarshPlusData::RateFactor(true, rate));
    auto sample = std::make_shared<Sample>();
    sample->SetPitchMode(Sample::kPitchVennicRT);
    ASSERT_TRUE(sample->Build(1, SampleTest::MakeClip(e.folder, {Sine(440.0, 24000, 0.5, rate)}, uint32_t(rate)),
                              nullptr, rate, internal, 4.0, nullptr));
    // The pool record is filled by hand because the sample has to be built for the stretched mode;
    // the loop end covers the whole half-second clip.
    DSP::Vesk::SynthData::PoolRecord& pool = e.synth->pools[0];
    pool.sample = sample;
    pool.pitchMode = Sample::kPitchVennicRT;
    pool.loopEndFrame = sample->GetFrameCount();
    // Every voice gets its own instance before the note starts, as the test does not choose which
    // voice will take it.
    for (uint32_t v = 0; v < 32; ++v) {
        auto instance = std::make_shared<TarshPlusData>(2, rate, 32, true);
        instance->Configure(0.25, 4.0);
        e.controller->GetVeskVoice(v)->GetPlayer(0)->SetTimeStretchInstance(instance);
    }
    e.Midi(0x90, 60, 100);
    e.Run(320);
    const uint32_t v = e.VoicesOf(60).at(0);
    PlayheadTable table(32);
    e.controller->GetPlayheads(1.0 / rate, table);
    // Nothing is rendered between the table and this read, so both see the same pending frames.
    const uint64_t pending = e.controller->GetVeskVoice(v)->GetPoolTimePosition(0);
    ASSERT_GT(pending, 0u);
    EXPECT_TRUE(table[v][0].delayValid);
    // Frames become whole milliseconds by rounding: 480 pending frames at 48000 Hz would be 10.
    EXPECT_EQ(table[v][0].delay, uint32_t(std::llround(double(pending) * 1000.0 / rate)));
    EXPECT_TRUE(table[v][0].stretchStart);
    EXPECT_EQ(table[v][1].delay, 0u) << "a resampled pool has no lag";
    // No chunk runs in between, so it is the first read that clears the flag.
    e.controller->GetPlayheads(1.0 / rate, table);
    EXPECT_FALSE(table[v][0].stretchStart) << "reported once";
}

} // namespace
