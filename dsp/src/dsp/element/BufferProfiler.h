#pragma once

#include "kvbase/util/RealTime.h"
#include "kvbase/util/String.h"

#include <cstdint>

namespace DSP {

// Measures the time each buffer takes against the time it stands for. Profiling is not
// wired up yet: the brackets do nothing. Processing thread; real-time safe.
class BufferProfiler {
public:
    explicit BufferProfiler(const String& name, uint32_t group = 0, float sampleRate = 0.0f)
        : name_(name), group_(group), sampleRate_(sampleRate)
    {
    }
    BufferProfiler(const BufferProfiler&) = delete;
    BufferProfiler& operator=(const BufferProfiler&) = delete;

    // Configuration thread.
    void SetSamplingRate(float sampleRate) { sampleRate_ = sampleRate; }

    void StartBuffer(uint32_t /*samples*/, bool /*startClock*/ = true) KV_REALTIME {}
    void EndBuffer() KV_REALTIME {}
    // A dropout the driver reported, counted like one the profiler measured itself.
    void FlagDropout() KV_REALTIME {}

    const String& GetName() const { return name_; }
    uint32_t GetGroup() const { return group_; }
    float GetSampleRate() const { return sampleRate_; }

private:
    String name_;
    uint32_t group_;
    float sampleRate_;
};

} // namespace DSP
