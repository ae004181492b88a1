#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <vector>

namespace DSP {

// The last stretch of each channel's input: a ring per channel of the last
// ceil(ms / 1000 x rate) samples, for readers that look back at what passed through.
// Built with its element; appended and cleared on the processing side.
class SampleHistory {
public:
    SampleHistory(float sampleRate, float lengthMs, uint32_t channelCount);

    uint32_t GetLength() const { return length_; }
    uint32_t GetChannelCount() const { return uint32_t(rings_.size()); }

    // Appends frames of every channel; a block longer than the ring keeps its end. Real-time safe.
    void Append(uint32_t frames, const float* const* channels) KV_REALTIME;
    // Every stored sample becomes 0. Real-time safe.
    void Clear() KV_REALTIME;
    // The newest count samples of a channel before its newest skip ones (count and skip
    // together at most the length), oldest first. Real-time safe.
    void CopyNewest(uint32_t channel, uint32_t count, float* out, uint32_t skip = 0) const KV_REALTIME;

private:
    uint32_t length_;
    uint32_t write_ = 0;
    std::vector<std::vector<float>> rings_;
};

} // namespace DSP
