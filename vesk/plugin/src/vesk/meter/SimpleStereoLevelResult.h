#pragma once

#include "vesk/meter/ResultBase.h"

namespace MeterResults {

// One reading of the level meter: linear amplitude per channel.
class SimpleStereoLevelResult : public DSP::Meter::ResultBase {
public:
    uint32_t GetSize() const override { return 48; }

    float left = 0.0f;
    float right = 0.0f;
};

} // namespace MeterResults
