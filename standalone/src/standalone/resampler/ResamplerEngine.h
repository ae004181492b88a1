#pragma once

#include "standalone/resampler/FilterParams.h"

namespace KvResampler {

// A multichannel sample-rate converter between two integer rates. One thread at a
// time; Configure and Create allocate, the processing calls and the queries are
// real-time safe.
class ResamplerEngine {
public:
    virtual ~ResamplerEngine() = default;

    virtual void Configure(const FilterParams& params) = 0;
    virtual bool IsApproximate() const = 0;
    virtual void Reset() = 0;
    // Delay in output frames.
    virtual unsigned GetLatency() const = 0;
    // The largest frame count on the varying side of one call.
    virtual unsigned GetMaxFramesPerCall() const = 0;
    // The varying side's frame count for the call that many calls ahead (0: the next one).
    virtual unsigned GetFramesForCall(unsigned callsAhead) const = 0;
    virtual void ProcessDouble(const double* const* input, double* const* output) = 0;
    virtual void Process(const float* const* input, float* const* output) = 0;

    // Stores null in engine for a rate of 0, no channels or block, or a parameter out
    // of range (NaN included). The first argument is ignored. Not real-time safe.
    static void Create(unsigned reserved, ResamplerEngine** engine, unsigned inputRate, unsigned outputRate,
                       unsigned channels, BufferingMode mode, unsigned blockSize, const FilterParams& params);
    // Null is ignored.
    static void Destroy(ResamplerEngine* engine);
};

} // namespace KvResampler
