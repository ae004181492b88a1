/*
 * Steps an audio block through a fade-out, a silent hold and a fade-in, changing state at the
 * exact frame even in mid-block. Trigger and Release set state and flags, and Trigger swaps
 * directly where the output is already silent; Process does the rest. position_ counts frames
 * within the current stage and carries over from block to block.
 */
#include "vesk/synth/CrossfadeBypass.h"

#include <algorithm>
#include <cmath>

namespace DSP {

namespace {

const float kPi = 3.1415927f;

} // namespace

CrossfadeBypass::CrossfadeBypass(uint32_t channelCount, uint32_t fadeOutLength, uint32_t holdLength,
                                 uint32_t fadeInLength)
    : channelCount_(channelCount), fadeOutLength_(fadeOutLength), holdLength_(holdLength), fadeInLength_(fadeInLength)
{
}

void CrossfadeBypass::Swap()
{
    if (swap_)
        swap_(*this);
}

// Before the first block nothing has sounded, so the swap runs at once. During the fade-out the
// coming swap covers the new trigger; during the hold it swaps again and needs a new release.
void CrossfadeBypass::Trigger()
{
    if (beforeFirstBlock_) {
        Swap();
        return;
    }
    switch (state_) {
    case State::kIdle:
        state_ = State::kFadingOut;
        position_ = 0;
        released_ = false;
        break;
    case State::kFadingOut:
        break;
    case State::kHolding:
        position_ = 0;
        released_ = false;
        Swap();
        break;
    case State::kFadingIn:
        repeatPending_ = true;
        break;
    }
}

void CrossfadeBypass::Release()
{
    if (beforeFirstBlock_)
        return;
    // With a repeat queued, the release belongs to that cycle and waits for it to start.
    if (repeatPending_)
        releaseDeferred_ = true;
    else
        released_ = true;
}

// A half cosine: over 4 frames the fade-out gains are 1, 0.854, 0.5 and 0.146. The length is never
// zero, as Process calls this only while position_ is below it.
void CrossfadeBypass::Ramp(uint32_t length, uint32_t n, uint32_t offset, float** channels, bool fadeIn)
{
    const float step = kPi / static_cast<float>(length);
    for (uint32_t i = 0; i < n; ++i) {
        const float angle = static_cast<float>(position_ + i) * step;
        const auto c = static_cast<float>(std::cos(static_cast<double>(angle)));
        const float gain = fadeIn ? 0.5f - 0.5f * c : 0.5f * c + 0.5f;
        for (uint32_t ch = 0; ch < channelCount_; ++ch)
            channels[ch][offset + i] *= gain;
    }
}

void CrossfadeBypass::Process(uint32_t frames, float** channels)
{
    beforeFirstBlock_ = false;
    uint32_t offset = 0;
    while (offset < frames) {
        const uint32_t remaining = frames - offset;
        switch (state_) {
        case State::kIdle:
            if (!repeatPending_)
                return;
            repeatPending_ = false;
            released_ = releaseDeferred_;
            releaseDeferred_ = false;
            state_ = State::kFadingOut;
            position_ = 0;
            continue;
        case State::kFadingOut:
            if (position_ < fadeOutLength_) {
                const uint32_t n = std::min(remaining, fadeOutLength_ - position_);
                Ramp(fadeOutLength_, n, offset, channels, false);
                position_ += n;
                offset += n;
                if (position_ < fadeOutLength_)
                    continue;
            }
            // The silent point: reached also when the ramp ends with the block.
            position_ = 0;
            state_ = State::kHolding;
            Swap();
            continue;
        case State::kHolding: {
            // The hold counts only after the release: at 60 of 100 with 64 frames left, 40 are
            // silenced here and the other 24 begin the fade-in.
            const uint32_t n = released_ ? std::min(remaining, holdLength_ - std::min(position_, holdLength_))
                                         : remaining;
            for (uint32_t ch = 0; ch < channelCount_; ++ch)
                std::fill(channels[ch] + offset, channels[ch] + offset + n, 0.0f);
            offset += n;
            if (released_) {
                position_ += n;
                if (position_ >= holdLength_) {
                    position_ = 0;
                    state_ = State::kFadingIn;
                    continue;
                }
            }
            continue;
        }
        case State::kFadingIn:
            // Going through idle lets a queued trigger start its fade-out in the same block.
            if (position_ >= fadeInLength_) {
                state_ = State::kIdle;
                continue;
            }
            {
                const uint32_t n = std::min(remaining, fadeInLength_ - position_);
                Ramp(fadeInLength_, n, offset, channels, true);
                position_ += n;
                offset += n;
            }
            continue;
        }
    }
}

} // namespace DSP
