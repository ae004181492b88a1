/*
 * Runs an allpass over a ring buffer whose delay can change without a click. ProcessSample reads
 * the delayed sample, then Write stores the new one and moves the indexes on together, so the
 * distance from read_ to write_ stays the delay. Once samples have been written, SetDelayMs only
 * notes a new delay, and Write starts the fade to it.
 */
#include "dsp/blocks/AllpassLattice.h"

#include <algorithm>
#include <cmath>

namespace DSP::PlateReverb {

AllpassLattice::AllpassLattice(float sampleRate, float gainValue, float maxDelayMs)
    : gain(gainValue), sampleRate_(sampleRate), maxDelayMs_(maxDelayMs),
      // The line holds its maximum delay plus the sample being written.
      ring_(std::size_t(std::max(0.0, std::round(double(maxDelayMs) * 0.001 * double(sampleRate)))) + 1, 0.0f)
{
}

// The modulo keeps the unsigned subtraction from wrapping: size 100, write_ 3 and delay 10 give
// 93.
uint32_t AllpassLattice::Behind(uint32_t delay) const
{
    const uint32_t size = uint32_t(ring_.size());
    return (write_ + size - delay % size) % size;
}

uint32_t AllpassLattice::GetDelay() const
{
    const uint32_t size = uint32_t(ring_.size());
    return (write_ + size - read_) % size;
}

void AllpassLattice::SetDelayMs(float ms)
{
    // Negated so that NaN is refused too.
    if (!(ms <= maxDelayMs_))
        return;
    const double n = std::round(double(ms) * 0.001 * double(sampleRate_));
    if (!(n >= 0.0) || n >= double(ring_.size()))
        return;
    if (fresh_) {
        read_ = Behind(uint32_t(n));
        return;
    }
    pendingDelay_ = uint32_t(n);
    pending_ = true;
}

float AllpassLattice::Read() const
{
    if (crossfading_)
        return (1.0f - weight_) * ring_[fadingOut_] + weight_ * ring_[read_];
    return ring_[read_];
}

float AllpassLattice::ProcessSample(float x)
{
    const float d = Read();
    const float v = x - gain * d;
    Write(v);
    return gain * v + d;
}

void AllpassLattice::Write(float v)
{
    fresh_ = false;
    // A change that comes during a fade waits for its end, and a later one replaces it.
    if (pending_ && !crossfading_) {
        fadingOut_ = read_;
        read_ = Behind(pendingDelay_);
        weight_ = 1.0f / float(kRamp);
        crossfading_ = true;
        pending_ = false;
    }
    ring_[write_] = v;
    write_ = Next(write_);
    read_ = Next(read_);
    fadingOut_ = Next(fadingOut_);
    if (crossfading_) {
        weight_ += 1.0f / float(kRamp);
        if (weight_ >= 1.0f)
            crossfading_ = false;
    }
}

void AllpassLattice::Reset()
{
    // Taken before the indexes move. A running fade ends at its new delay; a pending change is
    // dropped.
    const uint32_t delay = GetDelay();
    std::fill(ring_.begin(), ring_.end(), 0.0f);
    weight_ = 0.0f;
    pending_ = false;
    crossfading_ = false;
    fresh_ = true;
    write_ = 0;
    read_ = Behind(delay);
    fadingOut_ = 0;
}

} // namespace DSP::PlateReverb
