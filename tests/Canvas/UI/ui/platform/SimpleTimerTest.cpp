/*
 * Drives UI::SimpleTimer on a headless window system whose clock moves by Sleep, so the tests
 * choose when a timer is due and when messages run. At low priority the window timer itself
 * delivers the tick. At normal priority it is only a heartbeat, and PostTickIfDue posts the tick
 * that a later PumpPending delivers. Those tests therefore sleep, pump the heartbeat, post, then
 * pump again. Ticks run inside a shared token, whose lock and entry count the tests use to see or
 * block them.
 */
#include "ui/platform/SimpleTimer.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "kvbase/util/threads/CriticalSection.h"
#include "ui/core/UICodeToken.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace Platform::Window;
using UI::SimpleTimer;

namespace {

// Gives the timer a real lock that a test can hold from another thread, and counts the entries
// into UI code.
class LockedToken : public UI::CanvasUICodeToken {
public:
    Atomic::CriticalSection* GetLock() override { return &lock; }
    void OnEnterUICode() override { ++entered; }
    Atomic::CriticalSection lock {"Test UI Lock"};
    int entered = 0;
};

// A worker interval no test waits for: the tests run the worker's step themselves.
constexpr uint32_t kNeverMs = 3600 * 1000;

class SimpleTimerTest : public ::testing::Test {
protected:
    // The callback writes to the fixture, so a timer made here must not outlive the test. The
    // default interval of one hour keeps the worker from posting on its own.
    std::unique_ptr<SimpleTimer> Make(int priority, bool tryLock = false, uint32_t interval = kNeverMs)
    {
        return std::make_unique<SimpleTimer>([this] { ++ticks; }, interval, tryLock, token, priority);
    }

    HeadlessWindows system;
    std::shared_ptr<LockedToken> token = std::make_shared<LockedToken>();
    int ticks = 0;
};

} // namespace

TEST_F(SimpleTimerTest, LowPriorityTicksOnTheWindowTimerInsideTheToken)
{
    const auto timer = Make(0, false, 50);
    ASSERT_TRUE(timer->IsRunning());
    EXPECT_TRUE(system->GetTopLevelWindows().empty()) << "its window is message-only";
    system->Sleep(50);
    system->PumpPending();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(token->entered, 1);
    EXPECT_FALSE(timer->PostTickIfDue()) << "no worker at low priority";
}

TEST_F(SimpleTimerTest, NormalPriorityPostsAfterAHeartbeatAndOneTickAtATime)
{
    const auto timer = Make(SimpleTimer::kNormalPriority);
    EXPECT_FALSE(timer->PostTickIfDue()) << "before the first heartbeat";
    // Moves the headless clock a full interval, so the window timer is due and the pump records a
    // heartbeat.
    system->Sleep(kNeverMs);
    system->PumpPending();
    EXPECT_EQ(ticks, 0) << "the window timer is only the heartbeat";
    EXPECT_TRUE(timer->PostTickIfDue());
    EXPECT_FALSE(timer->PostTickIfDue()) << "one pending at most";
    system->PumpPending();
    EXPECT_EQ(ticks, 1);
    // No new heartbeat comes in this stretch, as the next is an hour away. At exactly the stall
    // window the post is accepted, and one millisecond more refuses it.
    system->Sleep(SimpleTimer::kDefaultStallWindowMs);
    EXPECT_TRUE(timer->PostTickIfDue()) << "750 ms after the heartbeat is still in time";
    // Delivers the second tick, so the refusal below comes from the stall and not from a tick
    // still pending.
    system->PumpPending();
    system->Sleep(1);
    EXPECT_FALSE(timer->PostTickIfDue()) << "the UI thread has stalled";
    EXPECT_EQ(ticks, 2);
}

TEST_F(SimpleTimerTest, TheWorkerThreadDeliversTicks)
{
    const auto timer = Make(SimpleTimer::kNormalPriority, false, 10);
    system->Sleep(10);
    system->PumpPending(); // heartbeat
    // Bounds the wait, so a worker that posts nothing fails the test instead of hanging it.
    system->SetWaitBound(60000);
    ASSERT_TRUE(system->Wait());
    system->PumpPending();
    // The worker runs by itself and may post again during the pump, so the exact count is not
    // fixed.
    EXPECT_GE(ticks, 1);
}

TEST_F(SimpleTimerTest, ABusyTryLockSkipsTheTickAndAllowsTheNext)
{
    const auto timer = Make(SimpleTimer::kNormalPriority, true);
    system->Sleep(kNeverMs);
    system->PumpPending();
    ASSERT_TRUE(timer->PostTickIfDue());
    std::promise<void> locked;
    std::promise<void> release;
    // The lock is held on another thread, and the two promises fix the order: taken before the
    // pump, released after it.
    std::thread holder([&] {
        const Atomic::ScopedLock held(token->lock);
        locked.set_value();
        release.get_future().wait();
    });
    locked.get_future().wait();
    // A timer that waited for the lock here would hang, because the release comes only after this
    // call returns.
    system->PumpPending();
    release.set_value();
    holder.join();
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(timer->PostTickIfDue()) << "the skipped tick is no longer pending";
    system->PumpPending();
    EXPECT_EQ(ticks, 1);
}

TEST_F(SimpleTimerTest, ATimerDestroyedInItsOwnCallbackReturnsSafely)
{
    std::unique_ptr<SimpleTimer> timer;
    int calls = 0;
    timer = std::make_unique<SimpleTimer>(
        [&] {
            ++calls;
            // Destroys the timer while its callback is running, so nothing captured may be touched
            // after this line.
            timer.reset();
        },
        20, false, token, SimpleTimer::kNormalPriority);
    system->Sleep(20);
    system->PumpPending();
    ASSERT_TRUE(timer->PostTickIfDue());
    system->PumpPending();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(timer, nullptr);
    // Five more intervals of 20 ms, enough to show a window timer left behind.
    system->Sleep(100);
    system->PumpPending();
    EXPECT_EQ(calls, 1);
}

TEST_F(SimpleTimerTest, AStopFromAnotherThreadReturnsWithoutAUITickAndTheWindowGoesLater)
{
    auto timer = Make(SimpleTimer::kNormalPriority, false, 20);
    system->Sleep(20);
    system->PumpPending();
    ASSERT_TRUE(timer->PostTickIfDue());
    auto stopped = std::async(std::launch::async, [&] { timer.reset(); });
    // This thread does not pump messages meanwhile, so a destructor that waited for the UI thread
    // would run into the time limit.
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const size_t before = token->entered;
    system->Sleep(100);
    system->PumpPending();
    EXPECT_EQ(ticks, 0) << "the pending tick does not call a stopped timer";
    // The pump still enters the token at least once after the stop, although the callback is not
    // run.
    EXPECT_GT(static_cast<size_t>(token->entered), before);
    Message message;
    EXPECT_FALSE(system->Peek(message, false)) << "window and timer are gone";
}
