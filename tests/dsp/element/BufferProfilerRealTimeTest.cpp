// Test labels: realtime
// The brackets run on the processing thread: measuring, appending, clearing and alerting
// must neither allocate nor take a lock.

#include "dsp/element/BufferProfiler.h"

#include "dsp/element/BufferProfilerTestSupport.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

namespace {

TEST(BufferProfilerRealTimeTest, BracketsAlertsAndClearsTakeNoMemoryAndNoLock)
{
    auto registry = ProfilerTest::MakeRegistry(true, true, 0.0f);
    DSP::BufferProfiler p(String("Plugin"), std::nullopt, 48000.0f, std::nullopt, registry.get());
    registry->ClearLogs();
    {
        RealTimeProbe::Scope scope;
        for (int i = 0; i < 100; ++i) {
            p.StartBuffer(64, true);
            p.EndBuffer();
            p.FlagDropout();
        }
        EXPECT_EQ(RealTimeProbe::gAllocations.load(), 0);
        EXPECT_EQ(RealTimeProbe::gBlockingLocks.load(), 0);
    }
    std::vector<DSP::BufferProfiler::Result> log;
    p.CopyLog(log);
    EXPECT_EQ(log.size(), 100u);
    EXPECT_TRUE(p.GetRecordedAlert());
}

} // namespace
