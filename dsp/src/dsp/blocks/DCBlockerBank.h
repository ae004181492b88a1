#pragma once

#include "dsp/blocks/MultiChannelIIRFilter.h"

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace DSP {

// Per-channel DC removal after a waveshaper: a first-order high-pass per channel,
// y = (1 + p) / 2 (x - x1) + p y1, with its pole p placed so that 15 Hz lies 3 dB
// down (p = 0.995 when the rate leaves no such pole), plus two gain smoothers for
// the owner. Built on the configuration thread (allocates); Process and Reset run on
// the processing thread and are real-time safe.
class DCBlockerBank {
public:
    static constexpr double kCornerHz = 15.0;
    static constexpr double kFallbackPole = 0.995;

    // A one-pole gain smoother: current moves towards target by coefficient per step.
    struct Smoother {
        float current = 0.0f;
        float target = 0.0f;
        float coefficient = 1.0f;
        bool firstUpdate = true;
    };

    // externalBuffers, when given, holds channelCount pointers the owner keeps alive;
    // otherwise bufferLength frames per channel are allocated here (none for 0).
    DCBlockerBank(float sampleRate, uint32_t channelCount, int32_t bufferLength, float smoothingMs,
                  float* const* externalBuffers);
    DCBlockerBank(const DCBlockerBank&) = delete;
    DCBlockerBank& operator=(const DCBlockerBank&) = delete;
    ~DCBlockerBank();

    // The pole of the 15 Hz high-pass at this rate. Any thread.
    static double PoleFor(float sampleRate);

    // Filters frames of every channel in place. Processing thread; real-time safe.
    void Process(uint32_t frames, float* const* channels) KV_REALTIME;
    // Clears every channel's filter memory. Processing thread; real-time safe.
    void Reset() KV_REALTIME;

    float GetSampleRate() const { return sampleRate_; }
    uint32_t GetChannelCount() const { return channelCount_; }
    int32_t GetBufferLength() const { return bufferLength_; }
    float GetSmoothingMs() const { return smoothingMs_; }
    const Smoother& GetFirstSmoother() const { return first_; }
    const Smoother& GetSecondSmoother() const { return second_; }
    MultiChannelIIRFilter& GetFilter(uint32_t channel) { return *filters_[channel]; }
    // The bank's own per-channel buffers, or the owner's when it gave them.
    float* const* GetChannelBuffers() const { return channelBuffers_.data(); }

private:
    void Configure();

    float sampleRate_;
    uint32_t channelCount_;
    int32_t bufferLength_;
    float smoothingMs_;
    std::vector<std::unique_ptr<MultiChannelIIRFilter>> filters_;
    float* const* externalBuffers_;
    std::vector<std::vector<float>> buffers_;
    std::vector<float*> channelBuffers_;
    Smoother first_;
    Smoother second_;
};

// The name the effects use.
using DCBlocker = DCBlockerBank;

} // namespace DSP
