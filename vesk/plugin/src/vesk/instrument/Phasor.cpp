/*
 * Turns a step per frame into a phase signal that other objects read through a shared buffer.
 * Advance writes the present phase, then steps it and applies the boundary SetRate chose, so a
 * looping phasor wraps and a one-shot one stops. A separate frame counter triggers Restart when it
 * reaches the period. SetRate also resets the restart phase, so a SetPosition meant to last has to
 * follow it.
 */
#include "vesk/instrument/Phasor.h"

#include <algorithm>
#include <cmath>

namespace Instrument {

Phasor::Phasor(float sampleRate, uint32_t blockLength, bool looping, bool freeRunning)
    : sampleRate_(sampleRate), blockLength_(blockLength),
      phases_(std::make_shared<PatchableBuffer<double>>(blockLength)), increment_(1.0 / sampleRate), looping_(looping),
      freeRunning_(freeRunning)
{
    SetRate(1.0);
}

Phasor::~Phasor()
{
    phases_->valid = false;
}

void Phasor::SetRate(double hz)
{
    rate_ = hz;
    increment_ = hz / sampleRate_;
    const bool bounce = mode_ == BounceForward || mode_ == BounceBackward;
    if (bounce)
        boundary_ = Boundary::Bounce;
    else if (!looping_)
        boundary_ = Boundary::Clamp;
    else
        boundary_ = mode_ == Forward ? Boundary::ForwardWrap : Boundary::BackwardWrap;
    const bool backward = mode_ == Backward || mode_ == BounceBackward;
    restartPhase_ = backward ? maximum_ : minimum_;
    forward_ = !backward;
}

void Phasor::SetFrequency(double hz)
{
    frequency_ = hz;
    if (hz == 0.0) {
        period_ = UINT64_MAX;
        return;
    }
    // 48000 / 440 is 109.09, so 109 frames. A frequency above twice the sample rate rounds to 0,
    // and every frame restarts.
    const double frames = std::round(double(sampleRate_) / hz);
    // Kept to 32 bits; a period beyond that (or not a number) never comes.
    period_ = frames >= 0.0 && frames < 4294967296.0 ? uint64_t(frames) : UINT64_MAX;
}

void Phasor::SetPosition(double phase)
{
    // Also moves the point that Reset returns to; values outside 0 to 1 are clamped.
    phase_ = restartPhase_ = std::clamp(phase, minimum_, maximum_);
}

void Phasor::SetCounterFraction(double fraction)
{
    // Half of a period of 109 gives 54. A product too large for 64 bits becomes 0, since
    // converting it would be undefined.
    const double frames = double(period_) * fraction;
    counter_ = frames >= 0.0 && frames < 18446744073709549568.0 ? uint64_t(frames) : 0;
}

void Phasor::Reset()
{
    phase_ = restartPhase_;
    counter_ = 0;
    if (mode_ == BounceForward || mode_ == BounceBackward)
        boundary_ = Boundary::Bounce;
    forward_ = mode_ == Forward || mode_ == BounceForward;
}

void Phasor::Restart(uint32_t frame)
{
    // The counter is cleared even when the phase is to run on. The callback comes last and so sees
    // the new phase.
    counter_ = 0;
    if (restartResetsPhase_)
        Reset();
    onRestart_(frame);
}

// Phases less than one span outside are left to the caller's loop; 3.25 goes through fmod and
// becomes 0.25.
void Phasor::Rewrap()
{
    // An infinite or huge step would keep the wrapping loops below going for ever.
    if (!std::isfinite(phase_))
        phase_ = restartPhase_;
    else if (phase_ >= maximum_ + span_ || phase_ <= minimum_ - span_)
        phase_ = minimum_ + std::fmod(phase_ - minimum_, span_);
}

bool Phasor::ApplyBoundary()
{
    switch (boundary_) {
    case Boundary::ForwardWrap:
        // Written as a negation so that a NaN phase also enters and is replaced in Rewrap. An
        // ordinary 1.25 becomes 0.25.
        if (!(phase_ < maximum_)) {
            Rewrap();
            while (phase_ >= maximum_)
                phase_ -= span_;
        }
        return false;
    case Boundary::BackwardWrap:
        if (!(phase_ > minimum_)) {
            Rewrap();
            while (phase_ <= minimum_)
                phase_ += span_;
        }
        return false;
    case Boundary::Bounce:
        if (phase_ >= maximum_) {
            phase_ = std::max(minimum_, maximum_ - (phase_ - maximum_));
            return true;
        }
        if (phase_ <= minimum_) {
            phase_ = std::min(maximum_, minimum_ + (minimum_ - phase_));
            return true;
        }
        return false;
    case Boundary::Clamp:
        // Landing exactly on a bound is not yet the end; only a step beyond it is clamped and
        // reported.
        if (phase_ < minimum_) {
            phase_ = minimum_;
            return true;
        }
        if (phase_ > maximum_) {
            phase_ = maximum_;
            return true;
        }
        return false;
    }
    return false;
}

void Phasor::Advance(uint32_t frames, uint32_t start) KV_REALTIME
{
    frames = std::min(frames, blockLength_);
    if (frames == 0)
        return;
    double* out = phases_->values.data();
    start = std::min(start, frames);
    std::fill(out, out + start, 0.0);
    // This path ignores the rate input, the boundary and the end callback.
    if (freeRunning_) {
        for (uint32_t i = start; i < frames; ++i) {
            if (counter_ >= period_)
                Restart(i);
            out[i] = phase_;
            ++counter_;
            phase_ += increment_;
            if (phase_ >= 1.0)
                phase_ -= 1.0;
        }
        return;
    }
    const float* rates = IsUsable(rateInput_) ? rateInput_->values.data() : nullptr;
    const float perFrame = 1.0f / sampleRate_;
    double sign = forward_ ? 1.0 : -1.0;
    for (uint32_t i = start; i < frames; ++i) {
        // Tested before the write, so the restart frame itself carries the reset phase and a
        // period of 109 spans exactly 109 frames.
        if (counter_ >= period_) {
            Restart(i);
            sign = forward_ ? 1.0 : -1.0;
        }
        out[i] = phase_;
        ++counter_;
        const double increment = rates ? double(rates[i] * perFrame) : increment_;
        phase_ = sign * increment + phase_;
        if (!ApplyBoundary())
            continue;
        if (boundary_ == Boundary::Bounce) {
            forward_ = !forward_;
            sign = -sign;
            if (!looping_)
                boundary_ = Boundary::Clamp;
        } else {
            onEnd_(i);
        }
    }
}

} // namespace Instrument
