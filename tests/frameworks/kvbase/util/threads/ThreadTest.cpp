// Test labels: threaded
#include "kvbase/util/threads/Thread.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace {

// A gate the test opens to let a body finish.
class Gate {
public:
    void Open()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void Close()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        open_ = false;
    }
    void Pass()
    {
        std::unique_lock<std::mutex> guard(mutex_);
        changed_.wait(guard, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Everything a run leaves behind lives outside the thread object, so a run
// that outlives its object touches only this.
struct RunLog {
    Gate gate;
    std::atomic<int> runs {0};
    std::atomic<int> exits {0};
    std::atomic<int> inside {0};
    std::atomic<int> mostInside {0};
    std::atomic<bool> bodyEnded {false};
    std::string name;
};

class GatedThread : public Util::Thread {
public:
    GatedThread(RunLog& log, const String& name = "Gated Thread", uint32_t priority = Normal)
        : Util::Thread(name, priority, false), log_(log)
    {
    }
    ~GatedThread() override { Wait(); }

protected:
    void Run() override
    {
        RunLog& log = log_; // the object may be gone by the time the gate opens
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        log.name = name;
        int now = ++log.inside;
        for (int most = log.mostInside; now > most && !log.mostInside.compare_exchange_weak(most, now);) {}
        ++log.runs;
        log.gate.Pass();
        --log.inside;
        log.bodyEnded = true;
    }
    void OnExit() override { ++log_.exits; }

private:
    RunLog& log_;
};

// Bounded, so that a thread that never gets there fails the test instead of hanging it.
void WaitUntil(const std::function<bool()>& condition)
{
    ASSERT_TRUE(TestSupport::Eventually(condition));
}

TEST(ThreadTest, WaitOnAThreadNeverStartedReturnsAtOnce)
{
    RunLog log;
    GatedThread thread(log);
    EXPECT_TRUE(thread.Wait());
    EXPECT_TRUE(thread.Wait(0u));
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ThreadTest, ZeroTimeOutPollsAndAnEndedRunIsForgotten)
{
    RunLog log;
    GatedThread thread(log);
    thread.Start();
    WaitUntil([&] { return log.runs == 1; });
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.Wait(0u));
    EXPECT_FALSE(thread.Wait(20u));

    log.gate.Open();
    EXPECT_TRUE(thread.Wait(5000u));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.Wait(0u));
    EXPECT_EQ(log.exits, 1) << "OnExit runs after the body of a run that ended by itself";
}

