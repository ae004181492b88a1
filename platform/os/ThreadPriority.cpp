#include "platform/os/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Platform::Os {

namespace {

constexpr size_t kThreadNameBytes = 15;

// The real-time priority we ask for at step 7; clamped to the soft limit.
constexpr int kRealTimePriority = 70;

bool SetPolicy(int policy, int priority)
{
    sched_param param {};
    param.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), policy, &param) == 0;
}

bool SetNice(int nice)
{
    // Linux keeps a nice value per thread, addressed by the thread id.
    // Leave idle or real-time scheduling first so the nice value counts.
    SetPolicy(SCHED_OTHER, 0);
    return setpriority(PRIO_PROCESS, static_cast<id_t>(CurrentThreadId()), nice) == 0;
}

bool SetRealTime()
{
    int priority = std::min(kRealTimePriority, sched_get_priority_max(SCHED_FIFO));
    rlimit limit {};
    if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur > 0)
        priority = std::min<int>(priority, static_cast<int>(limit.rlim_cur));
    // With a limit of 0 only a privileged thread succeeds; the call tells.
    return SetPolicy(SCHED_FIFO, std::max(priority, sched_get_priority_min(SCHED_FIFO)));
}

} // namespace

uint32_t CurrentThreadId()
{
    // glibc's gettid, not the generic syscall(), which a real-time check cannot tell from a
    // blocking call: the audio thread asks for its id every cycle.
    return static_cast<uint32_t>(::gettid());
}

void SetCurrentThreadName(const char* name)
{
    char shortName[kThreadNameBytes + 1] = {};
    if (name)
        std::strncpy(shortName, name, kThreadNameBytes);
    pthread_setname_np(pthread_self(), shortName);
}

bool SetThreadName(uint32_t threadId, const char* name)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%u/comm", threadId);
    FILE* file = std::fopen(path, "we");
    if (!file)
        return false;
    char shortName[kThreadNameBytes + 1] = {};
    if (name)
        std::strncpy(shortName, name, kThreadNameBytes);
    bool written = std::fputs(shortName, file) >= 0;
    return std::fclose(file) == 0 && written;
}

int SetCurrentThreadPriority(unsigned step)
{
    static constexpr int kNice[] = {0, 10, 5, 0, -5, -10, -20};
    if (step > 7)
        step = 3;
    if (step == 0)
        return SetPolicy(SCHED_IDLE, 0) ? 0 : -1;
    if (step == 7) {
        if (SetRealTime())
            return 7;
        step = 6;
    }
    return SetNice(kNice[step]) ? static_cast<int>(step) : -1;
}

} // namespace Platform::Os
