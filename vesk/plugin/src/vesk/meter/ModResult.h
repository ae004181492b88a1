#pragma once

#include "vesk/meter/ResultBase.h"

#include <cstdint>

namespace MeterResults {

// One reading of a modulated parameter: the value it took, and whether one is present
// (a result without one says the modulation has stopped). The marks are cleared by
// the element before it fills the result.
class ModResult : public DSP::Meter::ResultBase {
public:
    uint32_t GetSize() const override { return sizeof(ModResult); }

    bool markA = false;
    bool markB = false;
    float value = 0.0f;
    bool present = false;
};

} // namespace MeterResults
