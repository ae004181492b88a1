/*
 * Blends a processed signal with its dry input when bypass is switched. On entry to Process, out
 * holds the processed signal: Wet leaves it, Dry overwrites it, and the two fading states mix both
 * along one raised-cosine ramp. SetTarget and Process both go through UpdateState, which picks the
 * next state, so a fade can end inside a block and the rest of that block runs in the new state.
 */
#include "dsp/blocks/BypassCrossfader.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP {

BypassCrossfader::BypassCrossfader(uint32_t channelCount, uint32_t rampLength) : channelCount_(channelCount)
{
    SetRampLength(rampLength);
}

void BypassCrossfader::SetRampLength(uint32_t frames)
{
    rampLength_ = frames <= 1 ? 1 : frames;
    ramp_.resize(rampLength_);
    // The ramp starts at 0 and stops one step short of 1: length 4 gives 0, 0.146, 0.5, 0.854.
    const float step = std::numbers::pi_v<float> / static_cast<float>(rampLength_);
    for (uint32_t i = 0; i < rampLength_; ++i)
        ramp_[i] = 0.5f - 0.5f * std::cos(static_cast<float>(i) * step);
    // Keeps rampLength_ - position_ in Process from wrapping after the ramp gets shorter. A
    // position at the end finishes the fade without mixing a sample.
    position_ = std::min(position_, rampLength_);
}

void BypassCrossfader::SetTarget(bool bypassed)
{
    if (bypassed == target_)
        return;
    target_ = bypassed;
    UpdateState();
}

void BypassCrossfader::Snap()
{
    snap_ = true;
    state_ = target_ ? Dry : Wet;
    rampRunning_ = false;
}

void BypassCrossfader::Process(uint32_t frames, float* const* dry, float* const* out)
{
    // Until this call a target change after Snap jumps; from here on it fades.
    snap_ = false;
    uint32_t done = 0;
    while (done < frames) {
        const uint32_t left = frames - done;
        switch (state_) {
        case Wet:
            done = frames;
            break;
        case Dry:
            for (uint32_t c = 0; c < channelCount_; ++c) {
                if (dry[c] && out[c])
                    std::copy(dry[c] + done, dry[c] + frames, out[c] + done);
            }
            done = frames;
            break;
        case FadingToDry:
        case FadingToWet: {
            const uint32_t k = std::min(left, rampLength_ - position_);
            const bool toDry = state_ == FadingToDry;
            for (uint32_t c = 0; c < channelCount_; ++c) {
                if (!dry[c] || !out[c])
                    continue;
                const float* d = dry[c] + done;
                float* o = out[c] + done;
                for (uint32_t i = 0; i < k; ++i) {
                    const float g = ramp_[position_ + i];
                    o[i] = toDry ? d[i] * g + o[i] * (1.0f - g) : d[i] * (1.0f - g) + o[i] * g;
                }
            }
            // Advanced once per piece, outside the channel loop, so the channels share the same
            // gains.
            position_ += k;
            done += k;
            break;
        }
        }
        UpdateState();
    }
}

void BypassCrossfader::UpdateState()
{
    switch (state_) {
    case Wet:
        if (target_)
            state_ = snap_ ? Dry : FadingToDry;
        break;
    case FadingToDry:
        if (!target_) {
            state_ = FadingToWet;
            // Reversing mirrors the position so the mix carries on near where it was. With length
            // 100 and position 30 it becomes 69, where the dry weight 1 - ramp_[69] equals
            // ramp_[31]. The min keeps a finished ramp from wrapping below 0.
            if (rampRunning_)
                position_ = rampLength_ - std::min(position_, rampLength_ - 1) - 1;
        } else if (rampRunning_ && position_ >= rampLength_) {
            state_ = Dry;
            rampRunning_ = false;
        }
        break;
    case Dry:
        if (!target_)
            state_ = snap_ ? Wet : FadingToWet;
        break;
    case FadingToWet:
        if (target_) {
            state_ = FadingToDry;
            if (rampRunning_)
                position_ = rampLength_ - std::min(position_, rampLength_ - 1) - 1;
        } else if (rampRunning_ && position_ >= rampLength_) {
            state_ = Wet;
            rampRunning_ = false;
        }
        break;
    }
    // Only a new fade starts at 0; a reversed one still has rampRunning_ set and keeps its
    // mirrored position.
    if ((state_ == FadingToDry || state_ == FadingToWet) && !rampRunning_) {
        position_ = 0;
        rampRunning_ = true;
    }
}

} // namespace DSP
