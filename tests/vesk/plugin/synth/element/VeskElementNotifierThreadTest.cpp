// Test labels: threaded
// The synthesizer's parameters edited on the UI thread while the audio thread runs
// blocks, for the thread sanitizer: the edits reach the voices, their LFOs and the voice
// controller only through the element's commands, and the voices end with the last
// value of each.

#include "vesk/plugin/synth/element/ElementControlFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace ElementControlTest;

TEST(VeskElementNotifierThread, UIEditsWhileBlocksRunEndWithTheLastValues)
{
    Element e;
    e.host.SetForcedRunning(true);
    std::atomic<bool> stop {false};
    std::atomic<uint32_t> blocks {0};
    std::thread audio([&] {
        while (!stop.load()) {
            e.Block();
            blocks.fetch_add(1);
        }
    });
    for (uint32_t step = 0; step < 400; ++step) {
        const float f = float(step % 10) / 10.0f;
        e.Set("LFO0_Depth", 100.0f * f);
        e.Set("LFO0_Phase", 360.0f * f);
        e.Set("LFO0_Shape", f);
        e.Set("LFO0_Attack", 2500.0f * f);
        e.Set("LFO0_Rate", 0.1f + 10.0f * f);
        e.Set("LFO0_Sync", step % 3 == 0);
        e.Set("ENV2_Sustain", 100.0f * f);
        e.Set("Master_Gain", -20.0f * f);
        e.Set("Master_Pan", -100.0f * f);
        e.Set("Poly_Num_Voices", 1.0f + 31.0f * f);
        e.Set("Poly_Mode", uint32_t(step % 3));
        e.Set("Filter_Cutoff_Target1_Amount", f - 0.5f);
        e->PollParameterChanges();
        // The UI timer's turn: the commands that ran come back to be deleted, which makes
        // room for the next ones on their way back.
        e->ServiceUICommands();
    }
    // Step 399: f = 0.9, synced (399 % 3 == 0), mode 0. Let the audio
    // side run the last commands before stopping it.
    const uint32_t seen = blocks.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (blocks.load() < seen + 4 && std::chrono::steady_clock::now() < deadline) {
        e->ServiceUICommands();
        std::this_thread::yield();
    }
    stop.store(true);
    audio.join();
    ASSERT_GE(blocks.load(), seen + 4);
    // What a starved audio thread left queued: each block hands back at most a ring's worth.
    for (int round = 0; round < 16; ++round) {
        e.Block();
        e->ServiceUICommands();
    }

    for (uint32_t v : {0u, 31u}) {
        EXPECT_FLOAT_EQ(e.VoiceLFO(v, 0).GetDepth(), 0.9f) << v;
        EXPECT_FLOAT_EQ(e->GetVoices()[v]->GetModulationSources()->GetEnvelope(2)->GetSustain(), 0.9f) << v;
        EXPECT_FLOAT_EQ(e->GetVoices()[v]->GetMasterPan(), -90.0f) << v;
        EXPECT_FLOAT_EQ(e->GetVoices()[v]->GetMasterGain(), VeskElement::DecibelsToFactor(-18.0f)) << v;
    }
    EXPECT_FLOAT_EQ(e.GlobalLFO(0).GetDepth(), 0.9f);
    // Synced at 120 BPM with the default 1/4: 2 Hz, whatever the free rate.
    EXPECT_FLOAT_EQ(e->GetLFOEffectiveRate(0), 2.0f);
    EXPECT_EQ(e->GetVoiceController()->GetVoiceLimit(), 29u);
    EXPECT_EQ(e->GetVoiceController()->GetVoiceMode(), 0);
    EXPECT_FLOAT_EQ(e.Input("Filter", "Cutoff").GetSlotAmount(1), 0.4f);
}

} // namespace
