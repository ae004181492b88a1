/*
 * Averages each group of period_ input samples and repeats that mean in place on every channel;
 * SetPeriod only parks a new period, which Process or Reset takes up when a group starts afresh.
 */
#include "dsp/blocks/SampleRateReducer.h"

#include <algorithm>

namespace DSP {

SampleRateReducer::SampleRateReducer(uint32_t channelCount)
    : channelCount_(channelCount), accumulators_(channelCount, 0.0f), held_(channelCount, 0.0f)
{
}

void SampleRateReducer::SetPeriod(uint32_t period)
{
    const value_range<uint32_t> range = GetPeriodRange();
    if (period == period_ || period < range.first || period > range.last)
        return;
    pendingPeriod_ = period;
    pending_ = true;
}

void SampleRateReducer::TakePending()
{
    period_ = pendingPeriod_;
    inversePeriod_ = 1.0f / float(period_);
    pending_ = false;
}

void SampleRateReducer::Process(uint32_t frames, float* const* channels)
{
    // Period 1 leaves the samples untouched; counter and accumulators are 0 then, so a waiting
    // period can start immediately.
    if (period_ == 1) {
        if (!pending_)
            return;
        TakePending();
    }
    for (uint32_t i = 0; i < frames; ++i) {
        for (uint32_t c = 0; c < channelCount_; ++c)
            accumulators_[c] += channels[c][i];
        // With period 4, the fourth sample already carries its own group's mean.
        if (++counter_ >= period_) {
            counter_ = 0;
            for (uint32_t c = 0; c < channelCount_; ++c) {
                held_[c] = accumulators_[c] * inversePeriod_;
                accumulators_[c] = 0.0f;
            }
            // Only after the mean, which still needs the old inversePeriod_.
            if (pending_)
                TakePending();
        }
        for (uint32_t c = 0; c < channelCount_; ++c)
            channels[c][i] = held_[c];
    }
}

void SampleRateReducer::Reset()
{
    if (pending_)
        TakePending();
    std::fill(accumulators_.begin(), accumulators_.end(), 0.0f);
    std::fill(held_.begin(), held_.end(), 0.0f);
    counter_ = 0;
}

} // namespace DSP
