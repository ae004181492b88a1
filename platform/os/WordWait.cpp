/*
 * Sleeps and wakes through the futex call on the atomic's own address. A waker must change the
 * word before WakeAllOnWord, or waiters that recheck it will sleep again.
 */
#include "platform/os/WordWait.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

namespace Platform::Os {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the kernel waits on the atomic's own storage");

namespace {

uint32_t* Address(std::atomic<uint32_t>& word)
{
    return reinterpret_cast<uint32_t*>(&word);
}

} // namespace

bool WaitWhileWordEquals(std::atomic<uint32_t>& word, uint32_t expected, int64_t timeoutMs)
{
    if (timeoutMs < 0) {
        syscall(SYS_futex, Address(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
        return true;
    }
    timespec relative {};
    relative.tv_sec = static_cast<time_t>(timeoutMs / 1000);
    // 1500 ms becomes 1 s and 500000000 ns, keeping tv_nsec below one second.
    relative.tv_nsec = static_cast<long>((timeoutMs % 1000) * 1000000);
    long result = syscall(SYS_futex, Address(word), FUTEX_WAIT_PRIVATE, expected, &relative, nullptr, 0);
    // A word that already differs or a signal also gives -1, yet counts as true: callers must
    // recheck the word.
    return !(result == -1 && errno == ETIMEDOUT);
}

void WakeAllOnWord(std::atomic<uint32_t>& word)
{
    syscall(SYS_futex, Address(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace Platform::Os
