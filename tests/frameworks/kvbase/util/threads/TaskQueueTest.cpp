/*
 * Checks a task queue in its two modes, chosen by a constructor flag: true runs loops inline,
 * false in parallel. The parameterized fixture runs each of its tests once per mode and loosens a
 * check where parallel order or progress is not fixed. Loop calls hand out indices or (first,
 * count) pieces and come back when the work is done, passing an item's exception to the caller.
 * The separate tests at the end cover Post and Wait, whose meaning differs by mode: a parallel
 * Wait blocks until posted items are done, an inline one does not, and there the destructor does
 * the waiting.
 */
#include "kvbase/util/threads/TaskQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

class TaskQueueTest : public testing::TestWithParam<bool> {
protected:
    bool RunsInline() const { return GetParam(); }
    // GoogleTest builds a new fixture for each test, so no test sees work or errors left in the
    // queue by another.
    Util::TaskQueue queue_ {GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Modes, TaskQueueTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Inline" : "Parallel"; });

TEST_P(TaskQueueTest, ModeIsFixedAtConstruction)
{
    EXPECT_EQ(queue_.IsParallel(), !RunsInline());
}

TEST_P(TaskQueueTest, RunAllCallsEveryIndexOnce)
{
    // Items may run on several threads at once, so the hit counts are atomic and the order list
    // has its own lock.
    std::vector<std::atomic<int>> hits(500);
    std::vector<int> order;
    std::mutex orderLock;
    queue_.RunAll(int(hits.size()), [&](int i) {
        hits[size_t(i)]++;
        std::lock_guard<std::mutex> g(orderLock);
        order.push_back(i);
    });
    for (size_t i = 0; i < hits.size(); ++i)
        ASSERT_EQ(hits[i].load(), 1) << i;
    // Only the inline mode has to go in index order; parallel items may reach the list in any
    // order.
    if (RunsInline()) {
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    }
}

TEST_P(TaskQueueTest, OneItemRunsOnTheCallingThreadAndNoneRunsNothing)
{
    // A default thread id matches no running thread, so the comparison below also fails if the
    // item never ran.
    std::thread::id ranOn;
    queue_.RunAll(1, [&](int i) {
        EXPECT_EQ(i, 0);
        ranOn = std::this_thread::get_id();
    });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    queue_.RunAll(0, [](int) { FAIL(); });
    queue_.RunChunked(0, 4, [](int, int) { FAIL(); });
}

TEST_P(TaskQueueTest, RunChunkedCoversTheRangeInPieces)
{
    const struct {
        int total, piece;
        std::vector<std::pair<int, int>> pieces;
    } cases[] = {
        {10, 4, {{0, 4}, {4, 4}, {8, 2}}},
        {8, 4, {{0, 4}, {4, 4}}},
        {3, 10, {{0, 3}}},
        {5, 0, {{0, 5}}}, // a piece size below 1 gives one piece
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, int>> got;
        std::mutex lock;
        queue_.RunChunked(c.total, c.piece, [&](int first, int count) {
            std::lock_guard<std::mutex> g(lock);
            got.emplace_back(first, count);
        });
        // Pairs sort by their first index, which undoes the arrival order of parallel pieces. For
        // 10 by 4 the result is (0,4), (4,4), (8,2), the last piece being cut to what is left.
        if (!RunsInline())
            std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.pieces) << c.total << " by " << c.piece;
    }
}

TEST_P(TaskQueueTest, AnItemsExceptionReachesTheCaller)
{
    std::atomic<int> ran {0};
    EXPECT_THROW(queue_.RunAll(100,
                               [&](int i) {
                                   // Counting comes before the throw, so inline items 0, 1, 2 and
                                   // 3 give 4. In parallel, others may already be under way, so no
                                   // count is checked there.
                                   ran++;
                                   if (i == 3)
                                       throw std::runtime_error("item 3");
                               }),
                 std::runtime_error);
    if (RunsInline()) {
        EXPECT_EQ(ran.load(), 4); // the remaining items did not run
    }
}

TEST_P(TaskQueueTest, AnEmptyFunctionRaisesTheFunctionError)
{
    EXPECT_THROW(queue_.RunAll(1, std::function<void(int)>()), std::bad_function_call);
    // One item and several items are both tried, since a single item is kept on the calling thread
    // and could fail in a different way.
    for (int count : {1, 5}) {
        try {
            queue_.RunAll(count, std::function<void(int)>());
            ADD_FAILURE() << "no error for " << count << " items";
        } catch (const std::bad_function_call& e) {
            // Catching by reference keeps the text of a derived exception; this wording is not
            // what the standard library's own class gives.
            EXPECT_STREQ(e.what(), "call to empty boost::function");
        }
    }
    EXPECT_THROW(queue_.RunChunked(10, 4, std::function<void(int, int)>()), std::bad_function_call);
    // Nothing to call, nothing to complain about.
    queue_.RunAll(0, std::function<void(int)>());
    queue_.RunChunked(0, 4, std::function<void(int, int)>());
}

TEST_P(TaskQueueTest, WorkItemsMayRunLoopsOnTheSameQueue)
{
    std::atomic<int> inner {0};
    // Each outer item blocks in a loop of its own, 8 times 8 calls in all. If waiting items could
    // use up the threads that the inner loops need, this would hang.
    queue_.RunAll(8, [&](int) { queue_.RunAll(8, [&](int) { inner++; }); });
    EXPECT_EQ(inner.load(), 64);
}

TEST(TaskQueueModesTest, ParallelWaitReturnsAfterEveryPostedItem)
{
    Util::TaskQueue queue(false);
    std::atomic<int> done {0};
    for (int i = 0; i < 50; ++i)
        queue.Post([&] {
            // The short sleep makes it likely that items are still unfinished when Wait is called.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            done++;
        });
    queue.Wait();
    EXPECT_EQ(done.load(), 50);
}

TEST(TaskQueueModesTest, InlineWaitReturnsAtOnce)
{
    // Posting code runs the item itself on an inline queue; Wait has nothing to wait for.
    Util::TaskQueue queue(true);
    queue.Wait();
}

TEST(TaskQueueModesTest, InlineWaitDoesNotWaitForAPostedItem)
{
    // The item cannot end before Wait has returned: a Wait that waited would hang.
    std::promise<void> waited;
    std::shared_future<void> released = waited.get_future().share();
    std::atomic<bool> ran {false};
    {
        Util::TaskQueue queue(true);
        // Post has to return while the item is still blocked, so the item cannot be running on
        // this thread. The shared future is copied into it, and `ran` is declared before the queue
        // so that it outlives the item.
        queue.Post([released, &ran] {
            released.wait();
            ran = true;
        });
        queue.Wait();
        EXPECT_FALSE(ran.load());
        // This must come before the block ends, or the destructor would wait for an item that
        // nobody releases.
        waited.set_value();
    } // destruction waits for the item that is still running
    EXPECT_TRUE(ran.load());
}

} // namespace
