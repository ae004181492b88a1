#pragma once

#include "kvbase/util/CheckedValue.h"

#include <cstdint>

namespace Util {

// A small linear congruential generator giving 0..32767; Scale() maps a value onto 0..1.
// One object per thread; real-time safe.
class Rng {
public:
    // An absent seed means the current time in seconds (low 32 bits).
    explicit Rng(checked_value<uint32_t> seed = {});

    void Reseed(checked_value<uint32_t> seed = {});

    // state = state x 214013 + 2531011 (wrapping); the result is bits 16-30 of the new state.
    uint32_t Next();

    uint32_t GetSeed() const { return seed_; }
    float Scale() const { return scale_; }

private:
    uint32_t seed_ = 0;
    uint32_t state_ = 0;
    float scale_ = 1.0f / 32767.0f;
};

} // namespace Util
