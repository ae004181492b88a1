#pragma once

#include <cstdint>

namespace DSP {

// One call of a stretcher: input frames from inputs[c] + inputOffset (wrapping at
// ringLength when the input is a ring), exactly the stretcher's block into outputs.
struct TimeStretchRequest {
    const float* const* inputs = nullptr;
    float* const* outputs = nullptr;
    int64_t framesOffered = 0;
    int64_t framesWanted = 0;
    int64_t inputOffset = 0;
    int64_t ringLength = 0;
    bool inputIsRing = false;
};

} // namespace DSP
