#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Instrument {

// Anything that renders a block of audio or control signal into channel buffers it owns.
// Built off the audio thread; every operation below runs on the audio thread and is
// real-time safe.
class Generator {
public:
    enum State : int32_t {
        Idle = 0,
        Triggered = 1,
        Running = 2,
        Released = 3,
    };

    // Output storage is channelCount x blockLength zeroed floats.
    Generator(float sampleRate, uint32_t channelCount, uint32_t blockLength);
    virtual ~Generator();
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    virtual bool IsActive() const { return state_ != Idle; }
    virtual bool IsReleasing() const { return state_ == Released; }
    virtual void SetState(int32_t state) { state_ = state; }
    virtual void Reset() = 0;
    // Offsets are frames inside the current block.
    virtual void NoteOn(uint32_t offset) = 0;
    virtual void NoteOff(uint32_t offset) = 0;
    virtual uint32_t Render(uint32_t frames) = 0;

    float* const* GetOutput() { return channels_.data(); }
    const float* const* GetOutput() const { return channels_.data(); }
    float* GetOutputChannel(uint32_t channel) { return channels_[channel]; }
    void ClearOutput() KV_REALTIME;

    int32_t GetState() const { return state_; }
    float GetSampleRate() const { return sampleRate_; }
    uint32_t GetChannelCount() const { return channelCount_; }
    uint32_t GetBlockLength() const { return blockLength_; }

protected:
    int32_t state_ = Idle;

private:
    float sampleRate_;
    uint32_t channelCount_;
    uint32_t blockLength_;
    std::vector<float> storage_;
    std::vector<float*> channels_;
};

} // namespace Instrument
