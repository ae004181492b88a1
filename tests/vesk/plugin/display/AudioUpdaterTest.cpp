// Test labels: threaded
#include "vesk/display/AudioUpdater.h"

#include "support/Eventually.h"
#include "support/ValueRangeOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using SampleRange = value_range<unsigned long long>;

namespace {

using UI::AudioCalculator;
using UI::AudioScaleInfo;
using UI::AudioUpdater;
using UI::DIBits;

using TestSupport::Eventually;
using TestSupport::kPatience;

// Records every run and paints its picture white. While latched a run waits
// inside Compute until released; a stop request seen there ends it stopped.
class FakeCalculator : public AudioCalculator {
public:
    // One finished Compute call. The ranges are read as the run starts and the status as it ends,
    // and a Run is stored only at the end, so a latched run is not yet in the count.
    struct Run {
        SampleRange data, draw;
        std::shared_ptr<DIBits> picture;
        std::thread::id thread;
        bool woken;
        int status;
    };

    FakeCalculator() : AudioCalculator(nullptr, false) {}

    // A plain int without a lock, so it is set before the calculator is handed to the updater.
    int answer = kFinished;                  // what a run that is not stopped returns
    // Read without a lock too; tests set it before the UpdateScales call whose scroll should use
    // it.
    checked_value<SampleRange> scrollAnswer; // the scroll rule's draw range, else the base's
    std::atomic<bool> woken {false};         // noted in each run

    // Holds back runs that have yet to reach the wait in Compute, so it has to be called before
    // the update that starts the run a test wants to catch.
    void Latch()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        latched_ = true;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        latched_ = false;
        changed_.notify_all();
    }
    // A run is waiting on the latch.
    bool WaitInside()
    {
        // An unlatched run sets and clears inside_ within a single hold of the mutex, so only a
        // run that is really held by the latch can be seen here.
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return inside_; });
    }
    bool WaitForRuns(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return runs_.size() >= count; });
    }
    // Hands out a copy made under the lock, because the worker may append while a test is still
    // reading.
    std::vector<Run> Runs()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return runs_;
    }
    size_t RunCount()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return runs_.size();
    }

    int Compute(const std::shared_ptr<DIBits>& picture) override
    {
        Run run;
        // Taken before the latch, so the record shows the work the run started with, whatever the
        // test asks for while it waits.
        GetRanges(&run.data, &run.draw);
        run.picture = picture;
        run.thread = std::this_thread::get_id();
        run.woken = woken.load();
        std::unique_lock<std::mutex> lock(mutex_);
        inside_ = true;
        changed_.notify_all();
        // The wait gives up the mutex, which is what lets Release and the counting methods in
        // while the run is held.
        changed_.wait(lock, [&] { return !latched_; });
        inside_ = false;
        for (int y = 0; y < picture->Height(); ++y)
            for (int x = 0; x < picture->Width(); ++x)
                picture->At(x, y) = 0xFFFFFFFF;
        // Asked after the latch, so a stop requested during the wait is noticed. A stop outranks
        // answer: even a calculator set to fail reports kStopped.
        run.status = ReportProgress(100.0f, false) ? answer : kStopped;
        // Stored before Compute returns, so a test that sees the count rise cannot assume the
        // updater has already dealt with the result.
        runs_.push_back(run);
        changed_.notify_all();
        return run.status;
    }

    // A new record recomputes the data; the same one again asks for nothing.
    void ApplySettings(const std::vector<uint8_t>& settings, bool* recomputeAll, bool* redrawAll) override
    {
        ++settingsOffered;
        *recomputeAll = settings != settings_;
        *redrawAll = false;
        // Kept for the next comparison. With {1, 2, 3}, the first offer differs from the initial
        // empty record and asks for the data; the second is equal and does not.
        settings_ = settings;
    }
    int settingsOffered = 0; // read once the worker is known to be done with it

    SampleRange ScrollDrawRange(const SampleRange& oldVisible, const SampleRange& newVisible,
                                const std::shared_ptr<DIBits>& picture) override
    {
        return scrollAnswer ? *scrollAnswer : AudioCalculator::ScrollDrawRange(oldVisible, newVisible, picture);
    }

