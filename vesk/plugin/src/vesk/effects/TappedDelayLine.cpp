#include "vesk/effects/TappedDelayLine.h"

#include <bit>

#include <algorithm>
#include <cmath>

namespace DSP::Reverb {

TappedDelayLine::TappedDelayLine(uint32_t maxLength) : ring_(std::size_t(maxLength) + 1, 0.0f), size_(maxLength + 1)
{
}

void TappedDelayLine::SetLength(uint32_t length)
{
    const uint32_t newSize = std::min<uint32_t>(length, uint32_t(ring_.size()) - 1) + 1;
    if (newSize == size_)
        return;
    // Oldest first, newest last, then keep the newest end.
    float* ring = ring_.data();
    std::rotate(ring, ring + write_, ring + size_);
    if (newSize > size_) {
        std::move_backward(ring, ring + size_, ring + newSize);
        std::fill(ring, ring + (newSize - size_), 0.0f);
    } else {
        std::move(ring + (size_ - newSize), ring + size_, ring);
    }
    size_ = newSize;
    write_ = 0;
    for (uint32_t& delay : tapDelays_)
        delay = std::min(delay, size_ - 1);
}

void TappedDelayLine::SetTap(uint32_t tap, uint32_t delay)
{
    if (tap < kMaxTaps)
        tapDelays_[tap] = std::min(delay, size_ - 1);
}

void TappedDelayLine::Clear()
{
    std::fill(ring_.begin(), ring_.end(), 0.0f);
    write_ = 0;
}

bool TappedDelayLine::IsSilent() const
{
    uint32_t bits = 0;
    for (const float x : ring_)
        bits |= std::bit_cast<uint32_t>(x);
    return bits == 0;
}

float TappedDelayLine::Peak() const
{
    float peak = 0.0f;
    for (uint32_t i = 0; i < size_; ++i)
        peak = std::max(peak, std::fabs(ring_[i]));
    return peak;
}

} // namespace DSP::Reverb
