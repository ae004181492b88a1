// Test labels: threaded
#include "platform/tasks/TaskScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Every index from 0 up to the count must be visited, and none of them twice.
TEST(TaskSchedulerTest, ParallelForCallsEveryIndexOnce)
{
    Platform::Tasks::Scheduler scheduler;
    // Atomic counters keep a doubled index visible: two plain increments racing on one slot could
    // merge and still read 1.
    std::vector<std::atomic<int>> hits(1000);
    scheduler.ParallelFor(int(hits.size()), [&](int i) { hits[size_t(i)]++; });
    for (size_t i = 0; i < hits.size(); ++i)
        ASSERT_EQ(hits[i].load(), 1) << i;
    // A count of zero must not call the body at all.
    scheduler.ParallelFor(0, [](int) { FAIL(); });
}

TEST(TaskSchedulerTest, ParallelForRethrowsAnItemsException)
{
    Platform::Tasks::Scheduler scheduler;
    EXPECT_THROW(scheduler.ParallelFor(64,
                                       [](int i) {
                                           // One item of 64 throws, and its exception has to reach
                                           // the caller of ParallelFor.
                                           if (i == 17)
                                               throw std::runtime_error("item 17");
                                       }),
                 std::runtime_error);
}

TEST(TaskSchedulerTest, WaitReturnsAfterEveryPostedItemAndRethrows)
{
    Platform::Tasks::Scheduler scheduler;
    std::atomic<int> done {0};
    for (int i = 0; i < 20; ++i)
        scheduler.Post([&] {
            // The sleep makes it likely that items are still unfinished when Wait is called, so a
            // Wait that returned early would read less than 20.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            done++;
        });
    scheduler.Wait();
    EXPECT_EQ(done.load(), 20);

    scheduler.Post([] { throw std::runtime_error("posted"); });
    // The exception surfaces from Wait, not from Post, and is used up there: the Wait after it
    // must return normally.
    EXPECT_THROW(scheduler.Wait(), std::runtime_error);
    // The group is usable again afterwards.
    scheduler.Post([&] { done++; });
    scheduler.Wait();
    EXPECT_EQ(done.load(), 21);
}

TEST(TaskSchedulerTest, DestructionWaitsForItemsStillRunning)
{
    // Declared outside the block because the items hold a reference to it.
    std::atomic<int> done {0};
    {
        Platform::Tasks::Scheduler scheduler;
        for (int i = 0; i < 4; ++i)
            scheduler.Post([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                done++;
            });
        // No Wait: the destructor must neither crash nor leave items touching `done` later.
    }
    EXPECT_EQ(done.load(), 4);
}

} // namespace