private:
    std::mutex mutex_;
    // Shared by tests waiting for inside_ or runs_ and by the run waiting for latched_, so every
    // change uses notify_all; notify_one could wake the wrong waiter.
    std::condition_variable changed_;
    bool latched_ = false;
    bool inside_ = false;
    std::vector<Run> runs_;
    std::vector<uint8_t> settings_;
};

// Ranges include both ends: the defaults are 1000 samples, data 0 to 999, with the first 500
// visible.
AudioScaleInfo Shown(uint64_t length = 1000, SampleRange visible = {0, 499})
{
    AudioScaleInfo s;
    s.length = length;
    s.visible = visible;
    s.ampLimits = {-1.0f, 1.0f};
    s.ampVisible = {-1.0f, 1.0f};
    return s;
}

// Tells an untouched picture from a calculated one, since the fake paints every pixel non-zero.
bool Blank(const DIBits& picture)
{
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.At(x, y) != 0)
                return false;
    return true;
}

struct UpdaterFixture : ::testing::Test {
    AudioUpdater updater;

    // A background job, enabled, whose first run has finished.
    std::shared_ptr<FakeCalculator> Running(const AudioScaleInfo& snapshot = Shown())
    {
        auto calculator = std::make_shared<FakeCalculator>();
        updater.AddJob(calculator, 50, 20, snapshot, true);
        updater.SetEnabled(calculator.get(), true);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(calculator->WaitForRuns(1));
        return calculator;
    }
};

TEST_F(UpdaterFixture, AddingAJobTwiceChangesNothing)
{
    auto calculator = std::make_shared<FakeCalculator>();
    const auto picture = updater.AddJob(calculator, 50, 20, Shown(), true);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 50);
    EXPECT_EQ(picture->Height(), 20);
    EXPECT_TRUE(Blank(*picture));
    // Size, snapshot and mode all differ here, so any of them taking effect would show: the data
    // range, for one, would end at 1999 instead of 999.
    EXPECT_EQ(updater.AddJob(calculator, 80, 30, Shown(2000, {0, 999}), false), picture);
    EXPECT_FALSE(updater.AddJob(nullptr, 50, 20, Shown(), true));

    // Still the first registration's job: background, its snapshot's ranges.
    updater.SetEnabled(calculator.get(), true);
    ASSERT_TRUE(calculator->WaitForRuns(1));
    const auto run = calculator->Runs()[0];
    EXPECT_NE(run.thread, std::this_thread::get_id());
    EXPECT_EQ(run.picture, picture);
    EXPECT_EQ(run.data, (SampleRange {0, 999}));
    EXPECT_EQ(run.draw, (SampleRange {0, 499}));
}

TEST_F(UpdaterFixture, ForegroundJobsAreCalculatedBeforeTheOperationReturns)
{
    auto calculator = std::make_shared<FakeCalculator>();
    updater.AddJob(calculator, 50, 20, Shown(), false);
    EXPECT_EQ(calculator->RunCount(), 0u); // not enabled yet
    updater.SetEnabled(calculator.get(), true);
    // No waiting is needed: the run happens on the calling thread, inside SetEnabled.
    ASSERT_EQ(calculator->RunCount(), 1u);
    EXPECT_EQ(calculator->Runs()[0].thread, std::this_thread::get_id());

    AudioScaleInfo quieter = Shown();
    quieter.ampVisible = {-0.5f, 0.5f};
    updater.UpdateScales(calculator.get(), quieter);
    ASSERT_EQ(calculator->RunCount(), 2u);
    // Only the visible amplitude changed, so the data stands and just the visible part is drawn
    // again.
    EXPECT_TRUE(calculator->Runs()[1].data.IsEmpty());
    EXPECT_EQ(calculator->Runs()[1].draw, (SampleRange {0, 499}));

    const auto bigger = updater.Resize(calculator.get(), 70, 25);
    ASSERT_EQ(calculator->RunCount(), 3u);
    EXPECT_EQ(calculator->Runs()[2].picture, bigger);
    EXPECT_EQ(bigger->Width(), 70);
}

