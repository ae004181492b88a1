// Test labels: threaded
#include "vesk/controllers/ExtractionThread.h"

#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/synth/pools/Sample.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kGenerous = std::chrono::seconds(30);

std::shared_ptr<UI::ExtractionThreadData> Job(int32_t id)
{
    auto job = std::make_shared<UI::ExtractionThreadData>();
    job->pool = id;
    return job;
}

// A build the test holds: each build announces itself and waits until the test lets
// one build go (or the cancel flag is set). Jobs are told apart by their pool field.
class HeldBuild {
public:
    UI::ExtractionThread::Builder Builder()
    {
        return [this](UI::ExtractionThreadData& job, const std::atomic<bool>* cancel) {
            std::unique_lock<std::mutex> lock(mutex_);
            started_.push_back(job.pool);
            changed_.notify_all();
            // The cancel flag is polled, as the real build does between its steps.
            while (released_ == 0 && !cancel->load())
                changed_.wait_for(lock, std::chrono::milliseconds(1));
            if (cancel->load()) {
                ++cancelled_;
                return false;
            }
            --released_;
            ++finished_;
            changed_.notify_all();
            return succeed_;
        };
    }
    // Waits until n builds have started; false after a generous bound.
    bool WaitForStarts(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kGenerous, [&] { return started_.size() >= n; });
    }
    bool WaitForFinishes(int n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kGenerous, [&] { return finished_ >= n; });
    }
    void ReleaseOne()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++released_;
        changed_.notify_all();
    }
    void SetSucceed(bool succeed)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        succeed_ = succeed;
    }
    std::vector<int32_t> Started()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return started_;
    }
    int Cancelled()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return cancelled_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int32_t> started_;
    int released_ = 0;
    int finished_ = 0;
    int cancelled_ = 0;
    bool succeed_ = true;
};

