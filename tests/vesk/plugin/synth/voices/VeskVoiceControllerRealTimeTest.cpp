// Test labels: realtime
#include "vesk/synth/voices/VeskVoiceController.h"

#include "support/RealTimeProbe.h"
#include "vesk/plugin/synth/voices/VoiceEngineTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace VoiceEngineTest;

// Every voice busy on four looping pools, with glide, the pedal, wheels, pressure, budget
// steals and the note-on retries of a full engine: the audio side allocates nothing and waits
// on no lock.
TEST(VeskVoiceControllerRealTimeTest, ThirtyTwoVoicesOfFourPlayersAllocateNothing)
{
    Engine e;
    const double tones[] = {110.0, 220.0, 330.0, 440.0};
    for (uint32_t p = 0; p < 4; ++p) {
        ASSERT_TRUE(e.SetPool(p, {Sine(tones[p], uint32_t(kRate) / 2)}));
        e.synth->pools[p].retrigger = p % 2 == 0; // odd pools continue the previous voice's playback
    }
    e.synth->global.glideTime = 50.0f;
    e.synth->global.filterEnabled = true;
    e.controller->SetVoiceLimit(32u);

    std::mt19937 random(3);
    uint32_t offset = 0;
    std::vector<uint8_t> held;
    for (int i = 0; i < 300; ++i) {
        offset += random() % 96;
        const uint32_t choice = random() % 10;
        if (choice < 6 || held.empty()) {
            const uint8_t note = uint8_t(36 + random() % 48);
            e.Midi(0x90, note, uint8_t(1 + random() % 127), offset);
            held.push_back(note);
        } else if (choice < 8) {
            const size_t k = random() % held.size();
            e.Midi(0x80, held[k], 0, offset);
            held.erase(held.begin() + ptrdiff_t(k));
        } else if (choice == 8) {
            e.Midi(0xB0, 64, (i / 10) % 2 ? 127 : 0, offset);
        } else {
            e.Midi(0xE0, uint8_t(random() % 128), uint8_t(random() % 128), offset);
            e.Midi(0xD0, uint8_t(random() % 128), 0, offset);
        }
    }
    // Warm up: every voice has rendered once and the dispatcher's lists have their room.
    e.Run(64);

    uint32_t mostActive = 0;
    const RealTimeProbe::Counts counts = RealTimeProbe::CountDuring([&] {
        for (uint32_t chunk = 0; chunk < offset / kChunk + 200; ++chunk) {
            e.Chunk();
            mostActive = std::max(mostActive, e.controller->GetActiveVoiceCount());
            if (chunk % 97 == 0)
                e.controller->SetVoiceLimit(true, 8);
            if (chunk % 97 == 50)
                e.controller->SetVoiceLimit(false, 0);
            if (chunk == 400)
                e.controller->StopAllAndForgetKeys();
        }
    });
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_TRUE(counts.locked.empty());
    EXPECT_EQ(mostActive, 32u) << "the run must fill the engine to exercise stealing and retries";
}

} // namespace