TEST_F(UpdaterFixture, RemovingTheRunningJobWaitsForItsRunAndWritesNothingBack)
{
    auto calculator = Running();
    calculator->Latch();
    AudioScaleInfo longer = Shown(2000);
    updater.UpdateScales(calculator.get(), longer);
    ASSERT_TRUE(calculator->WaitInside());

    size_t runsWhenRemoved = 0;
    // RemoveJob blocks until the latched run ends, and this thread has to release it, so the
    // removal needs a thread of its own.
    std::thread remover([&] {
        updater.RemoveJob(calculator.get());
        // Counted straight after the return: 2 shows that the stopped run had ended before
        // RemoveJob came back.
        runsWhenRemoved = calculator->RunCount();
    });
    // Releasing before the stop request has arrived could let the run finish normally.
    ASSERT_TRUE(Eventually([&] { return calculator->IsStopRequested(); }));
    calculator->Release();
    remover.join();
    EXPECT_EQ(runsWhenRemoved, 2u);
    EXPECT_EQ(calculator->Runs()[1].status, AudioCalculator::kStopped);

    // Registered again: the new job owes only its own snapshot's work, not the stopped run's.
    updater.AddJob(calculator, 50, 20, Shown(300, {0, 99}), true);
    // There is no second SetEnabled; the earlier one is expected to hold for the calculator's new
    // registration.
    ASSERT_TRUE(calculator->WaitForRuns(3));
    EXPECT_EQ(calculator->Runs()[2].data, (SampleRange {0, 299}));
    EXPECT_EQ(calculator->Runs()[2].draw, (SampleRange {0, 99}));

    std::weak_ptr<FakeCalculator> watch = calculator;
    updater.RemoveJob(calculator.get());
    calculator.reset();
    // With the test's own pointer gone, an expired watch shows that the removed job left no
    // reference behind.
    EXPECT_TRUE(watch.expired());
}

TEST_F(UpdaterFixture, ABackgroundResizeHandsOutABlankPictureAndDrawsEverythingVisible)
{
    auto calculator = Running();
    const auto old = calculator->Runs()[0].picture;

    // Stopped while it draws only the part a scroll exposed.
    calculator->Latch();
    calculator->scrollAnswer = SampleRange {500, 599};
    // The view moves from 0-499 to 100-599, so 500-599 is the strip that was not visible before.
    updater.UpdateScales(calculator.get(), Shown(1000, {100, 599}));
    ASSERT_TRUE(calculator->WaitInside());
    // Must return while the run is still latched, as this same thread releases it later.
    const auto resized = updater.Resize(calculator.get(), 80, 30);
    ASSERT_TRUE(resized);
    EXPECT_NE(resized, old);
    EXPECT_EQ(resized->Width(), 80);
    EXPECT_EQ(resized->Height(), 30);
    // Checked before the release, because the next run paints this picture white.
    EXPECT_TRUE(Blank(*resized));
    calculator->Release();

    ASSERT_TRUE(calculator->WaitForRuns(3));
    const auto runs = calculator->Runs();
    EXPECT_EQ(runs[1].picture, old);
    EXPECT_EQ(runs[1].draw, (SampleRange {500, 599}));
    EXPECT_EQ(runs[1].status, AudioCalculator::kStopped);
    // The stopped run's strip did not replace what the resize asked for.
    EXPECT_EQ(runs[2].picture, resized);
    // Everything visible, 100 to 599; a draw range of 500 to 599 would leave most of the new
    // picture blank.
    EXPECT_EQ(runs[2].draw, (SampleRange {100, 599}));
}

