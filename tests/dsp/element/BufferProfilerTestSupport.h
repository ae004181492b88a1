#pragma once

#include "dsp/element/BufferProfiler.h"

#include "kvbase/util/io/ConfigFile.h"

#include "support/TestHive.h"

#include <memory>

namespace ProfilerTest {

inline const char* const kRoot = "SOFTWARE/Tolvane/BufferProfilerTest";

// A clock the test steps by hand.
class ManualClock : public DSP::BufferProfilerClock {
public:
    double Seconds() const KV_REALTIME override { return now; }
    double now = 100.0;
};

// A registry over the test's own hive, its settings written first.
inline std::unique_ptr<DSP::BufferProfilerRegistry> MakeRegistry(bool logging, bool alerts = false,
                                                                 float threshold = 85.0f)
{
    static TestHive::Private hive;
    auto store = std::make_unique<Util::ConfigFile>(String(kRoot));
    store->SetInt(String("EnablePerfLogging"), logging ? 1 : 0);
    store->SetInt(String("DropoutAlerts"), alerts ? 1 : 0);
    store->SetFloat(String("DropoutThreshold"), threshold);
    return std::make_unique<DSP::BufferProfilerRegistry>(std::move(store));
}

// One measured buffer that takes seconds of the manual clock.
inline void Measure(DSP::BufferProfiler& p, ManualClock& clock, uint32_t frames, double seconds)
{
    p.StartBuffer(frames, true);
    clock.now += seconds;
    p.EndBuffer();
}

} // namespace ProfilerTest
