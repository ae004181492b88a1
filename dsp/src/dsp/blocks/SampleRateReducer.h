#pragma once

#include "kvbase/util/ValueRange.h"
#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <vector>

namespace DSP {

// Holds the mean of each period of samples for that period: the output changes once
// per period, from a group's last sample to the one before the last of the next group.
// A new period lands at the end of the running one (at once from period 1). Built on
// the configuration thread; the rest runs on the processing thread, real-time safe.
class SampleRateReducer {
public:
    explicit SampleRateReducer(uint32_t channelCount);
    SampleRateReducer(const SampleRateReducer&) = delete;
    SampleRateReducer& operator=(const SampleRateReducer&) = delete;

    static value_range<uint32_t> GetPeriodRange() { return {1, 32}; }
    // Ignored when equal to the current period or outside 1..32.
    void SetPeriod(uint32_t period) KV_REALTIME;
    // In place on channelCount channels.
    void Process(uint32_t frames, float* const* channels) KV_REALTIME;
    // Takes up a pending period and clears the running means.
    void Reset() KV_REALTIME;

    uint32_t GetPeriod() const { return period_; }

private:
    void TakePending();

    uint32_t channelCount_;
    uint32_t period_ = 1;
    float inversePeriod_ = 1.0f;
    uint32_t pendingPeriod_ = 1;
    bool pending_ = false;
    std::vector<float> accumulators_;
    std::vector<float> held_;
    uint32_t counter_ = 0;
};

} // namespace DSP
