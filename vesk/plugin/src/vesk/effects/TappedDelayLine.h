#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <vector>

namespace DSP::Reverb {

// One ring of the plate: a delay or an all-pass with up to three output taps. The ring
// is allocated once for the largest length; a new length keeps the newest samples
// (growing puts silence behind the oldest, shrinking drops the oldest). Built on the
// configuration thread; the rest on the processing thread, real-time safe.
class TappedDelayLine {
public:
    static constexpr uint32_t kMaxTaps = 3;

    explicit TappedDelayLine(uint32_t maxLength);
    TappedDelayLine(const TappedDelayLine&) = delete;
    TappedDelayLine& operator=(const TappedDelayLine&) = delete;
    TappedDelayLine(TappedDelayLine&&) = default;
    TappedDelayLine& operator=(TappedDelayLine&&) = default;

    // Clamped to the allocation; taps are re-derived by SetTap.
    void SetLength(uint32_t length) KV_REALTIME;
    // A tap returning the input of delay samples before the newest written one.
    void SetTap(uint32_t tap, uint32_t delay) KV_REALTIME;

    // Writes x, answers the sample written length samples before.
    float ProcessDelay(float x) KV_REALTIME
    {
        ring_[write_] = x;
        Advance();
        return ring_[write_];
    }
    // w = x + k v with v the ring at the write index (length + 1 samples back), stores w
    // (0 below 1e-18), answers v - k w.
    float ProcessAllpass(float x) KV_REALTIME
    {
        const float v = ring_[write_];
        float w = x + coefficient * v;
        if (w > -1e-18f && w < 1e-18f)
            w = 0.0f;
        ring_[write_] = w;
        Advance();
        return v - coefficient * w;
    }
    // What ProcessDelay answers k calls from now, for k below the length: a sample already
    // in the ring, which the writes before then leave alone.
    float Ahead(uint32_t k) const KV_REALTIME
    {
        uint32_t index = write_ + 1 + k;
        if (index >= size_)
            index -= size_;
        return ring_[index];
    }
    float Tap(uint32_t tap) const KV_REALTIME
    {
        uint32_t index = write_ + size_ - 1 - tapDelays_[tap];
        if (index >= size_)
            index -= size_;
        return ring_[index];
    }
    // Runs of samples with what the one-sample calls give, the ring passed in at most two
    // stretches. A run may not come round to a slot it has already written: DelayRun takes
    // up to GetLength() samples, AllpassRun up to GetLength() + 1, and TapRun after a run of
    // n writes gives tap's values after each of them for n up to GetLength() + 1 less its
    // delay (the values it read are not yet overwritten). See RunLimit.
    // out apart from in: the answers are read before the inputs are written.
    void DelayRun(uint32_t n, const float* in, float* out) KV_REALTIME;
    void AllpassRun(uint32_t n, const float* in, float* out) KV_REALTIME;
    void TapRun(uint32_t tap, uint32_t n, float* out) const KV_REALTIME;
    // The longest run all three take with the taps set so far.
    uint32_t RunLimit() const KV_REALTIME;

    void Clear() KV_REALTIME;
    // Only +0 in the whole allocation: +0 in then gives +0 out wherever the ring stands.
    bool IsSilent() const KV_REALTIME;
    // The largest magnitude over the samples the current length reads.
    float Peak() const KV_REALTIME;

    uint32_t GetLength() const { return size_ - 1; }

    float coefficient = 0.0f;

private:
    void Advance()
    {
        if (++write_ >= size_)
            write_ = 0;
    }

    std::vector<float> ring_;
    uint32_t size_;
    uint32_t write_ = 0;
    uint32_t tapDelays_[kMaxTaps] = {0, 0, 0};
};

} // namespace DSP::Reverb
