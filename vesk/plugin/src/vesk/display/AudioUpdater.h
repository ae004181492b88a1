#pragma once

#include "vesk/display/AudioCalculator.h"
#include "vesk/display/AudioScaleInfo.h"

#include "ui/core/DIBits.h"

#include "kvbase/util/ValueRange.h"
#include "kvbase/util/threads/CriticalSection.h"
#include "kvbase/util/threads/Thread.h"
#include "kvbase/util/threads/WaitCondition.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace UI {

// Computes the pictures of a group of audio displays. Each display registers
// its calculator as a job and gets a picture of its size, which the calculator
// fills. A background job is computed by the updater's worker, a foreground
// job at once on the thread that changed it. When a display's scales, size,
// settings or visibility change it tells the updater, which stops a running
// calculation of that job, records what must be computed again and wakes the
// worker. The worker is a thread of its own: as a long task on a shared pool
// two updaters on two cores would wait for each other.
// Lock order: infoLock, then calculatingLock; the worker never holds both.
// The public operations are for the UI thread (any one thread); an operation
// on a calculator that is not registered does nothing. Not real-time safe.
class AudioUpdater {
public:
    using SampleRange = value_range<unsigned long long>;

    AudioUpdater();
    // Stops a running calculation and waits for the worker to end.
    virtual ~AudioUpdater();
    AudioUpdater(const AudioUpdater&) = delete;
    AudioUpdater& operator=(const AudioUpdater&) = delete;

    // The job's picture (width x height, every pixel 0); the registered one's
    // for a calculator already registered, none for no calculator.
    std::shared_ptr<DIBits> AddJob(const std::shared_ptr<AudioCalculator>& calculator, int width, int height,
                                   const AudioScaleInfo& snapshot, bool background);
    // Returns once a calculation of the job has returned.
    void RemoveJob(AudioCalculator* calculator);
    void SetEnabled(AudioCalculator* calculator, bool enabled);
    // A blank picture of the new size, into which the whole visible range is
    // drawn; a background job keeps its old picture until the worker picks it.
    std::shared_ptr<DIBits> Resize(AudioCalculator* calculator, int width, int height);
    void UpdateScales(AudioCalculator* calculator, const AudioScaleInfo& snapshot);
    // Waits for a running background calculation of the job to return.
    void SetBackground(AudioCalculator* calculator, bool background);
    // The calculator-specific settings record, kept and offered at every pick.
    void SetSettings(AudioCalculator* calculator, size_t count, const uint8_t* bytes);
    // Any thread.
    void Wake();

protected:
    // The worker loop.
    virtual void Run();

private:
    struct Job {
        std::shared_ptr<AudioCalculator> calculator;
        bool background = false;
        std::shared_ptr<DIBits> picture;
        // After a background resize: the picture that replaces picture at the next pick.
        std::shared_ptr<DIBits> pendingPicture;
        std::shared_ptr<const AudioScaleInfo> snapshot;
        std::vector<uint8_t> settings;
        // The work still owed to the job.
        SampleRange dataRange {1, 0};
        SampleRange drawRange {1, 0};
    };

    class Worker : public Util::Thread {
    public:
        explicit Worker(AudioUpdater& owner);
        ~Worker() override;

    private:
        void Run() override;
        AudioUpdater& owner_;
    };

    // With infoLock held.
    Job* Find(const AudioCalculator* calculator);
    size_t IndexOf(const Job& job) const { return static_cast<size_t>(&job - jobs.data()); }
    void Stop(const Job& job);
    // Stops the job and waits for its running background calculation to return.
    void StopAndWait(Job& job);
    // Wakes the worker for a background job, calculates a foreground one now.
    void Schedule(const Job& job);
    // The ranges of an unfinished run go back to the job, with what it gathered meanwhile.
    static void GiveBack(Job& job, const SampleRange& dataRange, const SampleRange& drawRange);
    bool PickNext(size_t* index, std::shared_ptr<DIBits>* picture, SampleRange* dataRange, SampleRange* drawRange,
                  bool backgroundOnly);
    void CalculateNow(size_t index);

    std::atomic<bool> stopping {false};
    Atomic::CriticalSection infoLock;
    Atomic::CriticalSection calculatingLock;
    Util::WaitCondition waitCondition;
    bool wakePending = false;
    std::vector<Job> jobs;
    AudioCalculator* current = nullptr;
    // The ranges handed out to current's run (infoLock), and whether that run
    // finished them (calculatingLock): an operation that takes the job from
    // the worker gives back what a stopped run did not do.
    SampleRange handedData {1, 0};
    SampleRange handedDraw {1, 0};
    bool runFinished = false;
    // Last, so that it starts once everything it reads exists.
    Worker worker;
};

} // namespace UI
