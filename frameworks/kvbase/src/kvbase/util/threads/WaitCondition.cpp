/*
 * Blocks threads until a signal by having them sleep on a generation counter. Wait notes the
 * generation, counts itself in waiters_, leaves the caller's lock and sleeps until Signal moves
 * the counter on.
 */
#include "kvbase/util/threads/WaitCondition.h"

#include "platform/os/WordWait.h"

#include <chrono>

namespace Util {

WaitCondition::WaitCondition(const String& name) : name_(name)
{
}

WaitCondition::~WaitCondition() = default;

bool WaitCondition::Wait(Atomic::CriticalSection* callerLock, checked_value<unsigned> timeoutMs)
{
    if (!callerLock)
        return true;

    // Read the generation before counting ourselves in: any signal that sees
    // us counted moves the generation past the one we saw.
    const uint32_t seen = generation_.load();
    waiters_.fetch_add(1);
    // Left only after counting in, so a signaller that changes the predicate under this lock finds
    // waiters_ above 0.
    callerLock->Leave();

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs.ValueOr(0));
    bool signalled = true;
    while (generation_.load() == seen) {
        int64_t remaining = -1;
        if (timeoutMs) {
            // Rounded up, so 0.3 ms left sleeps 1 ms.
            remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (remaining <= 0) {
                // A signal landing right at the deadline still counts.
                signalled = generation_.load() != seen;
                break;
            }
        }
        Platform::Os::WaitWhileWordEquals(generation_, seen, remaining);
    }

    waiters_.fetch_sub(1);
    callerLock->Enter();
    return signalled;
}

void WaitCondition::Signal()
{
    if (waiters_.load() == 0)
        return;
    generation_.fetch_add(1);
    Platform::Os::WakeAllOnWord(generation_);
}

} // namespace Util
