// Test labels: realtime slow
// Ten seconds of a full patch through the transform: 32 voices stealing from each other,
// all four effects in the master chain and then on the sends, the maximizer working and
// every meter listened to, while the UI side edits between blocks. The audio side
// allocates nothing and waits on no lock but the processing lock, and the pools it uses
// never find another thread inside.

#include "TransformSoundSupport.h"

#include "vesk/synth/voices/VeskVoiceController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Replaces the allocator for this program; after the standard headers it leans on.
#include "support/RealTimeProbe.h"

namespace {

using namespace TransformSound;
using DSP::Vesk::EffectsCanopy;

constexpr uint32_t kBlock = 64;
constexpr uint64_t kSeconds = 10;

// The only locks a block may wait for, each with why it may.
std::vector<RealTimeProbe::AllowedLock> AllowedLocks(Rig& rig)
{
    return {{RealTimeProbe::MutexOf(rig.Host().GetProcessingLock()),
             "the elements' processing lock: the design's one wait, the UI side holds it only briefly"}};
}

// A note every 40 ms over four octaves, each held for 1.5 s: about 37 sound at once, so
// the 32 voices keep stealing; the pedal goes down and up every two seconds.
std::vector<Event> BusyScore(uint64_t frames)
{
    std::vector<Event> score;
    const uint64_t step = uint64_t(0.04 * kRate);
    const uint64_t hold = uint64_t(1.5 * kRate);
    for (uint64_t t = 0, i = 0; t < frames; t += step, ++i) {
        const uint8_t key = uint8_t(36 + (i * 7) % 48);
        score.push_back(NoteOn(t, key, uint8_t(40 + (i * 13) % 88)));
        score.push_back(NoteOff(t + hold, key));
    }
    for (uint64_t t = 0; t < frames; t += uint64_t(2 * kRate))
        score.push_back(Pedal(t + uint64_t(kRate), true)), score.push_back(Pedal(t + uint64_t(1.5 * kRate), false));
    // On one frame, note-offs before note-ons before the pedal.
    std::sort(score.begin(), score.end(),
              [](const Event& a, const Event& b) { return a.frame != b.frame ? a.frame < b.frame : a.word < b.word; });
    return score;
}

TEST(VeskTransformFullPatchRealTimeTest, TenSecondsOfAFullPatchAllocateNothingAndWaitOnlyForTheProcessingSide)
{
    Rig::LoadResources();
    Rig rig;
    SampleTest::Channels x {Sine(220.0, 44100, 0.7), Sine(330.0, 44100, 0.7)};
    ASSERT_TRUE(rig.LoadPool(0, x));
    ASSERT_TRUE(rig.LoadPool(1, {Sine(523.0, 22050, 0.5)}));
    rig.SetSynth("Poly_Num_Voices", 32.0f);
    rig.SetSynth("Pool1_Root_MIDI", 60.0f);
    rig.Set("Maximizer Element", "Amount", 80.0f);
    for (const char* effect : {"Delay", "Chorus", "Distortion", "Reverb"}) {
        const std::string name(effect);
        rig.Set("EffectCanopy", (name + "_MasterEnabled").c_str(), true);
        rig.Set("EffectCanopy", (name + "_SendEnabled").c_str(), true);
        rig.Set("EffectCanopy", (name + "_WetDry").c_str(), 50.0f);
        for (const char* pool : {"Pool0_", "Pool1_"})
            rig.SetSynth(pool + name + "Send", 0.0f);
    }
    rig.ListenToAllMeters();
    ASSERT_GT(rig.CountListenedMeters(), 0u);
    const std::vector<RealTimeProbe::AllowedLock> allowed = AllowedLocks(rig);

    const uint64_t frames = kSeconds * uint64_t(kRate);
    const std::vector<Event> score = BusyScore(frames);
    std::vector<float> left(kBlock), right(kBlock);
    float peak = 0.0f;
    bool finite = true;
    size_t mostVoices = 0;
    rig.StartRender();
    for (uint64_t block = 0; block * kBlock < frames; ++block) {
        // Halfway through, the effects move from the master chain onto the sends.
        if (block == frames / kBlock / 2)
            rig.Set("EffectCanopy", "FX Mode", uint32_t(EffectsCanopy::kSend));
        if (block % 50 == 7)
            rig.Set("EffectCanopy", "Reverb_Size", 0.5f + float(block % 7) * 0.5f);
        const RealTimeProbe::Counts counts = RealTimeProbe::CountDuring(
            [&] { rig.Block(kBlock, left.data(), right.data(), score); });
        rig.Transform().GetDSPSet()->ServiceUI();
        rig.Transform().GetDSPSet()->PollParameterChanges();
        mostVoices = std::max(mostVoices, rig.Vesk().GetVoiceController()->GetActiveList().size());
        for (uint32_t i = 0; i < kBlock; ++i) {
            finite = finite && std::isfinite(left[i]) && std::isfinite(right[i]);
            peak = std::max(peak, std::fabs(left[i]));
        }
        if (block < 16)
            continue; // warm-up: queues may still grow to their working size
        ASSERT_EQ(counts.allocations, 0) << "block " << block;
        ASSERT_EQ(RealTimeProbe::UnlistedLocks(counts.locked, allowed), "")
            << "block " << block << ": a lock shared with the UI side";
        ASSERT_EQ(counts.busyTries, 0) << "block " << block << ": a pool another thread was inside";
    }
    EXPECT_TRUE(finite);
    // The patch did sound with every voice busy, so voices, steals, effects and meters were all at work.
    EXPECT_GT(peak, 0.01f);
    EXPECT_EQ(mostVoices, DSP::Vesk::VeskElement::kVoiceCount);
}

} // namespace
