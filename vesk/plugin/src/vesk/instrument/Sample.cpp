/*
 * Allocates one zero-filled block for all channels, records where each channel starts in it, and
 * later splits interleaved input into those channels.
 */
#include "vesk/instrument/Sample.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <limits>
#include <new>

namespace Instrument {

Sample::Sample(uint64_t frameCount, uint32_t channelCount, float sampleRate)
    : frameCount_(frameCount), channelCount_(channelCount), sampleRate_(sampleRate)
{
    // Divides instead of multiplying, so the test itself cannot overflow; a channel count of 0
    // must not reach the division.
    if (channelCount != 0 && frameCount > std::numeric_limits<size_t>::max() / sizeof(float) / channelCount)
        throw std::bad_alloc();
    const size_t total = size_t(frameCount) * channelCount;
    data_.reset(new float[total]());
    channels_.resize(channelCount);
    for (uint32_t c = 0; c < channelCount; ++c)
        channels_[c] = data_.get() + size_t(c) * size_t(frameCount);
}

void Sample::SetInterleaved(const float* source)
{
    const int32_t frames = int32_t(uint32_t(frameCount_));
    Util::VecMath::Deinterleave(int(channelCount_), frames, source, channels_.data());
    loaded_ = true;
}

} // namespace Instrument