TEST_F(UpdaterFixture, AStoppedJobResumesWithItsOwnWorkAndTheNewSnapshots)
{
    auto calculator = Running();
    calculator->Latch();
    AudioScaleInfo wider = Shown();
    wider.ampLimits = {-2.0f, 2.0f};
    updater.UpdateScales(calculator.get(), wider);
    ASSERT_TRUE(calculator->WaitInside());

    // A scroll alone asks for the exposed part only.
    calculator->scrollAnswer = SampleRange {500, 599};
    AudioScaleInfo scrolled = wider;
    scrolled.visible = {100, 599};
    // Sent while the run is held, so the stopped run's work and the scroll have to be merged into
    // the next one.
    updater.UpdateScales(calculator.get(), scrolled);
    calculator->Release();

    ASSERT_TRUE(calculator->WaitForRuns(3));
    const auto runs = calculator->Runs();
    EXPECT_EQ(runs[1].status, AudioCalculator::kStopped);
    // The scroll needs no data, so this range can only be what the stopped run still owed.
    EXPECT_EQ(runs[2].data, (SampleRange {0, 999}));
    EXPECT_EQ(runs[2].draw, (SampleRange {100, 599}));
}

TEST_F(UpdaterFixture, SettingsAreOfferedAtEveryPickAndJudgedByTheCalculator)
{
    auto calculator = Running();
    const uint8_t record[] = {1, 2, 3};
    updater.SetSettings(calculator.get(), sizeof record, record);
    ASSERT_TRUE(calculator->WaitForRuns(2));
    EXPECT_EQ(calculator->Runs()[1].data, (SampleRange {0, 999}));
    EXPECT_TRUE(calculator->Runs()[1].draw.IsEmpty()); // the calculator asked for no drawing

    // The record stays with the job; unchanged, it asks for nothing more.
    AudioScaleInfo quieter = Shown();
    quieter.ampVisible = {-0.5f, 0.5f};
    updater.UpdateScales(calculator.get(), quieter);
    ASSERT_TRUE(calculator->WaitForRuns(3));
    EXPECT_TRUE(calculator->Runs()[2].data.IsEmpty());
    EXPECT_EQ(calculator->Runs()[2].draw, (SampleRange {0, 499}));
    // The counter has no lock; removing the job first makes sure that the worker no longer touches
    // it.
    updater.RemoveJob(calculator.get());
    EXPECT_GE(calculator->settingsOffered, 2);
}

TEST_F(UpdaterFixture, ADisabledJobNeverRunsUntilEnabled)
{
    auto idle = std::make_shared<FakeCalculator>();
    updater.AddJob(idle, 50, 20, Shown(), true);
    // Added after the idle job, so a finished witness run shows that a pass has already gone by
    // the idle one.
    auto witness = Running();
    AudioScaleInfo changed = Shown(1000, {0, 999});
    updater.UpdateScales(idle.get(), changed);
    updater.SetEnabled(witness.get(), false);
    updater.SetEnabled(witness.get(), true);
    updater.UpdateScales(witness.get(), changed);
    // The witness comes after the idle job in every pass.
    ASSERT_TRUE(witness->WaitForRuns(2));
    EXPECT_EQ(idle->RunCount(), 0u);

    updater.SetEnabled(idle.get(), true);
    ASSERT_TRUE(idle->WaitForRuns(1));
    EXPECT_EQ(idle->Runs()[0].data, (SampleRange {0, 999}));
    // The update made while disabled was kept: the draw range ends at 999, not at the 499 given to
    // AddJob.
    EXPECT_EQ(idle->Runs()[0].draw, (SampleRange {0, 999}));

    // Disabled while it runs: stopped, and not picked again.
    idle->Latch();
    updater.UpdateScales(idle.get(), Shown(3000, {0, 999}));
    ASSERT_TRUE(idle->WaitInside());
    updater.SetEnabled(idle.get(), false);
    idle->Release();
    ASSERT_TRUE(idle->WaitForRuns(2));
    EXPECT_EQ(idle->Runs()[1].status, AudioCalculator::kStopped);
    updater.Wake();
    // Gives the witness new work, so that its third run proves a pass in which the idle job could
    // have been picked.
    updater.UpdateScales(witness.get(), Shown(5000, {0, 999}));
    ASSERT_TRUE(witness->WaitForRuns(3));
    EXPECT_EQ(idle->RunCount(), 2u);
}

