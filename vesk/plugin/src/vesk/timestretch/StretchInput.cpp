/*
 * Keeps recent input in a ring shared by all channels, where the sample at absolute position p
 * sits at index p % capacity. Append and Read both rely on that mapping.
 */
#include "vesk/timestretch/StretchInput.h"

#include <algorithm>

namespace DSP {

void StretchInput::Configure(int channels, int capacity)
{
    channels_ = channels;
    // At least one frame is asked for, since positions are taken modulo the ring's length.
    ring_.Configure(channels, 0, uint32_t(std::max(1, capacity)), 0, true);
    ring_.SetFill(0);
    written_ = 0;
}

void StretchInput::Append(const TimeStretchRequest& request, int64_t frames)
{
    const int64_t capacity = ring_.GetLength();
    // Of more frames than the ring holds, only the newest count.
    const int64_t skip = std::max<int64_t>(0, frames - capacity);
    written_ += skip;
    // Skipped frames still count as positions, so the fill moves with them: capacity 8, 5 written,
    // 11 arriving skips 3 and resumes at index 0.
    ring_.SetFill(uint32_t(written_ % capacity));
    ForEachRun(request, skip, frames - skip, [&](const float* const* inputs, int64_t from, int64_t count) {
        while (count > 0) {
            const int64_t fill = ring_.GetFill();
            const int64_t run = std::min(count, capacity - fill);
            for (int c = 0; c < channels_; ++c)
                std::copy_n(inputs[c] + from, run, ring_.GetChannel(c) + fill);
            ring_.SetFill(uint32_t((fill + run) % capacity));
            written_ += run;
            from += run;
            count -= run;
        }
    });
}

void StretchInput::Read(float* const* destinations, int64_t start, int frames, int offset) const
{
    const int64_t capacity = ring_.GetLength();
    const int64_t oldest = GetOldest();
    for (int c = 0; c < channels_; ++c) {
        float* to = destinations[c] + offset;
        const float* ring = ring_.GetChannel(c);
        for (int i = 0; i < frames;) {
            const int64_t p = start + i;
            // Positions no longer held or not yet written read as silence.
            if (p < oldest || p >= written_) {
                to[i++] = 0.0f;
                continue;
            }
            const int64_t index = p % capacity;
            // Stops at the ring's end too; the next pass continues from index 0.
            const int run = int(std::min<int64_t>({frames - i, capacity - index, written_ - p}));
            std::copy_n(ring + index, run, to + i);
            i += run;
        }
    }
}

} // namespace DSP
