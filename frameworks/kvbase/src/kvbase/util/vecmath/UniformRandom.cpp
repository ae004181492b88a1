/*
 * Owns one VecMath random state: the constructor creates it, Next draws single floats from it and
 * the destructor frees it.
 */
#include "kvbase/util/vecmath/UniformRandom.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <ctime>

namespace Util {

// seed_ is set even with skipCreate, so GetSeed answers in both cases.
RandGenerator::RandGenerator(std::pair<float, float> range, bool skipCreate, checked_value<uint32_t> seed)
    : seed_(seed.IsValid() ? seed.Value() : uint32_t(uint64_t(std::time(nullptr))))
{
    if (!skipCreate)
        VecMath::RandUniformInit(&state_, range.first, range.second, seed_);
}

RandGenerator::~RandGenerator()
{
    if (state_) {
        VecMath::RandUniformFree(state_);
        state_ = nullptr;
    }
}

float RandGenerator::Next()
{
    float value = 0.0f;
    if (state_)
        VecMath::RandUniform(state_, 1, &value);
    return value;
}

} // namespace Util
