#pragma once

#include "vesk/meter/ResultBase.h"

#include <cstdint>

namespace DSP::Meter {

// One point of a value traced over time; framesPerResult is the stream's publish divisor.
class TraceResult : public ResultBase {
public:
    uint32_t GetSize() const override { return 48; }

    float value = 0.0f;
    uint32_t framesPerResult = 0;
};

// One reading of a single value.
class SingleValueResult : public ResultBase {
public:
    uint32_t GetSize() const override { return 56; }

    float value = 0.0f;
    uint32_t framesPerResult = 0;
    int32_t reserved = 0;
    bool reservedFlag = false;
};

} // namespace DSP::Meter
