/*
 * Delays a channel by swapping each input sample with the one stored in the first delay_ slots of
 * a ring sized at construction.
 */
#include "dsp/blocks/DelayLine.h"

#include <algorithm>
#include <cmath>

namespace DSP {

namespace {

uint32_t MaxFrames(float sampleRate, float maxSeconds)
{
    const double frames = double(sampleRate) * double(maxSeconds);
    // The negated test sends NaN to 0 as well as zero and negative products.
    if (!(frames > 0.0))
        return 0;
    return uint32_t(std::min(std::floor(frames + 0.5), double(UINT32_MAX >> 2)));
}

} // namespace

DelayLine::DelayLine(float sampleRate, float maxSeconds) : ring_(MaxFrames(sampleRate, maxSeconds), 0.0f)
{
}

DelayLine::DelayLine(uint32_t maxFrames) : ring_(std::min(maxFrames, UINT32_MAX >> 2), 0.0f)
{
}

void DelayLine::SetDelay(uint32_t frames) KV_REALTIME
{
    frames = std::min(frames, GetMaxDelay());
    if (frames == delay_)
        return;
    // The new length must be set before Reset, which clears just the first delay_ slots.
    delay_ = frames;
    Reset();
}

void DelayLine::Reset() KV_REALTIME
{
    std::fill_n(ring_.begin(), delay_, 0.0f);
    position_ = 0;
}

void DelayLine::Process(uint32_t frames, float* channel) KV_REALTIME
{
    if (delay_ == 0)
        return;
    float* ring = ring_.data();
    for (uint32_t i = 0; i < frames; ++i) {
        // Reading before writing yields the sample stored delay_ frames ago: with delay 3, input
        // 1, 2, 3, 4 gives 0, 0, 0, 1.
        const float delayed = ring[position_];
        ring[position_] = channel[i];
        channel[i] = delayed;
        if (++position_ == delay_)
            position_ = 0;
    }
}

} // namespace DSP
