#include "platform/os/FloatingPointControl.h"

#if defined(__x86_64__) || defined(__i386__)
#define PLATFORM_OS_X86 1
#include <cstring>
#include <xmmintrin.h>
#endif

namespace Platform::Os {

#if PLATFORM_OS_X86

uint32_t ReadFloatingPointControl()
{
    return _mm_getcsr();
}

void WriteFloatingPointControl(uint32_t value)
{
    _mm_setcsr(value);
}

bool ProbeDenormalsAreZero()
{
    if (!__builtin_cpu_supports("sse2"))
        return false;
    alignas(16) unsigned char area[512];
    std::memset(area, 0, sizeof area);
    __asm__ volatile("fxsave %0" : "=m"(area));
    uint32_t mask = 0;
    std::memcpy(&mask, area + 28, sizeof mask);
    return (mask & kDenormalsAreZero) != 0;
}

bool HasSse2()
{
    return __builtin_cpu_supports("sse2");
}

#else

uint32_t ReadFloatingPointControl()
{
    return 0;
}

void WriteFloatingPointControl(uint32_t)
{
}

bool ProbeDenormalsAreZero()
{
    return false;
}

bool HasSse2()
{
    return false;
}

#endif

} // namespace Platform::Os
