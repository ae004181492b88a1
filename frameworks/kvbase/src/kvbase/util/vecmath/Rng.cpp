/*
 * Steps a wrapping 32-bit state from a seed; with seed 0 the first Next gives 2531011 >> 16 = 38.
 */
#include "kvbase/util/vecmath/Rng.h"

#include <ctime>

namespace Util {

Rng::Rng(checked_value<uint32_t> seed)
{
    Reseed(seed);
}

void Rng::Reseed(checked_value<uint32_t> seed)
{
    seed_ = seed.IsValid() ? seed.Value() : uint32_t(uint64_t(std::time(nullptr)));
    state_ = seed_;
}

uint32_t Rng::Next()
{
    state_ = state_ * 214013u + 2531011u;
    return (state_ >> 16) & 0x7FFF;
}

} // namespace Util
