/*
 * Checks how VoiceManager hands out, steals, fades and recycles voices, and how it mixes them. A
 * test allocates voices at a frame offset, calls Process for a block and reads the mix or a single
 * voice. A held voice puts out 1.0, so the mix directly shows how many are sounding.
 * RecordingManager notes the hooks the manager calls, and ManagerFixture sets the block, fade and
 * release lengths. State carries over from block to block, so the order of AllocateVoice, release
 * and Process calls matters.
 */
#include "vesk/instrument/VoiceManager.h"

#include "vesk/plugin/instrument/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Instrument::NoteStart;
using Instrument::Voice;
using Instrument::VoiceManager;

// The note used where its pitch and velocity have no bearing on the result.
constexpr NoteStart kNote {60, 100};

// Records the hooks the synthesizer fills.
class RecordingManager : public VoiceManager {
public:
    using VoiceManager::VoiceManager;
    // Relies on the index being present; an empty one must not be dereferenced.
    void OnVoiceStolen(std::optional<uint32_t> index) override { stolen.push_back(*index); }
    void OnHandoverBegin(uint32_t released, uint32_t held) override { handovers.push_back({released, held}); }
    void OnVoiceStarting(uint32_t index, const NoteStart& note) override { starts.push_back({index, note}); }
    struct Start {
        uint32_t index;
        NoteStart note;
    };
    std::vector<uint32_t> stolen;
    std::vector<Start> starts;
    std::vector<std::pair<uint32_t, uint32_t>> handovers;
};

// count voices at 1000 Hz, 32-frame blocks, 10-frame fades; generators ring on for release
// frames after a note-off.
struct ManagerFixture {
    explicit ManagerFixture(uint32_t count, uint32_t channels = 1, uint32_t release = 1000)
        : manager(std::make_shared<VoiceTest::HeldVoiceBuilder>(1000.0f, channels, 32, 10.0f, release), count)
    {
    }
    // Returns a copy of one channel, so the result can still be compared after a later Process
    // call.
    std::vector<float> Process(uint32_t channel = 0, uint32_t frames = 32)
    {
        manager.Process(frames);
        return std::vector<float>(manager.GetOutputBuffers()[channel], manager.GetOutputBuffers()[channel] + frames);
    }
    // Reads the first channel of one voice as the last Process left it, before the manager's
    // mixing.
    std::vector<float> VoiceOutput(uint32_t index) const
    {
        const float* v = manager.GetVoice(index)->GetOutput()[0];
        return std::vector<float>(v, v + 32);
    }
    RecordingManager manager;
};

// Three free voices are taken from the highest index down, while the active list runs from oldest
// to newest.
TEST(VoiceManagerTest, FreeVoicesFromTheBackOfTheList)
{
    ManagerFixture f(3);
    EXPECT_EQ(f.manager.AllocateVoice(kNote, 0), 2u);
    EXPECT_EQ(f.manager.AllocateVoice(kNote, 0), 1u);
    EXPECT_EQ(f.manager.GetActiveList(), (std::vector<uint32_t> {2, 1}));
    EXPECT_EQ(f.Process(), std::vector<float>(32, 2.0f));
    EXPECT_EQ(f.manager.CountSoundingVoices(), 2u);
    EXPECT_EQ(f.manager.GetNewestActiveVoice(), 1u);
}

TEST(VoiceManagerTest, EachStartingVoiceHearsTheNoteItWasAllocatedFor)
{
    // A release of 5 frames lets the stolen voice finish within one block, so it is ready when the
    // last note asks for it.
    ManagerFixture f(2, 1, 5);
    f.manager.SetStealMode(VoiceManager::FadeAndHandOver);
    f.manager.AllocateVoice({60, 100}, 0);
    f.manager.AllocateVoice({64, 1}, 0);
    f.Process();
    // The steal refuses this note for now: no voice starts for it, and the note that finally
    // takes the stolen voice is the one given then.
    EXPECT_EQ(f.manager.AllocateVoice({67, 50}, 0), std::nullopt);
    f.Process();
    EXPECT_EQ(f.manager.AllocateVoice({72, 127}, 0), 1u);
    // Four requests, three starts: the refused note must not be kept and started later.
    ASSERT_EQ(f.manager.starts.size(), 3u);
    const std::vector<std::pair<uint32_t, NoteStart>> expected {{1, {60, 100}}, {0, {64, 1}}, {1, {72, 127}}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(f.manager.starts[i].index, expected[i].first) << i;
        EXPECT_EQ(f.manager.starts[i].note.note, expected[i].second.note) << i;
        EXPECT_EQ(f.manager.starts[i].note.velocity, expected[i].second.velocity) << i;
    }
}

