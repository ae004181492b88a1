#pragma once

#include <cstdint>

namespace DSP {

// Base of the block processors (crossover, partitioned convolver). A processor is
// prepared for a channel count, a setting whose meaning the derived class defines
// (the sample rate, for the processors we have) and a largest block; a larger block
// handed to Process re-prepares it first. A processor belongs to one processing
// thread; nothing here locks.
class AudioProcessor {
public:
    virtual ~AudioProcessor() = default;

    // Processing thread, outside the audio callback: derived processors allocate here.
    // The base stores the three values.
    virtual void Prepare(int32_t channels, int32_t setting, int32_t maxBlock);

    // Processing thread; real-time safe while frames stays within maxBlock (a larger
    // block goes through GrowBlock, which prepares and may allocate). input and output
    // are per-channel pointers; output may be null for in-place work. Derived
    // processors call the base first, then process.
    virtual void Process(float* const* input, int32_t frames, float* const* output);

    // Processing thread; real-time safe. Nothing in the base.
    virtual void Reset();

    // Processing thread; allocates. Prepares again for frames, keeping channels and setting.
    virtual void GrowBlock(int32_t frames);

    int32_t GetMaxBlock() const { return maxBlock; }
    int32_t GetChannels() const { return channels; }
    int32_t GetSetting() const { return setting; }

protected:
    int32_t maxBlock = 0;
    int32_t channels = 0;
    int32_t setting = 0;
};

} // namespace DSP
