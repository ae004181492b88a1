// Test labels: threaded
#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace Platform::Window;

namespace {

constexpr int kThreads = 8;
constexpr int kWindowsEach = 40;

// Each instance of a plug-in makes its timer window on the thread the host created it on.
struct Counts {
    std::atomic<int> created {0};
    std::atomic<int> destroyed {0};
};

// The procedure keeps a reference, so one Counts gathers the messages of all windows that use it,
// whichever thread they arrive on; hence the atomic fields.
Procedure Counting(Counts& counts)
{
    return [&counts](Handle, uint32_t message, uint64_t, int64_t) {
        if (message == WM_CREATE)
            ++counts.created;
        else if (message == WM_DESTROY)
            ++counts.destroyed;
        return int64_t {0};
    };
}

} // namespace

TEST(HeadlessWindowThreadTest, WindowsMadeAndDestroyedOnManyThreadsWhileTheUIThreadPumps)
{
    HeadlessWindowSystem system;
    Counts counts;
    const Handle parent = system.CreateWindow({}, Counting(counts));
    ASSERT_NE(parent, 0u);

    // Guards handles. Each thread collects in its own list first and takes the lock once, at its
    // end.
    std::mutex handlesMutex;
    std::vector<Handle> handles;
    // Each thread counts this down as its last step, and the pumping loop below ends at 0.
    std::atomic<int> running {kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            std::vector<Handle> mine;
            for (int i = 0; i < kWindowsEach; ++i) {
                WindowDescription description;
                // The two remainders are independent, so every six windows cover message-only or
                // not, with and without a parent.
                description.style.messageOnly = (i % 2) == 0;
                description.parent = (i % 3) == 0 ? parent : 0;
                const Handle window = system.CreateWindow(description, Counting(counts));
                EXPECT_NE(window, 0u);
                EXPECT_TRUE(system.IsWindow(window));
                EXPECT_EQ(system.GetParent(window), description.parent);
                EXPECT_TRUE(system.SetTimer(window, 7, 10));
                system.Post(window, WM_TIMER, 99, 0);
                mine.push_back(window);
            }
            // Half go on their own thread, the rest when the parent does.
            for (size_t i = 0; i < mine.size(); i += 2) {
                // Picks 13 of the 40: the 20 even indices less the 7 divisible by 6, which have
                // the parent.
                if (system.GetParent(mine[i]) == 0) {
                    EXPECT_TRUE(system.DestroyWindow(mine[i]));
                }
            }
            {
                const std::lock_guard lock(handlesMutex);
                // Includes the handles just destroyed, so that the check for duplicates sees them
                // too.
                handles.insert(handles.end(), mine.begin(), mine.end());
            }
            --running;
        });
    // The UI thread runs its loop meanwhile: timers fire and posts arrive for windows that come and go.
    while (running.load() > 0) {
        // As long as the timers' interval, so timers can fall due on each pass.
        system.Sleep(10);
        system.PumpPending();
        (void)system.GetTopLevelWindows();
    }
    for (std::thread& thread : threads)
        thread.join();
    // Handles what was posted after the last pass, also for windows that are gone by now.
    system.PumpPending();

    ASSERT_EQ(handles.size(), static_cast<size_t>(kThreads * kWindowsEach));
    // A set drops duplicates, so equal sizes mean 320 different handles.
    EXPECT_EQ(std::set<Handle>(handles.begin(), handles.end()).size(), handles.size()) << "a handle was given twice";
    // 8 x 40 windows and the parent make 321.
    EXPECT_EQ(counts.created.load(), kThreads * kWindowsEach + 1);

    // Takes its children along, 14 from each thread; the loop below destroys the 13 per thread
    // that have no parent and were left alone so far.
    ASSERT_TRUE(system.DestroyWindow(parent));
    for (const Handle window : handles) {
        if (system.IsWindow(window)) {
            EXPECT_TRUE(system.DestroyWindow(window));
        }
    }
    EXPECT_EQ(counts.destroyed.load(), counts.created.load());
    EXPECT_TRUE(system.GetTopLevelWindows().empty());
}

TEST(HeadlessWindowThreadTest, TheFirstUseOfTheProcessSystemFromManyThreadsMakesOne)
{
    // Leaves no system installed, so that the threads' calls to Current are the first use.
    WindowSystem::Install(nullptr);
    // A starting gate: the threads spin until all of them exist, so that their first calls fall
    // close together.
    std::atomic<bool> go {false};
    std::vector<WindowSystem*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            WindowSystem& system = WindowSystem::Current();
            // Uses the system at once, since one handed out before it was fully set up could fail
            // here.
            const Handle window = system.CreateWindow({}, nullptr);
            EXPECT_TRUE(system.DestroyWindow(window));
            // Every thread writes only its own slot, and the slots are read after the joins, so no
            // lock is needed.
            seen[static_cast<size_t>(t)] = &system;
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (WindowSystem* system : seen)
        EXPECT_EQ(system, &WindowSystem::Current());
}
