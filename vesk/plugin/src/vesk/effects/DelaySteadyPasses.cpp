// Built with the baseline flags: only Wide uses AVX, and never FMA, so both give the same
// samples.
#include "vesk/effects/DelaySteadyPasses.h"

#include <cmath>

namespace DSP::Delay {

namespace {

// Magnitudes below 1e-10 become exact zero, so a fading feedback loop ends in silence instead of
// running on into denormals, which are slow to compute. A NaN fails the comparison and passes
// through unchanged.
[[gnu::always_inline]] inline float Flush(float x)
{
    return std::fabs(x) < 1e-10f ? 0.0f : x;
}

// Separate parameters, so that the loops widen without checks on overlap.
[[gnu::always_inline]] inline void Feedback(uint32_t count, const float* __restrict x, const float* __restrict y,
                                            float* __restrict toA, float* __restrict toB, SteadyGains g)
{
    // Slot 0 is left alone, since it carries the previous block's last feedback. With count 4 this
    // fills slots 1 to 4, and FeedHoldAndMix then reads slots 0 to 3.
    for (uint32_t i = 0; i < count; ++i) {
        toA[i + 1] = Flush(x[i] * g.ownA + y[i] * g.crossA);
        toB[i + 1] = Flush(y[i] * g.ownB + x[i] * g.crossB);
    }
}

[[gnu::always_inline]] inline void FeedHoldAndMix(uint32_t count, const float* __restrict x, const float* __restrict y,
                                                  const float* __restrict feedA, const float* __restrict feedB,
                                                  float* __restrict lineA, float* __restrict lineB,
                                                  float* __restrict holdA, float* __restrict holdB,
                                                  float* __restrict left, float* __restrict right, SteadyMix m)
{
    for (uint32_t n = 0; n < count; ++n) {
        // The line inputs must be taken before the mix below overwrites left and right in place.
        lineA[n] = left[n] + feedA[n];
        lineB[n] = right[n] + feedB[n];
        holdA[n] = x[n];
        holdB[n] = y[n];
        // Keep the brackets: float sums and products depend on their grouping, and another one
        // could change the last bits.
        left[n] = (left[n] * m.dry + (x[n] * m.gainA) * m.toLeftA) + (y[n] * m.gainB) * m.toLeftB;
        right[n] = (right[n] * m.dry + (x[n] * m.gainA) * m.toRightA) + (y[n] * m.gainB) * m.toRightB;
    }
}

void Plain(uint32_t count, const SteadySpans& s, SteadyGains g, SteadyMix m)
{
    Feedback(count, s.x, s.y, s.feedA, s.feedB, g);
    FeedHoldAndMix(count, s.x, s.y, s.feedA, s.feedB, s.lineA, s.lineB, s.holdA, s.holdB, s.left, s.right, m);
}

// The body matches Plain, but the helpers are forced inline and so take on this function's AVX
// target. Calling it on a processor without AVX would fault.
__attribute__((target("avx"))) void Wide(uint32_t count, const SteadySpans& s, SteadyGains g, SteadyMix m)
{
    Feedback(count, s.x, s.y, s.feedA, s.feedB, g);
    FeedHoldAndMix(count, s.x, s.y, s.feedA, s.feedB, s.lineA, s.lineB, s.holdA, s.holdB, s.left, s.right, m);
}

} // namespace

SteadyPasses PlainSteadyPasses()
{
    return Plain;
}

SteadyPasses BestSteadyPasses()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") ? Wide : Plain;
}

} // namespace DSP::Delay
