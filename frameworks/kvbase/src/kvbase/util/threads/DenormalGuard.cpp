/*
 * Saves the calling thread's floating-point control word, adds the denormal bits to it, and writes
 * the saved word back when the guard ends.
 */
#include "kvbase/util/threads/DenormalGuard.h"

#include "platform/os/FloatingPointControl.h"

#include <atomic>

namespace Util {

bool SupportsDenormalsAreZero()
{
    // -1 not asked yet; a concurrent first use asks twice and stores the same answer.
    static std::atomic<int> supported {-1};
    // Relaxed order is enough: the number is the whole answer and publishes no other data.
    int answer = supported.load(std::memory_order_relaxed);
    if (answer < 0) {
        answer = Platform::Os::ProbeDenormalsAreZero() ? 1 : 0;
        supported.store(answer, std::memory_order_relaxed);
    }
    return answer == 1;
}

DenormalGuard::DenormalGuard() : saved_(Platform::Os::ReadFloatingPointControl())
{
    uint32_t mode = saved_ | Platform::Os::kFlushToZero | Platform::Os::kDenormalOperationMask;
    if (SupportsDenormalsAreZero())
        mode |= Platform::Os::kDenormalsAreZero;
    Platform::Os::WriteFloatingPointControl(mode);
}

DenormalGuard::~DenormalGuard()
{
    // Restores the whole word, so mode changes made during the scope are undone too.
    Platform::Os::WriteFloatingPointControl(saved_);
}

} // namespace Util
