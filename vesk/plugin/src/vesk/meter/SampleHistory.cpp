/*
 * Keeps the newest samples of each channel in rings that share one write position, the slot the
 * next sample goes to. Append moves it forward and CopyNewest counts back from it.
 */
#include "vesk/meter/SampleHistory.h"

#include <algorithm>
#include <cmath>

namespace DSP {

SampleHistory::SampleHistory(float sampleRate, float lengthMs, uint32_t channelCount)
    : length_(std::max<uint32_t>(1, uint32_t(std::ceil(double(lengthMs) / 1000.0 * double(sampleRate))))),
      rings_(channelCount, std::vector<float>(length_, 0.0f))
{
}

void SampleHistory::Append(uint32_t frames, const float* const* channels) KV_REALTIME
{
    // Only the newest ring's worth of a long block can stay.
    const uint32_t skip = frames > length_ ? frames - length_ : 0;
    const uint32_t kept = frames - skip;
    // The copy splits at the ring's end: with length 5, write_ 3 and 4 frames, two go to slots 3
    // and 4, two to 0 and 1, and write_ becomes 2.
    const uint32_t first = std::min(kept, length_ - write_);
    for (std::size_t c = 0; c < rings_.size(); ++c) {
        const float* in = channels[c] + skip;
        float* ring = rings_[c].data();
        std::copy_n(in, first, ring + write_);
        std::copy_n(in + first, kept - first, ring);
    }
    write_ = uint32_t((uint64_t(write_) + kept) % length_);
}

void SampleHistory::Clear() KV_REALTIME
{
    for (std::vector<float>& ring : rings_)
        std::fill(ring.begin(), ring.end(), 0.0f);
    write_ = 0;
}

void SampleHistory::CopyNewest(uint32_t channel, uint32_t count, float* out, uint32_t skip) const KV_REALTIME
{
    if (channel >= rings_.size())
        return;
    skip = std::min(skip, length_);
    count = std::min(count, length_ - skip);
    const std::vector<float>& ring = rings_[channel];
    // Twice the length keeps the unsigned sum from going below zero: length 5, write_ 2, count 3
    // and skip 1 give 8 % 5 = 3, so slots 3, 4, 0 are read.
    uint32_t from = uint32_t((uint64_t(write_) + 2 * uint64_t(length_) - count - skip) % length_);
    for (uint32_t i = 0; i < count; ++i) {
        out[i] = ring[from];
        if (++from == length_)
            from = 0;
    }
}

} // namespace DSP
