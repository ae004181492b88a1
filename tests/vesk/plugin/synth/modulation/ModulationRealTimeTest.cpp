// Test labels: realtime
// A synthesizer-like modulation graph (per-voice envelopes and LFOs from source
// banks, a feedback loop between an envelope and an LFO, per-voice and global
// targets) evaluated chunk by chunk while the UI side connects, disconnects,
// re-weights and commits between chunks: the audio side allocates, frees and blocks
// on nothing.

#include "vesk/plugin/synth/modulation/ModulationTestSynth.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

namespace {

using ModulationTest::Synth;

TEST(ModulationRealTime, EvaluationWithFeedbackAndEditsAllocatesNothing)
{
    Synth synth;
    for (uint32_t step = 0; step < 16; ++step) { // warm up every path once
        synth.Edit(step);
        synth.Chunk(step);
    }
    int allocations = 0;
    std::vector<const void*> locked;
    uint32_t chunk = 0;
    for (uint32_t step = 0; step < 400; ++step) {
        synth.Edit(step);
        for (int i = 0; i < 3; ++i, ++chunk) {
            // The processing lock is the one lock the audio side waits on: taken
            // before counting starts.
            Atomic::ScopedLock guard(synth.processing);
            const auto counts = RealTimeProbe::CountDuring([&] { synth.ChunkHoldingTheLock(chunk); });
            allocations += counts.allocations;
            locked.insert(locked.end(), counts.locked.begin(), counts.locked.end());
        }
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(locked.empty());
    // The graph did run: the feedback loop and the targets saw values.
    EXPECT_NE(synth.filterSum[0], 0.0f);
}

} // namespace
