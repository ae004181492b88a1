// Test labels: realtime
// The slot's transport path allocates nothing and takes no lock. (A change of the
// playing state resets the element, which takes the host's processing lock itself.)
#include "standalone/engine/ElementPlugin.h"

#include "zoriduz/audio/ElementHostImpl.h"

#include <cstddef>

#include "support/RealTimeProbe.h"

#include "dsp/element/ElementDispatcherTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ElementPluginRealTimeTest, TransportIsRealTimeSafe)
{
    Velmar::ElementHostImpl host;
    auto* element = new DSPTest::ParamElement(&host, "E", [](DSPTest::ParamElement& e) {
        e.AddFloatParam(0, "Amount", {0.0f, 1.0f}, 0.5f, &e.amount);
    });
    Velmar::ElementPlugin slot(element, &host);
    slot.SetTransportInfo({0, uint64_t {0}, 100.0f});
    int allocations = 0;
    std::vector<const void*> locked;
    {
        RealTimeProbe::Scope scope;
        for (int block = 0; block < 100; ++block)
            slot.SetTransportInfo({0, uint64_t(block) * 512, 100.0f + block});
        RealTimeProbe::tCounting = false;
        allocations = RealTimeProbe::gAllocations;
        locked = RealTimeProbe::LockedMutexes();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(locked.empty());
    DSP::HostTimeInfo time;
    host.GetTimeInfo(time);
    EXPECT_EQ(time.samplePosition, checked_value<int64_t>(99 * 512));
}

} // namespace
