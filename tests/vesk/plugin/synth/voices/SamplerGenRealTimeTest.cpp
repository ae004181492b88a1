// Test labels: realtime
// Playing pools allocates nothing and takes no lock: plain and time-stretched
// players over loops, glides, delays, hand-overs, one-shot ends and resets.

#include "PlayerTestSupport.h"

#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/TarshPlusData.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

namespace {

using namespace PlayerTest;
using DSP::Vesk::Sample;
using DSP::Vesk::TarshPlusData;

// The rate is both the clip's and the engine's; reduced sets the factor between the engine rate
// and the stretch's internal rate.
struct PoolSetup {
    const char* name;
    float rate;
    uint32_t pitchMode;
    uint32_t playbackMode;
    bool loop;
    bool reduced;
    size_t channels;
};

// Builds each pool outside the probe, then counts allocations and locks while two players pass six
// notes back and forth. Building the sample, the instances and the vectors allocates, so setup
// moved into the probed lambda would fail the test.
TEST(SamplerGenRealTime, RenderingNeitherAllocatesNorLocks)
{
    FileTestSupport::ScratchFolder folder;
    const PoolSetup setups[] = {
        {"forwards loop", 44100, 0, 0, true, false, 2},         {"bouncing loop", 44100, 0, 1, true, false, 2},
        {"backwards one-shot", 48000, 0, 2, false, false, 1},   {"fixed", 44100, 2, 3, true, false, 2},
        {"stretch at half rate", 48000, 1, 0, true, true, 2},   {"stretch at a quarter", 96000, 1, 0, false, true, 1},
        {"stretch at full rate", 44100, 1, 2, false, false, 2},
    };
    for (const PoolSetup& s : setups) {
        Pool pool;
        // The sample and the instances below must agree on the reduced flag: if they differ, a
        // stretched player gives silent chunks that still count as rendered. Reduced, 48000 Hz has
        // a factor of 2 and 96000 Hz one of 4, so both give 24000.
        const float internal = s.rate / float(TarshPlusData::RateFactor(s.reduced, s.rate));
        auto sample = std::make_shared<Sample>();
        sample->SetPitchMode(s.pitchMode);
        sample->SetLoopEnabled(s.loop);
        ASSERT_TRUE(sample->Build(
            1, SampleTest::MakeClip(folder, Sine(330.0, 0.5, uint32_t(s.rate), s.channels), uint32_t(s.rate)), nullptr,
            s.rate, internal, 4.0, nullptr));
        pool.record.sample = sample;
        pool.record.pitchMode = s.pitchMode;
        pool.record.playbackMode = s.playbackMode;
        pool.record.loopEnabled = s.loop;
        pool.record.loopStartFrame = 1000;
        pool.record.loopEndFrame = sample->GetFrameCount() - 1000;
        pool.record.startDelay = 70.0f;
        pool.record.pan.value = 30.0f;
        auto players = std::vector<std::unique_ptr<SamplerGen>>();
        for (int i = 0; i < 2; ++i) {
            players.push_back(pool.Player(s.rate));
            auto ts = std::make_shared<TarshPlusData>(int(s.channels), s.rate, 32, s.reduced);
            ts->Configure(0.25, 4.0);
            players.back()->SetTimeStretchInstance(ts);
        }
        // Chunks reach at most 17 + 15 = 32 frames, which the gain buffer has to cover. Only the
        // second player gets it, so playing with and without a gain input is measured.
        auto gain = std::make_shared<Instrument::PatchableBuffer<float>>(32);
        gain->values.assign(32, 0.8f);
        players[1]->SetGainInput(gain);

        uint64_t rendered = 0;
        const auto counts = RealTimeProbe::CountDuring([&] {
            for (int note = 0; note < 6; ++note) {
                // The two players swap roles with each note: a starts the new note and b holds the
                // previous one. On note 0, b has not been started yet.
                SamplerGen& a = *players[size_t(note % 2)];
                SamplerGen& b = *players[size_t(1 - note % 2)];
                a.Reset();
                a.NoteOn(uint32_t(note * 5));
                a.SetNote(uint8_t(48 + note * 5));
                // This call and the next take b as it is while still held; its release comes after
                // them.
                a.SetGlideStart(b.GetCurrentRatio());
                a.ContinueFrom(b);
                b.NoteOff(0);
                for (int chunk = 0; chunk < 400; ++chunk) {
                    // The bend climbs from -25 to 24 and drops back every 50 chunks, while the
                    // glide time is on for 50 chunks and off for the next 50, so both change under
                    // a sounding note.
                    a.SetPitchBend(double(chunk % 50) - 25.0);
                    a.SetGlideTime(chunk % 100 < 50 ? std::optional<float>(0.05f) : std::nullopt);
                    // Lengths run from 17 to 32; an odd one at half rate can leave a carried frame
                    // over.
                    rendered += a.Render(uint32_t(17 + chunk % 16));
                    rendered += b.Render(32);
                    rendered += uint64_t(a.GetPlayPosition() + 1) % 2 + a.GetStretchTimePosition() % 2;
                    a.TakeStretchStart();
                }
            }
        });
        EXPECT_EQ(counts.allocations, 0) << s.name;
        EXPECT_TRUE(counts.locked.empty()) << s.name;
        EXPECT_GT(rendered, 0u) << s.name;
    }
}

// Held notes switched into the stretch and back: the join (primed from where each note is,
// one after another by its instance's turn), the resampled chunks of a note waiting its turn
// and the way back.
TEST(SamplerGenRealTime, HeldNotesJoiningTheStretchInTurnNeitherAllocateNorLock)
{
    FileTestSupport::ScratchFolder folder;
    for (const bool reduced : {false, true}) {
        Pool pool;
        const float rate = 44100.0f, internal = rate / float(TarshPlusData::RateFactor(reduced, rate));
        auto sample = std::make_shared<Sample>();
        sample->SetPitchMode(1);
        sample->SetLoopEnabled(true);
        ASSERT_TRUE(sample->Build(1, SampleTest::MakeClip(folder, Sine(330.0, 0.5, 44100, 2), 44100), nullptr, rate,
                                  internal, 4.0, nullptr));
        pool.record.sample = sample;
        // The sample is prepared for the stretch, but the record starts in mode 0, so the notes
        // begin resampled.
        pool.record.pitchMode = 0;
        pool.record.loopEnabled = true;
        pool.record.loopEndFrame = sample->GetFrameCount();
        std::vector<std::unique_ptr<SamplerGen>> players;
        for (uint32_t turn = 0; turn < 3; ++turn) {
            players.push_back(pool.Player(rate));
            auto ts = std::make_shared<TarshPlusData>(2, rate, 32, reduced);
            ts->Configure(0.25, 4.0);
            // A turn is worth 352 frames and the chunks average 24.5, so after the switch at chunk
            // 40 the joins begin near chunks 40, 54 and 69, well before the way back at 200.
            ts->joinDelay = turn;
            players.back()->SetTimeStretchInstance(ts);
        }
        uint64_t rendered = 0;
        const auto counts = RealTimeProbe::CountDuring([&] {
            for (size_t i = 0; i < players.size(); ++i) {
                players[i]->Reset();
                players[i]->NoteOn(0);
                players[i]->SetNote(uint8_t(55 + 4 * i));
            }
            for (int chunk = 0; chunk < 300; ++chunk) {
                // All three players point at this one record, so a single store switches them
                // together.
                if (chunk == 40)
                    pool.record.pitchMode = 1;
                if (chunk == 200)
                    pool.record.pitchMode = 0;
                for (auto& player : players)
                    rendered += player->Render(uint32_t(17 + chunk % 16));
            }
        });
        EXPECT_EQ(counts.allocations, 0) << (reduced ? "reduced rate" : "full rate");
        EXPECT_TRUE(counts.locked.empty()) << (reduced ? "reduced rate" : "full rate");
        EXPECT_GT(rendered, 0u);
    }
}

} // namespace
