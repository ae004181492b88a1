/*
 * Listens to what the preview element adds to a constant input. The rig subtracts that input
 * again, so silence reads as exactly 0. Play also services the UI commands after each block, which
 * is how play state reports arrive and replaced samples are let go. Tests that must look between
 * those two steps use Block and service the commands themselves.
 */
#include "PreviewSupport.h"

#include "vesk/synth/pools/Sample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace PlayerTest;
using namespace PreviewTest;

constexpr uint32_t kRate = 44100;

// Largest magnitude in [from, to), with the end clipped to the data; an empty window gives 0.
float Peak(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        peak = std::max(peak, std::abs(x[i]));
    return peak;
}

struct PreviewTest : ::testing::Test {
    FileTestSupport::ScratchFolder folder;

    std::shared_ptr<DSP::Vesk::Sample> Tone(double hz, double seconds, size_t channels = 1,
                                            const std::string& name = "s.wav", uint32_t rate = kRate)
    {
        auto sample = SampleTest::MakeSample(folder, Sine(hz, seconds, rate, channels), rate, name);
        EXPECT_TRUE(sample->IsValid());
        return sample;
    }
};

TEST_F(PreviewTest, PlaysTheSampleOnceAtItsOwnPitchOnTopOfTheInput)
{
    for (uint32_t rate : {44100u, 48000u}) {
        Rig rig;
        rig.preview->PlaySample(Tone(441.0, 0.5, 2, "s.wav", rate));
        // 0.7 s of output for a 0.5 s sample leaves 0.2 s in which to see that nothing follows.
        const auto y = rig.Play(size_t(0.7 * kRate));
        // A file recorded at another rate still plays at its pitch.
        EXPECT_NEAR(Cents(PeakHz(y, 2000, 16384, 441.0, kRate), 441.0), 0.0, 1.0) << rate;
        EXPECT_GT(Peak(y, 0, 20000), 0.2f) << rate;
        // The length is in output frames, 22050 for either file rate. The check below starts 64
        // frames later to leave room for a tail.
        const size_t end = size_t(0.5 * kRate);
        EXPECT_EQ(Peak(y, end + 64), 0.0f) << "nothing after the sample's end but the input, " << rate;
        EXPECT_EQ(rig.reports, (std::vector<bool> {true, false})) << rate;
        EXPECT_FALSE(rig.preview->IsPositionValid()) << rate;
    }
}

TEST_F(PreviewTest, ReportsThePositionWhilePlaying)
{
    Rig rig;
    EXPECT_FALSE(rig.preview->IsPositionValid());
    rig.preview->PlaySample(Tone(441.0, 0.5));
    rig.Play(3200);
    ASSERT_TRUE(rig.preview->IsPositionValid());
    const int64_t first = rig.preview->GetLastPosition();
    rig.Play(3200);
    // The read point runs ahead of what is heard by up to one source buffer (2048).
    EXPECT_NEAR(double(rig.preview->GetLastPosition() - first), 3200.0, 2048.0);
}

TEST_F(PreviewTest, StopEndsPlaybackAndReportsIt)
{
    Rig rig;
    rig.preview->PlaySample(Tone(441.0, 1.0));
    // 4096 frames are about 0.09 s of a 1 s tone, so Stop comes well before the natural end.
    EXPECT_GT(Peak(rig.Play(4096)), 0.2f);
    EXPECT_EQ(rig.reports, std::vector<bool> {true});
    rig.preview->Stop();
    EXPECT_EQ(Peak(rig.Play(256)), 0.0f);
    EXPECT_EQ(rig.reports, (std::vector<bool> {true, false}));
    EXPECT_FALSE(rig.preview->IsPlaying());
    EXPECT_FALSE(rig.preview->IsPositionValid());
}

TEST_F(PreviewTest, ASecondSampleRestartsAndTheFirstIsReleasedOnTheUISide)
{
    Rig rig;
    auto first = Tone(441.0, 1.0, 1, "a.wav");
    // Watches the sample without owning it. The handle itself is moved into the call below, as a
    // copy kept here would hold the sample alive.
    std::weak_ptr<DSP::Vesk::Sample> firstHandle = first;
    rig.preview->PlaySample(std::move(first));
    rig.Play(8192);
    const int64_t before = rig.preview->GetLastPosition();

    rig.preview->PlaySample(Tone(882.0, 1.0, 1, "b.wav"));
    const auto y = [&] {
        // One block without servicing: Play would service the commands too and the old sample
        // would be gone before the check.
        std::vector<float> block = rig.Block();
        EXPECT_FALSE(firstHandle.expired()) << "the replaced sample travels back in the command";
        rig.preview->ServiceUICommands();
        EXPECT_TRUE(firstHandle.expired());
        auto rest = rig.Play(16384);
        // Playing on would end about 16416 frames past the old position. From the start it ends
        // near 16416, or 18464 with the read-ahead, below 8192 + 14336 = 22528.
        EXPECT_LT(rig.preview->GetLastPosition(), before + 16384 - 2048) << "from the start again";
        block.insert(block.end(), rest.begin(), rest.end());
        return block;
    }();
    EXPECT_NEAR(Cents(PeakHz(y, 2000, 8192, 882.0, kRate), 882.0), 0.0, 1.0);
    // A 60 dB gap shows that none of the first tone is still mixed in.
    EXPECT_LT(LevelDb(y, 2000, 8192, 441.0, kRate), LevelDb(y, 2000, 8192, 882.0, kRate) - 60.0);
    EXPECT_EQ(rig.reports, std::vector<bool> {true}) << "a restart is no change of state";
}

TEST_F(PreviewTest, AMonoSetupFeedsOnlyTheFirstChannel)
{
    // Format 0 is the mono setup; the rig passes two buffers all the same, and the second must
    // come back untouched.
    Rig rig(0);
    rig.preview->PlaySample(Tone(441.0, 0.5, 2));
    EXPECT_GT(Peak(rig.Play(4096, 0)), 0.2f);
    EXPECT_EQ(Peak(rig.Play(4096, 1)), 0.0f);
}

TEST_F(PreviewTest, LongBlocksAndEmptySamplesAddNothing)
{
    Rig rig;
    rig.preview->PlaySample(Tone(441.0, 0.5));
    // The long block is skipped without ending playback, so the sample is heard again once blocks
    // of 32 return.
    EXPECT_EQ(Peak(rig.Block(64)), 0.0f) << "the transform never passes more than 32";
    EXPECT_TRUE(rig.preview->IsPlaying());
    EXPECT_GT(Peak(rig.Play(4096)), 0.2f);

    // A sample without data ends the running one and reports the stop.
    rig.preview->PlaySample(std::make_shared<DSP::Vesk::Sample>());
    EXPECT_EQ(Peak(rig.Play(256)), 0.0f);
    EXPECT_FALSE(rig.preview->IsPlaying());
    EXPECT_EQ(rig.reports, (std::vector<bool> {true, false}));
}

} // namespace
