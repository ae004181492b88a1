#include "dsp/blocks/SampleWindow.h"

#include <algorithm>
#include <cmath>

namespace DSP {

SampleWindow::SampleWindow(float sampleRate, float maxMilliseconds)
    : sampleRate_(sampleRate), maxMilliseconds_(maxMilliseconds)
{
    SetMaxTime(maxMilliseconds);
}

void SampleWindow::SetMaxTime(float milliseconds)
{
    // Computed in double so that 10 ms at 44100 Hz is 441 frames, not 442.
    const double frames = std::ceil(double(milliseconds) / 1000.0 * double(sampleRate_));
    capacity_ = frames > 0.0 && frames < double(INT32_MAX) ? uint32_t(frames) : 0;
    ring_.samples.reserve(capacity_);
}

void SampleWindow::SetLength(int32_t frames)
{
    frames = std::clamp<int32_t>(frames, 0, int32_t(capacity_));
    if (frames == lengthFrames_)
        return;
    lengthFrames_ = frames;
    lengthMilliseconds_ = float(double(frames) / double(sampleRate_) * 1000.0);
    // Within the reserved capacity: no allocation.
    ring_.samples.assign(size_t(frames), 0.0f);
    ring_.writeIndex = 0;
}

void SampleWindow::Push(uint32_t count, const float* samples)
{
    const uint32_t length = uint32_t(ring_.samples.size());
    if (length == 0 || count == 0)
        return;
    // Of more than a window's worth only the newest land; the index still moves by count.
    uint32_t index = ring_.writeIndex % length;
    if (count > length) {
        index = uint32_t((uint64_t(index) + (count - length)) % length);
        samples += count - length;
        count = length;
    }
    float* ring = ring_.samples.data();
    while (count > 0) {
        const uint32_t run = std::min(count, length - index);
        std::copy_n(samples, run, ring + index);
        samples += run;
        count -= run;
        index = index + run == length ? 0 : index + run;
    }
    ring_.writeIndex = index;
}

void SampleWindow::Clear()
{
    std::fill(ring_.samples.begin(), ring_.samples.end(), 0.0f);
    ring_.writeIndex = 0;
}

} // namespace DSP
