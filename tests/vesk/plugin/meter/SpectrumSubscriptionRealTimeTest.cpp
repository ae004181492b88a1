// Test labels: realtime
// A spectrum display subscribing, the meter's blocks running and the display leaving: the
// processing side allocates nothing at any point.

#include "MeterTestSupport.h"

#include "vesk/display/MeterUI.h"
#include "vesk/meter/SpectrumMeter.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using DSP::Meter::SpectrumMeter::SpectrumMeterResult;

// Subscribing, servicing and leaving happen outside the counted scope, so they may allocate; the
// count covers the meter's block alone.
TEST(SpectrumSubscriptionRealTime, BlocksAllocateNothingAcrossSubscribeAndUnsubscribe)
{
    MeterTest::Host host;
    DSP::Meter::SpectrumMeter::Spectrum meter(&host, 44100.0f, 1);
    meter.SetEnabled(true);
    for (uint32_t i = 0; i < 4; ++i)
        meter.AddAnalyzerListener(i);
    std::vector<float> l(512, 0.25f), r(512, -0.25f);
    float* channels[] = {l.data(), r.data()};
    // Runs one block as a host call and returns the allocations made in it. Counting is switched
    // off before the number is read, so later work cannot add to it.
    auto block = [&] {
        DSP::ReferenceElementHost::ProcessCall call(host);
        RealTimeProbe::Scope scope;
        meter.ProcessMainBus(512, channels);
        RealTimeProbe::tCounting = false;
        return int(RealTimeProbe::gAllocations);
    };
    block(); // the first block sizes the meter's own buffers
    meter.ServiceUICommands();

    struct Display : UI::MeterUI<SpectrumMeterResult> {
        using MeterUI::MeterUI;
        void OnResults(const Batch& results, checked_value<unsigned>) override { delivered += int(results.size()); }
        int delivered = 0;
    };
    // Repeating the round also covers a display that subscribes after another has left.
    for (int round = 0; round < 3; ++round) {
        auto display = std::make_unique<Display>(nullptr, meter.GetResultsDelegate().get(), 0, String("Spectral Data"),
                                                 0, nullptr, nullptr, nullptr, nullptr);
        // Eight blocks of 512 are 4096 frames, enough to fill one analysis window of the default
        // size, so a delivery is due.
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(block(), 0) << "round " << round << " block " << i;
            meter.ServiceUICommands();
        }
        EXPECT_GT(display->delivered, 0) << round;
        // The next block is the first to run after the subscriber has gone, so it gets its own
        // check.
        display.reset();
        EXPECT_EQ(block(), 0) << "after leaving, round " << round;
        meter.ServiceUICommands();
    }
}