// No steal mode is set, so a full manager answers nullopt. Neither list nor sound may change, and
// the steal hook stays silent.
TEST(VoiceManagerTest, WithoutStealingAFullManagerRefusesAndChangesNothing)
{
    ManagerFixture f(2);
    f.manager.AllocateVoice(kNote, 0);
    f.manager.AllocateVoice(kNote, 0);
    EXPECT_EQ(f.manager.AllocateVoice(kNote, 5), std::nullopt);
    EXPECT_EQ(f.manager.GetActiveList(), (std::vector<uint32_t> {1, 0}));
    EXPECT_TRUE(f.manager.stolen.empty());
    EXPECT_EQ(f.Process(), std::vector<float>(32, 2.0f));
}

TEST(VoiceManagerTest, StealingTheOldestTakesItAtOnce)
{
    ManagerFixture f(2);
    f.manager.SetStealMode(VoiceManager::StealOldest);
    f.manager.AllocateVoice(kNote, 0);
    f.manager.AllocateVoice(kNote, 0);
    // Voice 1 was allocated first, so it is the oldest. It is reused in the same call and moves to
    // the newest end of the active list.
    EXPECT_EQ(f.manager.AllocateVoice(kNote, 3), 1u);
    EXPECT_EQ(f.manager.GetActiveList(), (std::vector<uint32_t> {0, 1}));
}

TEST(VoiceManagerTest, StealModeTwoFadesTheStolenVoiceAndHandsItOverLater)
{
    ManagerFixture f(2, 1, 5);
    f.manager.SetStealMode(VoiceManager::FadeAndHandOver);
    f.manager.AllocateVoice(kNote, 0); // voice 1
    f.manager.AllocateVoice(kNote, 0); // voice 0
    f.Process();
    // No voice releases: the oldest is stolen.
    EXPECT_EQ(f.manager.AllocateVoice(kNote, 0), std::nullopt);
    EXPECT_EQ(f.manager.stolen, (std::vector<uint32_t> {1}));
    EXPECT_EQ(f.manager.GetVoice(1)->GetTransition(), Voice::FadingOut);
    EXPECT_TRUE(f.manager.GetVoice(1)->IsReleasing());
    // A second request during the fade must not steal another voice, so voice 0 keeps holding.
    EXPECT_EQ(f.manager.AllocateVoice(kNote, 0), std::nullopt); // still fading
    // The stolen voice is released as well as faded. Its generator rings for just 5 frames, which
    // cuts the 10-frame fade short halfway.
    const std::vector<float> mix = f.Process();
    // Voice 1 rings 5 frames under its fade, then nothing; voice 0 holds.
    const std::vector<float>& fade = f.manager.GetVoice(1)->GetFadeOutTable();
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_FLOAT_EQ(mix[i], 1.0f + (i < 5 ? fade[i] : 0.0f)) << i;
    EXPECT_TRUE(f.manager.GetFreeList().empty()); // the stolen voice waits in its slot
    // The slot is handed over at offset 7, so the new note is absent from frame 6 and present from
    // frame 7.
    EXPECT_EQ(f.manager.AllocateVoice(kNote, 7), 1u);
    EXPECT_EQ(f.manager.GetActiveList(), (std::vector<uint32_t> {0, 1}));
    const std::vector<float> next = f.Process();
    EXPECT_EQ(next[6], 1.0f);
    EXPECT_EQ(next[7], 2.0f);
}

TEST(VoiceManagerTest, StealModeTwoPrefersAReleasingVoice)
{
    ManagerFixture f(3);
    f.manager.SetStealMode(VoiceManager::FadeAndHandOver);
    for (int i = 0; i < 3; ++i)
        f.manager.AllocateVoice(kNote, 0); // voices 2, 1, 0
    // Voice 2 is older, but voice 1 is already releasing and is therefore the one taken.
    f.manager.ReleaseVoice(1, 0);
    EXPECT_EQ(f.manager.AllocateVoice(kNote, 0), std::nullopt);
    EXPECT_EQ(f.manager.stolen, (std::vector<uint32_t> {1}));
}

