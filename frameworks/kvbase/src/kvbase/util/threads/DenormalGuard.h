#pragma once

#include <cstdint>

namespace Util {

// Whether the processor honours denormals-are-zero; asked once per process. Any thread;
// real-time safe.
bool SupportsDenormalsAreZero();

// For the length of an audio block: flush denormal results to zero (and treat denormal inputs
// as zero where the processor can), restoring the thread's previous mode at the end.
// Changes the calling thread's floating-point state only; real-time safe.
class DenormalGuard {
public:
    DenormalGuard();
    ~DenormalGuard();
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    uint32_t saved_;
};

} // namespace Util
