#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <vector>

namespace DSP {

// A whole-frame delay of one channel, processed in place. The storage for the
// longest delay is reserved at construction, so changing the delay on the audio
// thread never allocates. Construction: any thread; the rest: one thread at a
// time (the audio thread), real-time safe.
class DelayLine {
public:
    // maxSeconds x sampleRate, rounded, is the longest delay in frames.
    DelayLine(float sampleRate, float maxSeconds);
    // The longest delay in frames, for a line whose delays never reach a second.
    explicit DelayLine(uint32_t maxFrames);

    // Limited to the maximum; a new length starts from silence.
    void SetDelay(uint32_t frames) KV_REALTIME;
    void Reset() KV_REALTIME;
    // Each sample leaves GetDelay() frames later; a delay of 0 leaves it unchanged.
    void Process(uint32_t frames, float* channel) KV_REALTIME;

    uint32_t GetDelay() const { return delay_; }
    uint32_t GetMaxDelay() const { return uint32_t(ring_.size()); }

private:
    std::vector<float> ring_;
    uint32_t delay_ = 0;
    uint32_t position_ = 0;
};

} // namespace DSP