TEST(VoiceManagerTest, ResetDuringAStealReturnsTheStolenVoice)
{
    ManagerFixture f(2);
    f.manager.SetStealMode(VoiceManager::FadeAndHandOver);
    f.manager.AllocateVoice(kNote, 0);
    f.manager.AllocateVoice(kNote, 0);
    // Finds no free voice and starts a steal, so the reset happens while that voice is between its
    // old note and the next. It must come back to the free list exactly once.
    f.manager.AllocateVoice(kNote, 0);
    f.manager.ResetVoices();
    EXPECT_EQ(f.manager.GetFreeList().size(), 2u);
    EXPECT_TRUE(f.manager.GetActiveList().empty());
}

TEST(VoiceManagerTest, PolyLimitFadesAndReleasesTheOldestHeldVoice)
{
    ManagerFixture f(8);
    f.manager.SetVoiceLimit(4);
    for (int i = 0; i < 4; ++i)
        f.manager.AllocateVoice(kNote, 0); // voices 7, 6, 5, 4
    f.Process();
    // Four of the eight voices are still free, so the new note starts at once in voice 3. The
    // limit of 4 makes the oldest, voice 7, give way instead of refusing the note.
    EXPECT_EQ(f.manager.AllocateVoice(kNote, 5), 3u);
    EXPECT_EQ(f.manager.stolen, (std::vector<uint32_t> {7}));
    EXPECT_TRUE(f.manager.GetVoice(7)->IsReleasing());
    const std::vector<float> mix = f.Process();
    const std::vector<float> oldest = f.VoiceOutput(7);
    const std::vector<float>& fade = f.manager.GetVoice(7)->GetFadeOutTable();
    // Voice 7 is full up to frame 5, fades over the next 10 frames and is silent from 15, though
    // its generator would ring for 1000. The new voice joins the three held ones at frame 5.
    for (uint32_t i = 0; i < 32; ++i) {
        EXPECT_FLOAT_EQ(oldest[i], i < 5 ? 1.0f : i < 15 ? fade[i - 5] : 0.0f) << i;
        EXPECT_FLOAT_EQ(mix[i], 3.0f + oldest[i] + (i >= 5 ? 1.0f : 0.0f)) << i;
    }
    EXPECT_EQ(f.manager.CountSoundingVoices(), 4u);
}

TEST(VoiceManagerTest, MonoHandsTheHeldNoteBackAtTheReleaseOffset)
{
    ManagerFixture f(4, 1, 0);
    f.manager.SetVoiceMode(VoiceManager::Mono);
    // The dereference relies on four voices being available; with a free voice at hand the result
    // holds a value.
    const uint32_t a = *f.manager.AllocateVoice(kNote, 0);
    f.Process();
    const uint32_t b = *f.manager.AllocateVoice(kNote, 0); // A fades out, stays held
    f.Process();
    // Stopped but not releasing means that the note is still held, which lets the manager bring it
    // back when the newer one ends.
    EXPECT_TRUE(f.manager.GetVoice(a)->IsStopped());
    EXPECT_FALSE(f.manager.GetVoice(a)->IsReleasing());
    f.manager.SetPendingRelease(b, 32 + 7); // in the block after next
    EXPECT_EQ(f.Process(), std::vector<float>(32, 1.0f));
    f.Process();
    EXPECT_EQ(f.manager.handovers, (std::vector<std::pair<uint32_t, uint32_t>> {{b, a}}));
    const std::vector<float> held = f.VoiceOutput(a);
    const std::vector<float>& fadeIn = f.manager.GetVoice(a)->GetFadeInTable();
    // The held voice resumes at the very frame of the release, 7, through a full 10-frame fade-in.
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_FLOAT_EQ(held[i], i < 7 ? 0.0f : i < 17 ? fadeIn[i - 7] : 1.0f) << i;
    // B's generator stops at its note-off (no release), so it is silent from 7 on.
    const std::vector<float> released = f.VoiceOutput(b);
    EXPECT_EQ(released[6], 1.0f);
    EXPECT_EQ(released[7], 0.0f);
}

