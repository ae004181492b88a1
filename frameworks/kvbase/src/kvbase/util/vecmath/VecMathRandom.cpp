// Uniform random numbers of the vector-math family.
#include "kvbase/util/vecmath/VecMath.h"

#include <cmath>
#include <new>

namespace Util::VecMath {

struct RandUniformState {
    uint64_t state;
    float low;
    float high;
};

namespace {

// splitmix64: full period over 64 bits, good enough statistics for noise and dither.
uint64_t NextBits(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

void RandUniformInit(RandUniformState** state, float low, float high, unsigned seed)
{
    if (!state)
        return;
    *state = new (std::nothrow) RandUniformState {seed, low, high};
}

void RandUniform(RandUniformState* state, int n, float* destination)
{
    if (!state || n <= 0 || !destination)
        return;
    const float low = state->low, high = state->high;
    const float span = high - low;
    for (int i = 0; i < n; ++i) {
        // 24 random bits: every value in [0, 1) that a float spaces evenly.
        const float unit = float(NextBits(state->state) >> 40) * 0x1.0p-24f;
        float v = low + span * unit;
        // Rounding may land on the upper bound; the range is half-open.
        if (v >= high && high > low)
            v = std::nextafter(high, low);
        destination[i] = v;
    }
}

void RandUniformFree(RandUniformState* state)
{
    delete state;
}

} // namespace Util::VecMath
