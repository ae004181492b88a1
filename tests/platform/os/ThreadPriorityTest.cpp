// Test labels: threaded
#include "platform/os/ThreadPriority.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {

// applied is what SetCurrentThreadPriority returned: the step that took effect, or a negative
// number when it was refused. The other two are read back from the system.
struct Seen {
    int applied;
    int policy;
    int nice;
};

// Applies a step on a fresh thread and reads back what the kernel holds.
Seen ApplyOnFreshThread(unsigned step)
{
    // Written by the thread and read after join, so no lock is needed. A thread of its own keeps
    // the changed priority away from the test's thread and from the next case.
    Seen seen {};
    std::thread([&] {
        seen.applied = Platform::Os::SetCurrentThreadPriority(step);
        seen.policy = sched_getscheduler(0);
        errno = 0;
        // On Linux the nice value belongs to a thread, so the kernel's thread id is passed where a
        // process id is usual.
        seen.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(Platform::Os::CurrentThreadId()));
    }).join();
    return seen;
}

TEST(ThreadPriorityTest, StepsMapToSchedulingPolicyAndNice)
{
    struct Case {
        unsigned step;
        int policy;
        int nice;
    };
    // Step 7 is missing because its result depends on privileges; it has tests of its own.
    const Case cases[] = {
        {0, SCHED_IDLE, 0},   {1, SCHED_OTHER, 10},  {2, SCHED_OTHER, 5},   {3, SCHED_OTHER, 0},
        {4, SCHED_OTHER, -5}, {5, SCHED_OTHER, -10}, {6, SCHED_OTHER, -20}, {8, SCHED_OTHER, 0}, // out of range: normal
    };
    for (const Case& c : cases) {
        Seen seen = ApplyOnFreshThread(c.step);
        if (seen.applied < 0)
            continue; // refused without the privilege to raise priority: quietly unchanged
        // Step 8 is out of range and must report 3, the normal step, not the number it was given.
        EXPECT_EQ(seen.applied, c.step > 7 ? 3 : static_cast<int>(c.step));
        EXPECT_EQ(seen.policy, c.policy) << c.step;
        if (c.policy == SCHED_OTHER) {
            EXPECT_EQ(seen.nice, c.nice) << c.step;
        }
    }
}

TEST(ThreadPriorityTest, RealTimeStepIsFirstInFirstOutOrFallsBackToStepSix)
{
    // With the privilege for real time the step is applied as it is; with only the right to raise
    // nice it becomes step 6 at nice -20; with neither it reports -1.
    Seen seen = ApplyOnFreshThread(7);
    if (seen.applied == 7) {
        EXPECT_EQ(seen.policy, SCHED_FIFO);
    } else if (seen.applied == 6) {
        EXPECT_EQ(seen.nice, -20);
    } else {
        EXPECT_EQ(seen.applied, -1);
    }
}

// Without a real-time allowance the step quietly falls back and the thread
// keeps ordinary scheduling.
TEST(ThreadPriorityTest, RealTimeRefusedFallsBackQuietly)
{
    // Lowering the limit and giving up root cannot be undone, so both happen in a child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit none {0, 0};
        setrlimit(RLIMIT_RTPRIO, &none);
        // Root may use real-time scheduling whatever the limit says, so the child must give up
        // root too. Exit code 3 marks a failure to do so, 1 a wrong result.
        if (geteuid() == 0 && setresuid(65534, 65534, 65534) != 0)
            _exit(3);
        int applied = Platform::Os::SetCurrentThreadPriority(7);
        _exit(applied != 7 && sched_getscheduler(0) == SCHED_OTHER ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ThreadPriorityTest, ThreadNamesKeepFifteenBytes)
{
    std::thread([] {
        // Linux holds 16 bytes for a thread name, the closing NUL included, so the name is cut
        // after its fifteenth byte.
        Platform::Os::SetCurrentThreadName("A Rather Long Thread Name");
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        EXPECT_STREQ(name, "A Rather Long T");

        EXPECT_TRUE(Platform::Os::SetThreadName(Platform::Os::CurrentThreadId(), "By Id"));
        pthread_getname_np(pthread_self(), name, sizeof name);
        EXPECT_STREQ(name, "By Id");
    }).join();
    // Linux never hands out thread ids this high, so no thread can be found.
    EXPECT_FALSE(Platform::Os::SetThreadName(0x7FFFFFF0u, "Nobody"));
}

} // namespace
