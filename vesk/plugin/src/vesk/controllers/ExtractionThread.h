#pragma once

#include "kvbase/util/threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace Velmar {
class Clip;
}

namespace DSP {
class Region;
namespace Vesk {
class Sample;
class VeskElement;
} // namespace Vesk
} // namespace DSP

namespace UI {

// One extraction job: the pool's sample (playback settings set, not built) to render
// from the clip through the region, with the rates taken on the UI thread when the
// job was made. Shared between the UI thread and the worker.
struct ExtractionThreadData {
    std::shared_ptr<const DSP::Region> region; // null: the whole clip
    std::shared_ptr<Velmar::Clip> clip;
    std::shared_ptr<DSP::Vesk::Sample> sample;
    int32_t pool = 0;
    float sampleRate = 0.0f;
    float analysisRate = 0.0f;
    double stretchFactor = 1.0;

    // The engine's rate, the real-time stretch's analysis rate and its factor, from
    // the synth element. UI thread.
    void TakeRates(const DSP::Vesk::VeskElement& element);
};

// The analysis rate of the real-time stretch: the rate itself, or in reduced quality
// the rate divided by 1 below 40000 Hz, 2 below 80000 Hz, else 4. Any thread.
float AnalysisRate(float sampleRate, bool reducedQuality);

// Builds pool samples off the UI thread, one job at a time, with at most one more
// waiting (a newer waiting job replaces it). Every build that succeeds is collected
// exactly once, in order, on the UI thread, which never waits for a build: the
// lock it shares with the worker guards only the job hand-offs, never a build.
class ExtractionThread : public Util::Thread {
public:
    // Renders the job's sample; false when it failed or saw the cancel flag set.
    // Runs on the worker.
    using Builder = std::function<bool(ExtractionThreadData& job, const std::atomic<bool>* cancel)>;

    // The production build: DSP::Vesk::Sample::Build at the job's rates.
    static bool BuildSample(ExtractionThreadData& job, const std::atomic<bool>* cancel);

    // UI thread. The worker starts with the first request.
    explicit ExtractionThread(Builder builder = BuildSample);
    // UI thread. Cancels a running build and waits for the worker to end; a waiting
    // job is dropped.
    ~ExtractionThread() override;

    // UI thread. The job runs at once when nothing runs and no result waits to be
    // collected (a job still waiting is dropped); otherwise it waits, replacing a job
    // that waited already.
    void Request(std::shared_ptr<ExtractionThreadData> job);
    // UI thread; never waits for a build. The job whose build succeeded since the last
    // call, or null. Afterwards the waiting job, if any, is started.
    std::shared_ptr<ExtractionThreadData> Poll();
    // UI thread: a job runs or waits, or a result is not collected yet.
    bool IsOutstanding();

    // Any thread: a running build gives up at its next check, later ones do nothing.
    void Cancel() { cancel_.store(true); }

protected:
    void Run() override;

private:
    // With mutex_ held.
    void StartLocked(std::shared_ptr<ExtractionThreadData> job);

    Builder builder_;
    std::mutex mutex_;
    std::shared_ptr<ExtractionThreadData> pending_; // waits for the worker
    std::shared_ptr<ExtractionThreadData> job_;     // given to the run in progress
    std::shared_ptr<ExtractionThreadData> result_;  // built, not collected yet
    bool running_ = false;                          // a run holds job_ and has not finished it
    bool stop_ = false;
    std::atomic<bool> cancel_ {false};
};

} // namespace UI
