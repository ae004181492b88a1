#pragma once

#include "kvbase/util/CheckedValue.h"

#include <cstdint>
#include <utility>

namespace Util {

namespace VecMath {
struct RandUniformState;
}

// Pseudo-random floats uniformly over [low, high), one at a time; the sequence is fixed by the
// seed. Without a seed the seed is the calendar time in seconds, so generators made within one
// second share their sequence. One thread at a time; Next is real-time safe.
class RandGenerator {
public:
    // skipCreate leaves the generator without a state: Next then answers 0.
    RandGenerator(std::pair<float, float> range, bool skipCreate = false, checked_value<uint32_t> seed = {});
    ~RandGenerator();
    RandGenerator(const RandGenerator&) = delete;
    RandGenerator& operator=(const RandGenerator&) = delete;

    float Next();

    uint32_t GetSeed() const { return seed_; }

private:
    uint32_t seed_;
    VecMath::RandUniformState* state_ = nullptr;
};

} // namespace Util