TEST(ThreadTest, StartingARunningThreadWaitsForThatRunThenRunsAgain)
{
    RunLog log;
    GatedThread thread(log);
    thread.Start();
    WaitUntil([&] { return log.runs == 1; });

    std::atomic<bool> secondStartReturned {false};
    std::thread starter([&] {
        thread.Start();
        secondStartReturned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(secondStartReturned) << "Start must wait for the run in progress";

    log.gate.Open();
    starter.join();
    EXPECT_TRUE(thread.Wait());
    EXPECT_EQ(log.runs, 2);
    EXPECT_EQ(log.exits, 2);
    EXPECT_EQ(log.mostInside, 1) << "two runs of one object overlapped";

    thread.Start(); // after a finished run: the body runs once more
    EXPECT_TRUE(thread.Wait());
    EXPECT_EQ(log.runs, 3);
}

// A body that says it has returned, so that the next start can meet that run's last steps.
class QuickThread : public Util::Thread {
public:
    explicit QuickThread(std::atomic<int>& returned) : Util::Thread("Quick Thread", Normal, false), returned_(returned)
    {
    }
    ~QuickThread() override { Wait(); }

protected:
    void Run() override { ++returned_; }

private:
    std::atomic<int>& returned_;
};

// A start made the moment the body has returned finds the run still ending, or ended but not
// joined; either way it must join that system thread before it makes the next one (replacing
// a joinable std::thread ends the process). Each round gives the start one chance to fall
// between the run's last steps; the rounds only add chances, none is needed to pass.
TEST(ThreadTest, StartingAsTheBodyReturnsJoinsTheEndingRun)
{
    constexpr int kRounds = 2000;
    std::atomic<int> returned {0};
    QuickThread thread(returned);
    for (int round = 1; round <= kRounds; ++round) {
        thread.Start();
        // Spun, not slept: a start that comes a millisecond late finds the run long over.
        const auto deadline = std::chrono::steady_clock::now() + TestSupport::kPatience;
        while (returned < round && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_EQ(returned, round);
    }
    EXPECT_TRUE(thread.Wait());
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ThreadTest, TheRunIsNamedForToolsWithTheFirstFifteenBytes)
{
    struct Case {
        const char* name;
        const char* seen;
    };
    for (Case c : {Case {"Gated Thread", "Gated Thread"}, Case {"MME Processing Thread", "MME Processing "}}) {
        RunLog log;
        log.gate.Open();
        GatedThread thread(log, c.name);
        thread.Start();
        ASSERT_TRUE(thread.Wait());
        EXPECT_EQ(log.name, c.seen);
    }
}

// Without a name the run is not renamed: it keeps what it inherited from the
// thread that started it, instead of being blanked.
TEST(ThreadTest, AnEmptyNameLeavesTheInheritedName)
{
    RunLog log;
    log.gate.Open();
    std::thread starter([&] {
        pthread_setname_np(pthread_self(), "Starter");
        GatedThread thread(log, String());
        thread.Start();
        ASSERT_TRUE(thread.Wait());
    });
    starter.join();
    EXPECT_EQ(log.runs, 1);
    EXPECT_EQ(log.name, "Starter");
}

TEST(ThreadTest, SetDebuggerNameNamesTheGivenThreadOrTheCaller)
{
    std::atomic<uint32_t> id {0};
    std::atomic<bool> named {false};
    std::string seen;
    std::thread other([&] {
        id = static_cast<uint32_t>(gettid());
        WaitUntil([&] { return named.load(); });
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        seen = name;
        Util::Thread::SetDebuggerName("Self Named", 0, false);
        pthread_getname_np(pthread_self(), name, sizeof name);
        seen += std::string("|") + name;
    });
    WaitUntil([&] { return id != 0; });
    Util::Thread::SetDebuggerName("Named From Outside", id, true);
    named = true;
    other.join();
    EXPECT_EQ(seen, "Named From Outs|Self Named");
}

// A body that does not stop by itself: Terminate lets it go instead of
// killing it, forgets the run and skips OnExit; the body still ends cleanly.
TEST(ThreadTest, TerminateLetsAStuckRunGoWithoutKillingIt)
{
    RunLog log;
    GatedThread thread(log);
    thread.Start();
    WaitUntil([&] { return log.runs == 1; });

    thread.Terminate();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.Wait(0u));

    log.gate.Open();
    WaitUntil([&] { return log.bodyEnded.load(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(log.exits, 0) << "a run that was let go must not call back into its object";
}

TEST(ThreadTest, TerminateOfABodyThatStopsInTimeJoinsIt)
{
    RunLog log;
    GatedThread thread(log);
    thread.Start();
    WaitUntil([&] { return log.runs == 1; });
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        log.gate.Open(); // the owner's stop request
    });
    thread.Terminate();
    stopper.join();
    EXPECT_TRUE(log.bodyEnded);
    EXPECT_EQ(log.exits, 1);
    EXPECT_FALSE(thread.IsRunning());
}

class BareThread : public Util::Thread {
public:
    explicit BareThread(RunLog& log) : Util::Thread("Bare Thread", Normal, false), log_(log) {}

protected:
    void Run() override
    {
        RunLog& log = log_;
        ++log.runs;
        log.gate.Pass();
        log.bodyEnded = true;
    }
    void OnExit() override { ++log_.exits; }

private:
    RunLog& log_;
};

// The owner forgot to stop its run: the destructor waits briefly, never
// kills, and no OnExit runs on the half-destroyed object.
TEST(ThreadTest, DestroyingARunningThreadNeverCallsItsExitHook)
{
    RunLog log;
    std::thread opener;
    {
        BareThread thread(log);
        thread.Start();
        WaitUntil([&] { return log.runs == 1; });
        opener = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            log.gate.Open();
        });
    }
    opener.join();
    WaitUntil([&] { return log.bodyEnded.load(); });
    EXPECT_EQ(log.exits, 0);
}

TEST(ThreadTest, EveryPriorityStepRunsTheBody)
{
    for (uint32_t priority : {0u, 1u, 3u, 6u, 7u, 8u, 0xFFFFFFFFu}) {
        RunLog log;
        log.gate.Open();
        GatedThread thread(log, "Priority", priority);
        thread.Start();
        EXPECT_TRUE(thread.Wait(5000u)) << priority;
        EXPECT_EQ(log.runs, 1) << priority;
    }
}

} // namespace
