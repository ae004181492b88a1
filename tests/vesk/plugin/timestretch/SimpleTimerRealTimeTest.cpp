// Test labels: realtime
// The engine's processing neither allocates nor locks: every 32-frame call, the
// priming first call included, at ratios 0.5 and 2 and across a change between them.

#include "vesk/timestretch/SimpleTimer.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Runs a stereo stretcher inside a probe scope and reads the probe's counters once that scope has
// closed. The signals, output buffers and pointer arrays are built before the scope opens, so the
// vectors' own allocations stay out of the count. Each pass asks for the required input, offers it
// and moves the read position on by what was offered.
TEST(SimpleTimerRealTime, ProcessNeitherAllocatesNorLocks)
{
    for (double ratio : {0.5, 2.0}) {
        DSP::SimpleTimer timer;
        timer.Configure(2, 44100.0, true, 32, 0.5, 2.0);
        timer.SetRatio(ratio);
        const size_t length = 44100 * 2;
        std::vector<float> left(length), right(length);
        for (size_t i = 0; i < length; ++i) {
            left[i] = 0.3f * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(i) / 44100.0)) +
                      (i % 8820 == 0 ? 0.5f : 0.0f);
            right[i] = 0.3f * float(std::sin(2.0 * std::numbers::pi * 5000.0 * double(i) / 44100.0));
        }
        std::vector<float> outLeft(32), outRight(32);
        const float* in[2] = {left.data(), right.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        int64_t position = 0;
        {
            RealTimeProbe::Scope scope;
            // At 32 output frames a call, the run that starts at 2.0 and turns to 0.5 uses up its
            // 88200 input frames after roughly 1750 calls, so it goes through the end of the
            // stream too.
            for (int call = 0; call < 3000 && !timer.IsFinished(); ++call) {
                if (call == 500)
                    timer.SetRatio(ratio < 1.0 ? 2.0 : 0.5);
                const int64_t required = timer.GetRequiredInput();
                DSP::TimeStretchRequest request;
                request.inputs = in;
                request.outputs = out;
                // Shrinks to 0 once the signal is used up, while framesWanted keeps the full
                // requirement.
                request.framesOffered = std::min<int64_t>(required, int64_t(length) - position);
                request.framesWanted = required;
                request.inputOffset = position;
                timer.Process(request);
                position += request.framesOffered;
            }
        }
        EXPECT_EQ(RealTimeProbe::gAllocations.load(), 0) << ratio;
        EXPECT_EQ(RealTimeProbe::gBlockingLocks.load(), 0) << ratio;
    }
}

} // namespace
