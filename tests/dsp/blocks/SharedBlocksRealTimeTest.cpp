// Test labels: realtime
// The processing calls of the resampler, the correlator and the typed data tail
// neither allocate nor lock once configured.

#include "dsp/blocks/Correlator.h"
#include "dsp/blocks/DataTailT.h"
#include "dsp/blocks/ResampleInt.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SharedBlocksRealTime, ProcessingCallsNeitherAllocateNorLock)
{
    // Ratios, channels and sizes are all set before the probe's scope opens, because configuration
    // is allowed to allocate and only the processing calls are held to the rule.
    DSP::ResampleInt up, down;
    up.SetRatio(8, 1, 512, 9.0f);
    up.SetChannels(2, 64, 5512);
    down.SetRatio(1, 2, 32, 9.0f);
    down.SetChannels(2, 64, 44100);
    DSP::Correlator correlator;
    correlator.Init(512, -1, true);
    DSP::DataTailT<double> ring;
    ring.Configure(2, 0, 48, 16, true);
    DSP::DataTailT<float> tail(2, 256);

    std::vector<float> a(4096, 0.25f), b(4096, -0.5f), out(4096);
    std::vector<double> da(64, 1.0), db(64, 2.0);
    float* source[2] = {a.data(), b.data()};
    // Each channel gets half of out, 2048 floats, ample for 64 input frames at ratio 8, which make
    // about 512. The correlator later overwrites the same buffer, which does no harm since no
    // output values are checked.
    float* destination[2] = {out.data(), out.data() + 2048};
    const double* doubles[2] = {da.data(), db.data()};
    const float* floats[2] = {a.data(), b.data()};
    {
        RealTimeProbe::Scope scope;
        // Repeating the calls covers blocks that start from state left by earlier ones; the ring
        // alone takes 4 x 40 = 160 frames per channel.
        for (int i = 0; i < 4; ++i) {
            up.Process(source, 64, destination);
            down.Process(source, 64, nullptr, 16);
            correlator.AutoCorrelate(a.data(), out.data(), 100);
            correlator.MagnitudeCorrelate(a.data(), out.data(), 100);
            correlator.CrossCorrelate(a.data(), b.data(), out.data(), 95, 512, true, true);
            ring.AppendCircular(doubles, 40);
        }
        tail.Append(floats, 200);
    }
    EXPECT_EQ(RealTimeProbe::gAllocations.load(), 0);
    EXPECT_EQ(RealTimeProbe::gBlockingLocks.load(), 0);
}

} // namespace
