// The pitcher's processing (and the resampler inside it) neither allocates nor locks,
// at pitch 0.5 and 2 and across a change between them.

#include "vesk/timestretch/SimplePitcher.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

TEST(SimplePitcherRealTime, ProcessNeitherAllocatesNorLocks)
{
    DSP::SimplePitcher pitcher;
    pitcher.Configure(2, 44100.0f, true, 32, 1.0f, 1.0f, 0.5f, 2.0f, 0);
    std::vector<float> left(1 << 16), right(1 << 16), outLeft(32), outRight(32);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = 0.3f * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(i) / 44100.0));
        right[i] = (i % 4410 == 0) ? 0.8f : 0.0f;
    }
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    {
        RealTimeProbe::Scope scope;
        pitcher.SetRatio(0.5f);
        for (int call = 0; call < 1500; ++call) {
            if (call == 700)
                pitcher.SetRatio(2.0f);
            const uint32_t need = std::min<uint32_t>(pitcher.GetRequiredInput(32), uint32_t(left.size()));
            pitcher.Process(in, out, 32, need, need, 0, 0, false);
        }
    }
    EXPECT_EQ(RealTimeProbe::gAllocations.load(), 0);
    EXPECT_EQ(RealTimeProbe::gBlockingLocks.load(), 0);
}

} // namespace
