/*
 * Fades audio buffers in and out around a mute by multiplying each sample with a gain from a
 * table. BuildMuteRampCurves fills the two tables; Init keeps only pointers to them, so they must
 * outlive the ramp and keep their size. SetMuted picks the direction and start index, and Apply
 * moves the ramp on, carrying state and position from one buffer to the next.
 */
#include "standalone/engine/MuteGainRamp.h"

#include <algorithm>
#include <cmath>

namespace Velmar {

void BuildMuteRampCurves(float sampleRate, std::vector<float>& rising, std::vector<float>& falling)
{
    const double scaled = static_cast<double>(sampleRate) * 0.0005;
    // At 48000 Hz this gives 24 samples; a zero or negative rate gives empty tables, which
    // SetMuted and Apply treat as nothing to do.
    const uint32_t n = scaled > 0.0 ? static_cast<uint32_t>(std::lround(scaled)) : 0;
    rising.assign(n, 0.0f);
    falling.assign(n, 0.0f);
    for (uint32_t i = 0; i < n; ++i) {
        const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        rising[i] = static_cast<float>(std::cos(M_PI / 2.0 * (1.0 - t)));
        falling[i] = 1.0f - rising[i];
    }
}

void MuteGainRamp::Init(const std::vector<float>* risingTable, const std::vector<float>* fallingTable)
{
    rising = risingTable;
    falling = fallingTable;
    length = rising ? static_cast<uint32_t>(rising->size()) : 0;
    position = 0;
    state = Open;
}

void MuteGainRamp::SetMuted(bool muted)
{
    if (!rising || !falling || length == 0)
        return;
    switch (state) {
    case Open:
        if (muted) {
            position = 0;
            state = Closing;
        }
        break;
    case Closing:
        if (!muted) {
            // Turns back mid-ramp by mirroring the index: with length 24, position 5 becomes 18,
            // so 6 samples remain.
            position = length - position - 1;
            state = Opening;
        }
        break;
    case Muted:
        if (!muted) {
            position = 0;
            state = Opening;
        }
        break;
    case Opening:
        if (muted) {
            position = length - position - 1;
            state = Closing;
        }
        break;
    }
}

void MuteGainRamp::Apply(uint32_t channels, uint32_t frames, float* const* buffers)
{
    if (!rising || !falling || length == 0 || frames == 0)
        return;
    uint32_t done = 0;
    while (done < frames) {
        const uint32_t rest = frames - done;
        if (state == Open)
            return;
        if (state == Muted) {
            for (uint32_t c = 0; c < channels; ++c)
                std::fill(buffers[c] + done, buffers[c] + frames, 0.0f);
            return;
        }
        const float* table = (state == Closing ? falling : rising)->data() + position;
        const uint32_t run = std::min(rest, length - position);
        for (uint32_t c = 0; c < channels; ++c) {
            float* samples = buffers[c] + done;
            for (uint32_t i = 0; i < run; ++i)
                samples[i] *= table[i];
        }
        position += run;
        done += run;
        // A ramp can end inside a buffer; the loop then goes round again, zeroing the rest once
        // Muted or returning once Open.
        if (position >= length) {
            position = 0;
            state = state == Closing ? Muted : Open;
        }
    }
}

} // namespace Velmar