// The first note has nothing to join and starts steady. The second crosses over with it, one
// fading in while the other fades out.
TEST(VoiceManagerTest, LegatoFadesTheNewVoiceIn)
{
    ManagerFixture f(4);
    f.manager.SetVoiceMode(VoiceManager::Legato);
    const uint32_t a = *f.manager.AllocateVoice(kNote, 0);
    EXPECT_EQ(f.manager.GetVoice(a)->GetTransition(), Voice::Steady);
    const uint32_t b = *f.manager.AllocateVoice(kNote, 3);
    EXPECT_EQ(f.manager.GetVoice(b)->GetTransition(), Voice::FadingIn);
    EXPECT_EQ(f.manager.GetVoice(a)->GetTransition(), Voice::FadingOut);
}

TEST(VoiceManagerTest, PanLawOnTwoChannelBusesOnly)
{
    struct Case {
        float pan, left, right;
    };
    // The gains run in straight lines between centre and edge. At pan 0.5 the left is half of
    // 0.7071, about 0.354, and the right lies halfway from 0.7071 to 1, about 0.854.
    for (const Case& c : {Case {-1.0f, 1.0f, 0.0f}, Case {0.0f, 0.70710677f, 0.70710677f}, Case {1.0f, 0.0f, 1.0f},
                          Case {0.5f, 0.70710677f * 0.5f, 0.70710677f + 0.29289323f * 0.5f}}) {
        ManagerFixture f(2, 2);
        f.manager.SetPan(c.pan);
        f.manager.AllocateVoice(kNote, 0);
        EXPECT_FLOAT_EQ(f.Process(0)[0], c.left) << c.pan;
        EXPECT_FLOAT_EQ(f.manager.GetOutputBuffers()[1][0], c.right) << c.pan;
    }
    // With one or three channels pan is ignored. Full left is the telling setting, since it would
    // silence a right channel if it applied.
    for (uint32_t channels : {1u, 3u}) {
        ManagerFixture f(2, channels);
        f.manager.SetPan(-1.0f);
        f.manager.AllocateVoice(kNote, 0);
        f.Process();
        for (uint32_t c = 0; c < channels; ++c)
            EXPECT_EQ(f.manager.GetOutputBuffers()[c][0], 1.0f) << channels;
    }
}

TEST(VoiceManagerTest, GainGlidesExceptRightAfterAReset)
{
    ManagerFixture f(2);
    f.manager.AllocateVoice(kNote, 0);
    f.manager.SetGain(0.5f); // snaps: nothing has been processed yet
    EXPECT_EQ(f.Process()[0], 0.5f);
    f.manager.SetGain(0.25f);
    const std::vector<float> glide = f.Process();
    // The gain closes this share of the remaining distance per frame, about 0.095 for a time
    // constant of 10 frames. The first frame moves from 0.5 to about 0.476.
    const float coefficient = float(1.0 - std::exp(-1.0 / 10.0));
    EXPECT_FLOAT_EQ(glide[0], 0.5f + (0.25f - 0.5f) * coefficient);
    // After 32 frames about 4 percent of the distance is left, so the glide is still above its
    // target.
    EXPECT_GT(glide[31], 0.25f);
    // A reset restores the state in which a new gain applies at once, so the next block is 1.0
    // from its first frame.
    f.manager.ResetVoices();
    f.manager.SetGain(1.0f);
    f.manager.AllocateVoice(kNote, 0);
    EXPECT_EQ(f.Process(), std::vector<float>(32, 1.0f));
    f.manager.SetBypass(true);
    EXPECT_EQ(f.Process(), std::vector<float>(32, 0.0f));
}

TEST(VoiceManagerTest, FinishedVoicesReturnToTheFreeList)
{
    ManagerFixture f(2, 1, 3);
    const uint32_t v = *f.manager.AllocateVoice(kNote, 0);
    // Offset 40 passes the first block and falls on frame 8 of the second, which is why the voice
    // is still active after one Process.
    f.manager.SetPendingRelease(v, 40);
    f.Process();
    EXPECT_TRUE(f.manager.IsVoiceActive(v));
    f.Process(); // released at frame 8, rings 3 frames
    // The ring ends at frame 11 of this block, and the voice is returned within the same Process
    // call.
    EXPECT_FALSE(f.manager.IsVoiceActive(v));
    EXPECT_TRUE(f.manager.GetActiveList().empty());
    EXPECT_EQ(f.manager.GetFreeList().size(), 2u);
}

} // namespace
