/*
 * Builds one mono high-pass filter per channel in the constructor, then runs each filter in place
 * over its own channel. The pole follows from the sample rate and becomes one coefficient set that
 * every channel shares, while the filter memories stay separate. Process and Reset only walk the
 * filters made at construction, so the caller must pass at least that many channel pointers.
 */
#include "dsp/blocks/DCBlockerBank.h"

#include <cmath>
#include <numbers>

namespace DSP {

DCBlockerBank::DCBlockerBank(float sampleRate, uint32_t channelCount, int32_t bufferLength, float smoothingMs,
                             float* const* externalBuffers)
    : sampleRate_(sampleRate), channelCount_(channelCount), bufferLength_(bufferLength), smoothingMs_(smoothingMs),
      externalBuffers_(externalBuffers)
{
    Configure();
}

DCBlockerBank::~DCBlockerBank() = default;

// The two roots multiply to 1, so only one can lie inside the unit circle, and (1 - sin w) / cos w
// is that stable one. At 48000 Hz w is about 0.00196 and p about 0.99804. The negated comparison
// also sends a NaN rate to the fallback.
double DCBlockerBank::PoleFor(float sampleRate)
{
    // |H| = 1 / sqrt(2) at w solves cos(w) p^2 - 2 p + cos(w) = 0.
    if (!(sampleRate > 2.0 * kCornerHz))
        return kFallbackPole;
    const double w = 2.0 * std::numbers::pi * kCornerHz / double(sampleRate);
    const double c = std::cos(w);
    if (c == 0.0)
        return kFallbackPole;
    const double p = (1.0 - std::sin(w)) / c;
    return std::isfinite(p) && std::fabs(p) < 1.0 ? p : kFallbackPole;
}

void DCBlockerBank::Configure()
{
    // Smoothing time in samples: 10 ms at 48000 Hz gives 480 steps and a coefficient of about
    // 0.00208. A time or rate of 0 gives 1, which reaches the target in one step.
    const double steps = double(sampleRate_) * double(smoothingMs_) * 0.001;
    const float coefficient = steps > 0.0 ? float(1.0 - std::exp(-1.0 / steps)) : 1.0f;
    first_.current = first_.target = 1.0f;
    second_.current = second_.target = 0.0f;
    first_.coefficient = second_.coefficient = coefficient;

    channelBuffers_.assign(channelCount_, nullptr);
    // External pointers win over bufferLength_; with neither, the channel pointers stay null.
    if (externalBuffers_ != nullptr) {
        for (uint32_t c = 0; c < channelCount_; ++c)
            channelBuffers_[c] = externalBuffers_[c];
    } else if (bufferLength_ > 0) {
        buffers_.assign(channelCount_, std::vector<float>(size_t(bufferLength_), 0.0f));
        for (uint32_t c = 0; c < channelCount_; ++c)
            channelBuffers_[c] = buffers_[c].data();
    }

    const double p = PoleFor(sampleRate_);
    // Feed-forward pair, then feedback pair. The first two cancel for a constant input, and the
    // factor (1 + p) / 2 brings the gain at half the sample rate to 1.
    const double coefficients[4] = {(1.0 + p) / 2.0, -(1.0 + p) / 2.0, 1.0, -p};
    filters_.reserve(channelCount_);
    for (uint32_t c = 0; c < channelCount_; ++c)
        filters_.push_back(std::make_unique<MultiChannelIIRFilter>(1, coefficients, 1, 1));
}

void DCBlockerBank::Process(uint32_t frames, float* const* channels)
{
    for (uint32_t c = 0; c < channelCount_; ++c)
        filters_[c]->Process(int(frames), channels[c], channels[c]);
}

void DCBlockerBank::Reset()
{
    for (auto& filter : filters_)
        filter->Reset();
}

} // namespace DSP
