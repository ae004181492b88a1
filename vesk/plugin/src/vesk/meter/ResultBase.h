#pragma once

#include <cstdint>

namespace DSP::Meter {

class MeterDSPHolder;

// Base of every meter result: where in the stream it was taken. Results live in a
// preallocated pool and travel between the threads by pointer.
class ResultBase {
public:
    ResultBase() = default;
    ResultBase(const ResultBase&) = default;
    ResultBase& operator=(const ResultBase&) = default;
    virtual ~ResultBase() = default;

    // Byte size of the concrete result; sizes the pool only. Any thread.
    virtual uint32_t GetSize() const = 0;

    uint64_t position = 0;
    bool positionStamped = false;
    float tempo = 0.0f;
    bool tempoKnown = false;
    MeterDSPHolder* source = nullptr;
};

// Results in one pool: at most 4096 and about 512000 bytes of them.
constexpr uint32_t PoolCountForResultSize(uint32_t resultSize)
{
    const uint32_t bySize = resultSize == 0 ? 4096u : 512000u / resultSize;
    return bySize < 4096u ? bySize : 4096u;
}

} // namespace DSP::Meter
