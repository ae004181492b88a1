#pragma once

#include <cstdint>

namespace DSP::Meter {

// A meter result as it travels to the editor; the publisher fills the stamp.
struct ResultBase {
    virtual ~ResultBase() = default;
    virtual uint32_t GetSize() const = 0;

    int64_t streamPosition = 0;
    bool stamped = false;
    double tempo = 0.0;
    bool tempoKnown = false;
};

struct TraceResult : ResultBase {
    uint32_t GetSize() const override { return uint32_t(sizeof(TraceResult)); }

    float value = 0.0f;
    uint32_t framesPerResult = 0;
};

struct SingleValueResult : ResultBase {
    uint32_t GetSize() const override { return uint32_t(sizeof(SingleValueResult)); }

    float value = 0.0f;
    uint32_t framesPerResult = 0;
    int32_t reserved = 0;
    bool reservedFlag = false;
};

} // namespace DSP::Meter