TEST_F(UpdaterFixture, AnEmptySourceIsComputedAtEveryPass)
{
    auto settled = Running();
    auto empty = Running(Shown(0, {1, 0}));
    updater.Wake();
    // Waiting between the wakes keeps both from being served by one pass.
    ASSERT_TRUE(empty->WaitForRuns(2));
    updater.Wake();
    ASSERT_TRUE(empty->WaitForRuns(3));
    // The settled job, earlier in every pass, had nothing to do.
    EXPECT_EQ(settled->RunCount(), 1u);
}

TEST_F(UpdaterFixture, AFailedRunKeepsItsWorkAndWaitsForAWake)
{
    auto failing = std::make_shared<FakeCalculator>();
    failing->answer = AudioCalculator::kFailed;
    updater.AddJob(failing, 50, 20, Shown(), true);
    updater.SetEnabled(failing.get(), true);
    ASSERT_TRUE(failing->WaitForRuns(1));

    // Later in every pass than the failing job, and computed all the same.
    auto witness = Running();

    // Four wakes so far and the worker's first pass: a worker that retried a
    // failure at once would have run it far more often.
    EXPECT_LE(failing->RunCount(), 5u);
    // Set before the wake, so a run that notes it began after this point. The number of earlier
    // runs is not fixed, so waiting for a count would not do.
    failing->woken = true;
    updater.Wake();
    ASSERT_TRUE(Eventually([&] {
        const auto runs = failing->Runs();
        return !runs.empty() && runs.back().woken;
    }));
    // Every failed run has the full ranges, so a failure never counts as work done.
    for (const auto& run : failing->Runs()) {
        EXPECT_EQ(run.data, (SampleRange {0, 999}));
        EXPECT_EQ(run.draw, (SampleRange {0, 499}));
        EXPECT_EQ(run.status, AudioCalculator::kFailed);
    }
    EXPECT_EQ(witness->RunCount(), 1u);
}

TEST_F(UpdaterFixture, SwitchingARunningJobToTheForegroundWaitsForItsRun)
{
    auto calculator = Running();
    calculator->Latch();
    updater.UpdateScales(calculator.get(), Shown(2000));
    ASSERT_TRUE(calculator->WaitInside());

    std::thread switcher([&] { updater.SetBackground(calculator.get(), false); });
    ASSERT_TRUE(Eventually([&] { return calculator->IsStopRequested(); }));
    calculator->Release();
    switcher.join();
    // The worker's stopped run, then the foreground run of the same work.
    const auto runs = calculator->Runs();
    // Exact without waiting, because the foreground run is over before SetBackground returns.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].status, AudioCalculator::kStopped);
    EXPECT_EQ(runs[2].data, (SampleRange {0, 1999}));
}

// Does without the fixture, since the updater has to be destroyed in the middle of the test.
TEST(AudioUpdaterTest, DestructionStopsTheRunningCalculation)
{
    auto calculator = std::make_shared<FakeCalculator>();
    calculator->Latch();
    // The destructor blocks this thread until the run ends, so the latch is opened from another
    // one.
    std::thread releaser([&] {
        EXPECT_TRUE(Eventually([&] { return calculator->IsStopRequested(); }));
        calculator->Release();
    });
    {
        AudioUpdater updater;
        updater.AddJob(calculator, 50, 20, Shown(), true);
        updater.SetEnabled(calculator.get(), true);
        // Not ASSERT: leaving early would destroy releaser while it is still joinable, which
        // terminates the program.
        EXPECT_TRUE(calculator->WaitInside());
        // Returns only once the run has.
    }
    // Checked before the join: the run was already recorded when the destructor returned.
    EXPECT_EQ(calculator->RunCount(), 1u);
    releaser.join();
    ASSERT_EQ(calculator->RunCount(), 1u);
    EXPECT_EQ(calculator->Runs()[0].status, AudioCalculator::kStopped);
}

} // namespace