// The UI side's timer ticks, by hand, until a result comes; null after a generous bound.
std::shared_ptr<UI::ExtractionThreadData> PollForResult(UI::ExtractionThread& thread)
{
    const auto deadline = Clock::now() + kGenerous;
    while (Clock::now() < deadline) {
        if (auto result = thread.Poll())
            return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

// Ticks until nothing is outstanding; false after a generous bound.
bool PollUntilIdle(UI::ExtractionThread& thread, std::vector<int32_t>& collected)
{
    const auto deadline = Clock::now() + kGenerous;
    while (Clock::now() < deadline) {
        if (auto result = thread.Poll())
            collected.push_back(result->pool);
        if (!thread.IsOutstanding())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

TEST(ExtractionThreadTest, ThreeQuickRequestsBuildTheFirstAndTheLast)
{
    HeldBuild held;
    UI::ExtractionThread thread(held.Builder());
    thread.Request(Job(1));
    ASSERT_TRUE(held.WaitForStarts(1));
    thread.Request(Job(2));
    thread.Request(Job(3));
    // While the first build is held, ticks hand nothing over and start nothing.
    EXPECT_EQ(thread.Poll(), nullptr);
    EXPECT_TRUE(thread.IsOutstanding());

    held.ReleaseOne();
    const auto first = PollForResult(thread);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pool, 1);
    ASSERT_TRUE(held.WaitForStarts(2));
    held.ReleaseOne();
    const auto last = PollForResult(thread);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->pool, 3);

    // Each result is handed over once, and nothing is left to keep a timer ticking.
    EXPECT_EQ(thread.Poll(), nullptr);
    EXPECT_FALSE(thread.IsOutstanding());
    EXPECT_EQ(held.Started(), (std::vector<int32_t> {1, 3}));
}

TEST(ExtractionThreadTest, AResultWaitingToBeCollectedIsNotOverwritten)
{
    HeldBuild held;
    UI::ExtractionThread thread(held.Builder());
    held.ReleaseOne();
    thread.Request(Job(1));
    ASSERT_TRUE(held.WaitForStarts(1));
    // The first build ends before any tick: the next request must wait for the tick
    // that collects the first result rather than start and replace it.
    ASSERT_TRUE(held.WaitForFinishes(1));
    thread.Request(Job(2));
    held.ReleaseOne();
    std::vector<int32_t> collected;
    ASSERT_TRUE(PollUntilIdle(thread, collected));
    EXPECT_EQ(collected, (std::vector<int32_t> {1, 2}));
}

TEST(ExtractionThreadTest, NoRequestIsLostWhileWorkersStartAndEnd)
{
    // Requests arrive while a worker is being started, is taking its job or is
    // handing its result back; the last request of every burst is always built and
    // collected last.
    UI::ExtractionThread thread([](UI::ExtractionThreadData&, const std::atomic<bool>*) { return true; });
    for (int32_t round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const int32_t burst = 1 + round % 4;
        std::vector<int32_t> collected;
        for (int32_t k = 0; k < burst; ++k) {
            thread.Request(Job(round * 10 + k));
            if (round % 3 == 0)
                if (auto result = thread.Poll())
                    collected.push_back(result->pool);
        }
        ASSERT_TRUE(PollUntilIdle(thread, collected));
        ASSERT_FALSE(collected.empty());
        EXPECT_EQ(collected.back(), round * 10 + burst - 1);
        EXPECT_TRUE(std::is_sorted(collected.begin(), collected.end()));
    }
}

TEST(ExtractionThreadTest, FailedBuildHandsNothingOverAndTheWaitingJobStillRuns)
{
    HeldBuild held;
    UI::ExtractionThread thread(held.Builder());
    held.SetSucceed(false);
    thread.Request(Job(1));
    ASSERT_TRUE(held.WaitForStarts(1));
    thread.Request(Job(2));
    held.ReleaseOne();
    // The tick after the failed build starts the waiting job.
    const auto deadline = Clock::now() + kGenerous;
    while (held.Started().size() < 2 && Clock::now() < deadline) {
        EXPECT_EQ(thread.Poll(), nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(held.Started(), (std::vector<int32_t> {1, 2}));
    held.SetSucceed(true);
    held.ReleaseOne();
    std::vector<int32_t> collected;
    ASSERT_TRUE(PollUntilIdle(thread, collected));
    EXPECT_EQ(collected, (std::vector<int32_t> {2}));
}

TEST(ExtractionThreadTest, ARequestBeforeTheTickAfterAFailedBuildReplacesTheWaitingJob)
{
    // After a failed build the waiting job waits for a tick; a request that comes first starts
    // at once and takes the waiting job's place rather than leaving it to run after.
    HeldBuild held;
    UI::ExtractionThread thread(held.Builder());
    held.SetSucceed(false);
    thread.Request(Job(1));
    ASSERT_TRUE(held.WaitForStarts(1));
    thread.Request(Job(2));
    held.ReleaseOne();
    ASSERT_TRUE(TestSupport::Eventually([&] { return !thread.IsRunning(); }));
    held.SetSucceed(true);
    // Enough for a left-behind job too, so that one shows in the lists below.
    held.ReleaseOne();
    held.ReleaseOne();
    thread.Request(Job(3));
    std::vector<int32_t> collected;
    ASSERT_TRUE(PollUntilIdle(thread, collected));
    EXPECT_EQ(collected, (std::vector<int32_t> {3}));
    EXPECT_EQ(held.Started(), (std::vector<int32_t> {1, 3}));
}

TEST(ExtractionThreadTest, DestructionMidBuildCancelsItAndDropsTheWaitingJob)
{
    HeldBuild held;
    {
        UI::ExtractionThread thread(held.Builder());
        thread.Request(Job(1));
        ASSERT_TRUE(held.WaitForStarts(1));
        thread.Request(Job(2));
    }
    EXPECT_EQ(held.Cancelled(), 1);
    EXPECT_EQ(held.Started(), (std::vector<int32_t> {1}));
}

TEST(ExtractionThreadTest, CancelledBuildGivesNoResult)
{
    // A build that ends successfully after the cancel flag was raised is not handed over.
    std::atomic<bool> entered {false}, proceed {false};
    UI::ExtractionThread thread([&](UI::ExtractionThreadData&, const std::atomic<bool>*) {
        entered = true;
        const auto deadline = Clock::now() + kGenerous;
        while (!proceed && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    });
    thread.Request(Job(1));
    const auto deadline = Clock::now() + kGenerous;
    while (!entered && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    thread.Cancel();
    proceed = true;
    std::vector<int32_t> collected;
    ASSERT_TRUE(PollUntilIdle(thread, collected));
    EXPECT_TRUE(collected.empty());
}

TEST(ExtractionThreadTest, AnalysisRateDividesOnlyInReducedQuality)
{
    const struct {
        float rate;
        float reduced;
    } cases[] = {{22050.0f, 22050.0f}, {39999.0f, 39999.0f}, {40000.0f, 20000.0f},
                 {79999.0f, 39999.5f}, {80000.0f, 20000.0f}, {192000.0f, 48000.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_FLOAT_EQ(UI::AnalysisRate(c.rate, true), c.reduced);
        EXPECT_FLOAT_EQ(UI::AnalysisRate(c.rate, false), c.rate);
    }
}

TEST(ExtractionThreadTest, ProductionBuildRendersTheJobsSample)
{
    FileTestSupport::ScratchFolder folder;
    SampleTest::Channels x(1, std::vector<float>(4410));
    for (size_t i = 0; i < x[0].size(); ++i)
        x[0][i] = 0.5f * std::sin(2.0 * M_PI * 440.0 * double(i) / 44100.0);
    auto job = Job(2);
    job->clip = SampleTest::MakeClip(folder, x);
    ASSERT_NE(job->clip, nullptr);
    job->sample = std::make_shared<DSP::Vesk::Sample>();
    job->sampleRate = 44100.0f;
    job->analysisRate = UI::AnalysisRate(44100.0f, true);
    job->stretchFactor = 4.0;

    UI::ExtractionThread thread;
    thread.Request(job);
    const auto result = PollForResult(thread);
    ASSERT_EQ(result, job);
    EXPECT_TRUE(result->sample->IsBuilt());
    EXPECT_TRUE(result->sample->IsValid());
    EXPECT_EQ(result->sample->GetFrameCount(), 4410u);

    // A job without a sample to build gives nothing.
    thread.Request(Job(3));
    std::vector<int32_t> collected;
    ASSERT_TRUE(PollUntilIdle(thread, collected));
    EXPECT_TRUE(collected.empty());
}

} // namespace
