#pragma once

#include <cstdint>

namespace KvResampler {

// The converter's filter: half-length in taps at unity ratio (0..4000), largest
// polyphase table (10000..2000000 coefficients), cut-off as a fraction of the lower
// Nyquist frequency (0.5..2), stop-band attenuation in dB (50..200) and phase shape
// (1 linear, 0 minimum phase).
struct FilterParams {
    uint32_t HalfLength = 60;
    uint32_t MaxTableSize = 500000;
    float Bandwidth = 1.0f;
    float StopbandAttenuation = 175.0f;
    float PhaseFactor = 1.0f;
};

enum BufferingMode : int {
    FixedInput = 0,  // each call consumes the block size of input frames
    FixedOutput = 1, // each call produces the block size of output frames
};

// Any thread; real-time safe.
FilterParams GetDefaultFilterParams();
// Quality 0..1 (clamped): half-length 300 q sqrt(q), attenuation 100 q + 100 dB.
FilterParams ComputeFilterParams(float quality);

} // namespace KvResampler
