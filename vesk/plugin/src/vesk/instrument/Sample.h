#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Instrument {

// The voice framework's planar float sample buffer: one block of frame count x channel count
// floats, channel after channel, and a pointer to the start of each channel. Filled on the
// loading thread before it is handed to anyone else.
class Sample {
public:
    // Zero-filled. Throws std::bad_alloc when the block cannot be had.
    Sample(uint64_t frameCount, uint32_t channelCount, float sampleRate);
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;

    uint64_t GetFrameCount() const { return frameCount_; }
    uint32_t GetChannelCount() const { return channelCount_; }
    float GetSampleRate() const { return sampleRate_; }
    bool IsLoaded() const { return loaded_; }
    const String& GetName() const { return name_; }
    void SetName(const String& name) { name_ = name; }

    float* const* GetChannels() { return channels_.data(); }
    const float* GetChannel(uint32_t channel) const { return channels_[channel]; }

    // Fills the channels from frame-major interleaved floats (all channels of frame 0 first),
    // exactly frame count x channel count of them, and marks the sample loaded. Frame counts up
    // to 2147483647 are handled. Loading thread.
    void SetInterleaved(const float* source);

private:
    uint64_t frameCount_;
    uint32_t channelCount_;
    float sampleRate_;
    bool loaded_ = false;
    String name_;
    std::unique_ptr<float[]> data_;
    std::vector<float*> channels_;
};

} // namespace Instrument
