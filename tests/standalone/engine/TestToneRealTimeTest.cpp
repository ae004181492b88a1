// Test labels: realtime
// Rendering the test tone allocates nothing and takes no lock.
#include "standalone/engine/TestToneGenerator.h"

#include <cstddef>

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TestToneRealTimeTest, RenderIsRealTimeSafe)
{
    Velmar::TestToneGenerator tone;
    // Created before the probe's scope, so these allocations are not counted.
    std::vector<float> left(512), right(512);
    float* out[2] = {left.data(), right.data()};
    int allocations = 0;
    std::vector<const void*> locked;
    {
        RealTimeProbe::Scope scope;
        // Covers the sample kinds with no samples set, and kind 9, as well as the sines and
        // noises.
        for (uint32_t kind = 0; kind < 10; ++kind) {
            tone.SetSignal(kind, -12.0f, 700.0f);
            tone.Restart();
            tone.Render(48000.0f, 2, 512, out, true, false);
            tone.Render(48000.0f, 2, 512, out, false, false);
            tone.Render(48000.0f, 2, 512, out, false, true);
        }
        // Counting stops before the results are gathered, because building the list of mutexes may
        // itself allocate. The results go into locals so that the checks run outside the scope.
        RealTimeProbe::tCounting = false;
        allocations = RealTimeProbe::gAllocations;
        locked = RealTimeProbe::LockedMutexes();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(locked.empty());
}

} // namespace
