// Test labels: realtime
// The preview's audio side only exchanges the sample handle and renders into
// buffers made at construction.

#include "PreviewSupport.h"

#include "vesk/synth/pools/Sample.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

namespace {

// The rig and both samples are made outside the counted sections, so just the blocks are measured.
TEST(PreviewRealTime, StartingRenderingAndStoppingNeitherAllocateNorFree)
{
    FileTestSupport::ScratchFolder folder;
    PreviewTest::Rig rig;
    auto a = SampleTest::MakeSample(folder, PlayerTest::Sine(441.0, 0.2, 44100, 2), 44100, "a.wav");
    // Differs from the first in rate and channel count, so the restart also covers a change of
    // format.
    auto b = SampleTest::MakeSample(folder, PlayerTest::Sine(441.0, 0.2, 48000, 1), 48000, "b.wav");
    float left[32], right[32];
    float* channels[2] = {left, right};
    auto blocks = [&](int count) {
        return RealTimeProbe::CountDuring([&] {
            for (int i = 0; i < count; ++i)
                rig.preview->Process(0, 32, channels);
        });
    };
    rig.preview->PlaySample(a);
    EXPECT_EQ(blocks(100).allocations, 0);
    rig.preview->PlaySample(b);
    // 400 blocks of 32 are 12800 frames, more than the 8820 that 0.2 s takes at 44100 Hz, so the
    // end is reached while counting.
    EXPECT_EQ(blocks(400).allocations, 0) << "a restart, then to the end";
    rig.preview->Stop();
    EXPECT_EQ(blocks(2).allocations, 0);
    EXPECT_FALSE(rig.preview->IsPlaying());
}

} // namespace
