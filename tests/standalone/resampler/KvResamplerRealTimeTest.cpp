// Test labels: realtime
// The converter's processing calls allocate nothing and take no lock.
#include "standalone/resampler/ResamplerEngine.h"

#include <cstddef>

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace KvResampler;

TEST(KvResamplerRealTimeTest, ProcessingIsRealTimeSafe)
{
    for (BufferingMode mode : {FixedOutput, FixedInput}) {
        ResamplerEngine* engine = nullptr;
        ResamplerEngine::Create(0, &engine, 44100, 48000, 2, mode, 512, GetDefaultFilterParams());
        ASSERT_NE(engine, nullptr);
        // Room for either mode: the varying side needs at most the engine's maximum and the fixed
        // side 512.
        const std::size_t frames = engine->GetMaxFramesPerCall() + 512;
        std::vector<float> inL(frames, 0.25f), inR(frames, -0.25f), outL(frames), outR(frames);
        std::vector<double> dinL(frames, 0.25), dinR(frames, -0.25), doutL(frames), doutR(frames);
        const float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        const double* din[2] = {dinL.data(), dinR.data()};
        double* dout[2] = {doutL.data(), doutR.data()};
        int allocations = 0;
        std::vector<const void*> locked;
        {
            // Everything that allocates for the test itself is built before this scope, so that
            // what is counted comes from the engine's calls.
            RealTimeProbe::Scope scope;
            for (int call = 0; call < 200; ++call) {
                engine->GetFramesForCall(0);
                engine->Process(in, out);
                engine->ProcessDouble(din, dout);
            }
            engine->Reset();
            // Counting stops before the results are fetched, as copying the list of mutexes may
            // itself allocate. The assertions wait until after the scope for the same reason.
            RealTimeProbe::tCounting = false;
            allocations = RealTimeProbe::gAllocations;
            locked = RealTimeProbe::LockedMutexes();
        }
        EXPECT_EQ(allocations, 0);
        EXPECT_TRUE(locked.empty());
        // A constant input must come out at its own level once the filter has filled; an engine
        // that did nothing would leave the buffer's initial zeros.
        EXPECT_NEAR(outL[100], 0.25f, 1e-4f); // the work was done
        ResamplerEngine::Destroy(engine);
    }
}

} // namespace
