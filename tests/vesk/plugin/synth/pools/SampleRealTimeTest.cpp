// Test labels: realtime
// Reading a pool sample neither allocates nor locks, in every mode, across loop
// cross-fades and a table swap.

#include "SampleTestSupport.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using DSP::Vesk::Sample;

TEST(SampleRealTime, ReadFramesNeitherAllocatesNorLocks)
{
    // The file, vectors and table are all made before the probe's scope opens, because creating
    // them allocates and would be counted.
    FileTestSupport::ScratchFolder folder;
    SampleTest::Channels x(2, std::vector<float>(5000));
    for (size_t i = 0; i < 5000; ++i)
        x[0][i] = x[1][i] = float(std::sin(double(i) * 0.01));
    auto s = SampleTest::MakeSample(folder, x);
    ASSERT_TRUE(s->IsValid());
    auto table = std::make_shared<DSP::Vesk::XFadeTable>(400);
    std::shared_ptr<DSP::Vesk::XFadeTable> old;
    std::vector<float> a(32), b(32);
    float* out[2] = {a.data(), b.data()};
    uint64_t frames = 0;
    {
        RealTimeProbe::Scope scope;
        // Modes 2 and 3 run backwards from frame 4000, so they enter the loop from above its end
        // at 3000.
        for (uint32_t mode = 0; mode < 4; ++mode) {
            s->SetPlaybackMode(mode);
            s->SetLoopEnabled(true);
            s->SetLoopFrames(1000, 3000);
            s->SetBackwards(mode >= 2);
            s->SetPosition(mode >= 2 ? 4000 : 0);
            for (int call = 0; call < 500; ++call) {
                // The first 100 calls of each mode, 3200 frames, play without a table and the rest
                // with one.
                if (call == 100)
                    old = s->SetXFadeTable(table); // the old one (none) travels back
                frames += s->ReadFrames(32, 2, out);
            }
            table = s->SetXFadeTable(nullptr);
        }
    }
    // Each mode asks for 16000 frames of a 5000-frame sample, so the total of 64000 is reached
    // only if looping fills each block.
    EXPECT_EQ(frames, 4u * 500u * 32u);
    EXPECT_EQ(RealTimeProbe::gAllocations.load(), 0);
    EXPECT_EQ(RealTimeProbe::gBlockingLocks.load(), 0);
}

} // namespace
