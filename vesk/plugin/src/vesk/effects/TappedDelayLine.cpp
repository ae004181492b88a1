/*
 * Keeps samples in a ring of size_ slots, one more than the length, with write_ at the oldest.
 * DelayRun and AllpassRun move write_ on by the run; TapRun then looks back over that run, so it
 * must follow the writes with the same n. SetLength rearranges the stored samples in place.
 */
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
    // Puts the oldest sample at slot 0. With write_ 1, [d a b c] becomes [a b c d]; growing to 6
    // slots then gives [0 0 a b c d], shrinking to 3 gives [b c d].
    std::rotate(ring, ring + write_, ring + size_);
    if (newSize > size_) {
        std::move_backward(ring, ring + size_, ring + newSize);
        std::fill(ring, ring + (newSize - size_), 0.0f);
    } else {
        std::move(ring + (size_ - newSize), ring + size_, ring);
    }
    size_ = newSize;
    write_ = 0;
    // A tap cut here stays cut when the length grows again, until SetTap.
    for (uint32_t& delay : tapDelays_)
        delay = std::min(delay, size_ - 1);
}

void TappedDelayLine::SetTap(uint32_t tap, uint32_t delay)
{
    if (tap < kMaxTaps)
        tapDelays_[tap] = std::min(delay, size_ - 1);
}

void TappedDelayLine::DelayRun(uint32_t n, const float* in, float* out)
{
    // ProcessDelay answers the slot after the one it writes: every answer of the run is
    // read before the write that would reach its slot.
    float* ring = ring_.data();
    uint32_t at = write_ + 1 < size_ ? write_ + 1 : 0;
    for (uint32_t done = 0; done < n;) {
        const uint32_t stretch = std::min(n - done, size_ - at);
        std::copy(ring + at, ring + at + stretch, out + done);
        done += stretch;
        at = 0;
    }
    for (uint32_t done = 0; done < n;) {
        const uint32_t stretch = std::min(n - done, size_ - write_);
        std::copy(in + done, in + done + stretch, ring + write_);
        done += stretch;
        write_ += stretch;
        if (write_ >= size_)
            write_ = 0;
    }
}

void TappedDelayLine::AllpassRun(uint32_t n, const float* in, float* out)
{
    const float k = coefficient;
    for (uint32_t done = 0; done < n;) {
        const uint32_t stretch = std::min(n - done, size_ - write_);
        float* slots = ring_.data() + write_;
        const float* x = in + done;
        float* y = out + done;
        for (uint32_t i = 0; i < stretch; ++i) {
            const float v = slots[i];
            float w = x[i] + k * v;
            // Keeps a decaying loop out of slow denormals, and turns -0 into the +0 that IsSilent
            // needs.
            if (w > -1e-18f && w < 1e-18f)
                w = 0.0f;
            slots[i] = w;
            y[i] = v - k * w;
        }
        done += stretch;
        write_ += stretch;
        if (write_ >= size_)
            write_ = 0;
    }
}

// With size_ 5, write_ 2 after a run of 3 and a delay of 1, at is 2 + 10 - 3 - 1 = 8, wrapped to
// 3: slots 3, 4 and 0 are read.
void TappedDelayLine::TapRun(uint32_t tap, uint32_t n, float* out) const
{
    // After the run's first write the tap stood delay slots behind that write.
    uint32_t at = write_ + 2 * size_ - n - tapDelays_[tap];
    while (at >= size_)
        at -= size_;
    for (uint32_t done = 0; done < n;) {
        const uint32_t stretch = std::min(n - done, size_ - at);
        std::copy(ring_.data() + at, ring_.data() + at + stretch, out + done);
        done += stretch;
        at = 0;
    }
}

uint32_t TappedDelayLine::RunLimit() const
{
    // At length 10 with taps at 3 and 7, the limit is min(10, 8, 4) = 4.
    uint32_t limit = size_ - 1;
    for (const uint32_t delay : tapDelays_)
        limit = std::min(limit, size_ - delay);
    return limit;
}

void TappedDelayLine::Clear()
{
    std::fill(ring_.begin(), ring_.end(), 0.0f);
    write_ = 0;
}

bool TappedDelayLine::IsSilent() const
{
    // -0 has its sign bit set and so counts as sound, as do samples a shrink left past size_.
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
