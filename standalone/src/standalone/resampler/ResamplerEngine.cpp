/*
 * Derives filter parameters from a quality value and acts as the factory for converters: Create
 * checks the arguments and builds a KvResamplerImpl, which the caller owns until it passes it to
 * Destroy.
 */
#include "standalone/resampler/ResamplerEngine.h"

#include "standalone/resampler/KvResamplerImpl.h"

#include <algorithm>
#include <cmath>

namespace KvResampler {

namespace {

// Written so that NaN is out of range too.
bool Within(float value, float low, float high)
{
    return value >= low && value <= high;
}

} // namespace

FilterParams GetDefaultFilterParams()
{
    return FilterParams {};
}

FilterParams ComputeFilterParams(float quality)
{
    // NaN is caught first because clamp's comparisons would let it through.
    const float q = std::isnan(quality) ? 0.0f : std::clamp(quality, 0.0f, 1.0f);
    FilterParams params;
    // Length grows with q to the power 1.5: q = 0.25 gives 37.5, rounded to 38, with an
    // attenuation of 125. At q = 1 the 200 reached is the highest that Create accepts.
    const double half = 300.0 * q * std::sqrt(static_cast<double>(q));
    params.HalfLength = static_cast<uint32_t>(half < 0 ? -std::floor(-half + 0.5) : std::floor(half + 0.5));
    params.StopbandAttenuation = 100.0f * q + 100.0f;
    return params;
}

void ResamplerEngine::Create(unsigned /*reserved*/, ResamplerEngine** engine, unsigned inputRate, unsigned outputRate,
                             unsigned channels, BufferingMode mode, unsigned blockSize, const FilterParams& params)
{
    if (!engine)
        return;
    *engine = nullptr;
    // The mode is compared by value because an enum can hold a number outside its enumerators.
    const bool valid = inputRate != 0 && outputRate != 0 && channels != 0 && blockSize != 0 &&
                       params.HalfLength <= 4000 && params.MaxTableSize >= 10000 && params.MaxTableSize <= 2000000 &&
                       Within(params.Bandwidth, 0.5f, 2.0f) && Within(params.StopbandAttenuation, 50.0f, 200.0f) &&
                       Within(params.PhaseFactor, 0.0f, 1.0f) && (mode == FixedInput || mode == FixedOutput);
    if (valid)
        *engine = new KvResamplerImpl(inputRate, outputRate, channels, mode, blockSize, params);
}

void ResamplerEngine::Destroy(ResamplerEngine* engine)
{
    delete engine;
}

} // namespace KvResampler
