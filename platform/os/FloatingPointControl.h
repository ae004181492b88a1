#pragma once

#include <cstdint>

// The calling thread's floating-point control word, in the bit layout of the x86 SSE control
// and status register (MXCSR). On processors without one, reads answer 0 and writes do nothing.
namespace Platform::Os {

constexpr uint32_t kDenormalsAreZero = 0x0040;
constexpr uint32_t kDenormalOperationMask = 0x0100;
constexpr uint32_t kFlushToZero = 0x8000;

// The calling thread only; real-time safe.
uint32_t ReadFloatingPointControl();
void WriteFloatingPointControl(uint32_t value);

// Whether the processor honours the denormals-are-zero bit (bit 6 of the MXCSR mask that FXSAVE
// stores). Asks the processor each time. Any thread; real-time safe.
bool ProbeDenormalsAreZero();

// Any thread; real-time safe.
bool HasSse2();

} // namespace Platform::Os
