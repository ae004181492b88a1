/*
 * Judges a host's pace by setting the seconds of audio in a window against the clock time they
 * took. OnBlock closes a full window before it counts the new block.
 */
#include "plugincore/RenderPace.h"

namespace {

constexpr double kWindowSeconds = 1.0;
constexpr uint32_t kWindowBlocks = 4;
constexpr double kFastFactor = 4.0;
// A host that stops for this long may come back at either pace.
constexpr uint64_t kPauseMs = 500;

} // namespace

void RenderPace::OnBlock(uint64_t nowMs, uint32_t frames, double sampleRate)
{
    // The test for a clock running backwards comes first, so the unsigned difference after it
    // cannot wrap.
    if (!started_ || nowMs < lastBlock_ || nowMs - lastBlock_ > kPauseMs) {
        Reset();
        started_ = true;
        windowStart_ = nowMs;
    } else if (windowSeconds_ >= kWindowSeconds && windowBlocks_ >= kWindowBlocks) {
        const double elapsed = double(nowMs - windowStart_) * 0.001;
        // For 1.0 s of audio, 200 ms gives 0.8 < 1.0 and counts as fast; 300 ms gives 1.2 and does
        // not.
        fast_ = elapsed * kFastFactor < windowSeconds_;
        windowStart_ = nowMs;
        windowSeconds_ = 0.0;
        windowBlocks_ = 0;
    }
    lastBlock_ = nowMs;
    if (sampleRate > 0.0)
        windowSeconds_ += double(frames) / sampleRate;
    ++windowBlocks_;
}

void RenderPace::Reset()
{
    started_ = false;
    fast_ = false;
    windowStart_ = 0;
    lastBlock_ = 0;
    windowSeconds_ = 0.0;
    windowBlocks_ = 0;
}
