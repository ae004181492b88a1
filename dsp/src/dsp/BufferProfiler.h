#pragma once

#include "kvbase/util/String.h"

#include <cstdint>

namespace DSP {

// Measures the time of each audio block against its length. This one measures
// nothing yet. Begin and End run on the audio thread and are real-time safe.
class BufferProfiler {
public:
    explicit BufferProfiler(const String& /*name*/) {}
    // UI thread.
    void SetSampleRate(float /*sampleRate*/) {}
    void BeginBlock(uint32_t /*frames*/) {}
    void EndBlock() {}
};

} // namespace DSP
