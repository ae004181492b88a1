#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cmath>

namespace DSP {

// A meter trace's falloff: moves away from rest at once, glides back by the
// coefficient and lands on rest within 1e-4. Processing thread; real-time safe.
struct FalloffProcessor {
    float coefficient = 1.0f;
    float rest = 0.0f;
    float value = 0.0f;

    float Update(float x) KV_REALTIME
    {
        if ((x <= rest && x < value) || (x > rest && x > value))
            value = x;
        else if (std::fabs(value - rest) > 1e-4f)
            value += coefficient * (x - value);
        else
            value = rest;
        return value;
    }
};

} // namespace DSP
