/*
 * Runs the calculators of a list of jobs, either on the worker thread or directly on the calling
 * thread. An operation takes infoLock, stops a running calculation of its job where that matters,
 * changes the job and passes it to Schedule. PickNext then turns the ranges the job owes into one
 * run, and GiveBack returns the ranges of a run that did not finish. The pointer current marks the
 * worker's run from its pick until its result is recorded, so clearing it takes the run away from
 * the worker. Operations call Wake and CalculateNow while they already hold infoLock, so that lock
 * has to be re-entrant.
 */
#include "vesk/display/AudioUpdater.h"

namespace UI {

AudioUpdater::Worker::Worker(AudioUpdater& owner) : Util::Thread("Audio Updater", Normal, false), owner_(owner)
{
}

AudioUpdater::Worker::~Worker()
{
    // The thread runs code of owner_, so it must have ended before this object goes.
    Wait();
}

void AudioUpdater::Worker::Run()
{
    owner_.Run();
}

AudioUpdater::AudioUpdater()
    : infoLock("Audio Updater Info Critical Section"), calculatingLock("Audio Updater Calculating Critical Section"),
      waitCondition("Audio Updater Wait Condition"), worker(*this)
{
    worker.Start();
}

AudioUpdater::~AudioUpdater()
{
    {
        // current may change at any pick, so it is read and used under infoLock.
        Atomic::ScopedLock info(infoLock);
        if (current)
            current->RequestStop();
        stopping.store(true);
    }
    // Comes after stopping is set: a sleeping worker looks at the flag only once it is woken, and
    // wakePending covers a worker that has not begun to wait yet.
    Wake();
    worker.Wait();
}

// The result points into the vector, so adding or erasing a job invalidates it. The null check
// matters to Run, which may search for a current that has been cleared.
AudioUpdater::Job* AudioUpdater::Find(const AudioCalculator* calculator)
{
    if (!calculator)
        return nullptr;
    for (Job& job : jobs)
        if (job.calculator.get() == calculator)
            return &job;
    return nullptr;
}

// Only asks the calculation to stop and does not wait; Run gives the ranges back once the
// calculation has returned.
void AudioUpdater::Stop(const Job& job)
{
    if (current == job.calculator.get())
        current->RequestStop();
}

void AudioUpdater::StopAndWait(Job& job)
{
    // Only the worker's own calculation can be running: a foreground one runs
    // under infoLock, which the caller holds.
    if (current != job.calculator.get())
        return;
    // The request goes first so that the wait for calculatingLock is short. Waiting with infoLock
    // held cannot deadlock, because the worker releases calculatingLock before it asks for
    // infoLock. If the run was picked but had not begun, runFinished is still false and its whole
    // ranges return to the job.
    current->RequestStop();
    Atomic::ScopedLock calculating(calculatingLock);
    // The worker writes back nothing once current is cleared.
    if (!runFinished)
        GiveBack(job, handedData, handedDraw);
    current = nullptr;
}

// For a foreground job the calculation has returned by the time this does, and infoLock stays held
// throughout.
void AudioUpdater::Schedule(const Job& job)
{
    if (job.background)
        Wake();
    else
        CalculateNow(IndexOf(job));
}

// Merges instead of assigning, because operations may have added work to the job while the run was
// going on.
void AudioUpdater::GiveBack(Job& job, const SampleRange& dataRange, const SampleRange& drawRange)
{
    job.dataRange = RangeUnion(job.dataRange, dataRange);
    job.drawRange = RangeUnion(job.drawRange, drawRange);
}

std::shared_ptr<DIBits> AudioUpdater::AddJob(const std::shared_ptr<AudioCalculator>& calculator, int width, int height,
                                             const AudioScaleInfo& snapshot, bool background)
{
    if (!calculator)
        return nullptr;
    Atomic::ScopedLock info(infoLock);
    if (Job* job = Find(calculator.get()))
        return job->picture;

    Job job;
    job.calculator = calculator;
    job.background = background;
    job.picture = DIBits::Create(width, height, 0, true);
    job.snapshot = std::make_shared<const AudioScaleInfo>(snapshot);
    // A new job owes everything: the data of the whole source and the drawing of the visible part.
    job.dataRange = RangeFromStart<unsigned long long>(0, snapshot.length);
    job.drawRange = snapshot.visible;
    // May move the whole list in memory, so pointers and references to jobs obtained earlier are
    // invalid from here on.
    jobs.push_back(std::move(job));
    // Schedule may calculate now, which may reach the list: hold the picture apart.
    std::shared_ptr<DIBits> picture = jobs.back().picture;
    Schedule(jobs.back());
    return picture;
}

void AudioUpdater::RemoveJob(AudioCalculator* calculator)
{
    Atomic::ScopedLock info(infoLock);
    Job* job = Find(calculator);
    if (!job)
        return;
    // The worker calls the calculator through the raw pointer current, so the run must be over
    // before erasing drops the job's hold on it.
    StopAndWait(*job);
    jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(IndexOf(*job)));
}

void AudioUpdater::SetEnabled(AudioCalculator* calculator, bool enabled)
{
    Atomic::ScopedLock info(infoLock);
    Job* job = Find(calculator);
    if (!job || calculator->IsEnabled() == enabled)
        return;
    // While disabled, the job keeps the ranges it owes, since PickNext passes over it; enabling it
    // again takes up that remaining work.
    calculator->SetEnabled(enabled);
    if (enabled)
        Schedule(*job);
    else
        Stop(*job);
}

std::shared_ptr<DIBits> AudioUpdater::Resize(AudioCalculator* calculator, int width, int height)
{
    Atomic::ScopedLock info(infoLock);
    Job* job = Find(calculator);
    if (!job)
        return nullptr;
    // No wait is needed: a run still going on writes to the old picture, which the worker holds by
    // its own shared pointer.
    Stop(*job);
    std::shared_ptr<DIBits> picture = DIBits::Create(width, height, 0, true);
    // The resize itself only asks for drawing; data already computed is not requested again here.
    job->drawRange = job->snapshot->visible;
    if (job->background) {
        job->pendingPicture = picture;
        Wake();
    } else {
        job->picture = picture;
        // A picture left from an earlier background resize would otherwise replace this newer one
        // at the next pick.
        job->pendingPicture.reset();
        CalculateNow(IndexOf(*job));
    }
    return picture;
}

void AudioUpdater::UpdateScales(AudioCalculator* calculator, const AudioScaleInfo& snapshot)
{
    Atomic::ScopedLock info(infoLock);
    Job* job = Find(calculator);
    if (!job)
        return;
    Stop(*job);
    // A new object replaces the old snapshot instead of changing it. What must be recomputed is
    // worked out at the next pick, when the calculator is shown the new values.
    job->snapshot = std::make_shared<const AudioScaleInfo>(snapshot);
    Schedule(*job);
}

void AudioUpdater::SetBackground(AudioCalculator* calculator, bool background)
{
    Atomic::ScopedLock info(infoLock);
    Job* job = Find(calculator);
    if (!job)
        return;
    // Waits because the foreground calculation below could otherwise run the same calculator while
    // the worker is still inside it.
    StopAndWait(*job);
    job->background = background;
    Schedule(*job);
}

void AudioUpdater::SetSettings(AudioCalculator* calculator, size_t count, const uint8_t* bytes)
{
    Atomic::ScopedLock info(infoLock);
    Job* job = Find(calculator);
    if (!job)
        return;
    Stop(*job);
    job->settings.assign(bytes, bytes + count);
    Schedule(*job);
}

void AudioUpdater::Wake()
{
    Atomic::ScopedLock info(infoLock);
    // The flag keeps a wake that arrives during a pass, when nobody is waiting for the signal.
    // Several wakes before the next wait lead to a single further pass.
    wakePending = true;
    waitCondition.Signal();
}

// With backgroundOnly it searches from *index on and leaves *index at the job found; otherwise it
// tests the job at *index alone. On success the owed ranges move to the caller, who must give them
// back if the run does not finish.
bool AudioUpdater::PickNext(size_t* index, std::shared_ptr<DIBits>* picture, SampleRange* dataRange,
                            SampleRange* drawRange, bool backgroundOnly)
{
    Atomic::ScopedLock info(infoLock);
    for (; *index < jobs.size(); ++*index) {
        Job& job = jobs[*index];
        AudioCalculator* calculator = job.calculator.get();
        const bool candidate = calculator && (job.background || !backgroundOnly) && calculator->IsEnabled();
        bool found = false;
        if (candidate) {
            const AudioScaleInfo& snapshot = *job.snapshot;
            SampleRange newData {1, 0};
            SampleRange newDraw {1, 0};
            calculator->UpdateScales(snapshot, &newData, &newDraw, job.picture);
            if (!newData.IsEmpty())
                job.dataRange = RangeUnion(job.dataRange, newData);
            // Clipped to the visible range, so that drawing owed from before a scroll is dropped
            // where it is no longer in view.
            if (!newDraw.IsEmpty())
                job.drawRange = RangeIntersection(RangeUnion(job.drawRange, newDraw), snapshot.visible);
            if (!job.settings.empty()) {
                bool recomputeAll = false;
                bool redrawAll = false;
                calculator->ApplySettings(job.settings, &recomputeAll, &redrawAll);
                if (recomputeAll)
                    job.dataRange = RangeFromStart<unsigned long long>(0, snapshot.length);
                if (redrawAll)
                    job.drawRange = snapshot.visible;
            }
            // An empty source is computed at every pass, so that its picture is cleared.
            found = !job.dataRange.IsEmpty() || !job.drawRange.IsEmpty() || snapshot.length == 0;
        }
        if (found) {
            *dataRange = job.dataRange;
            *drawRange = job.drawRange;
            calculator->SetRanges(job.dataRange, job.drawRange);
            // The run now carries this work; anything found in the job afterwards arrived later.
            job.dataRange = {1, 0};
            job.drawRange = {1, 0};
            if (job.pendingPicture)
                job.picture = std::move(job.pendingPicture);
            // A foreground run leaves current alone, as the worker may be busy with another job at
            // that moment.
            if (backgroundOnly) {
                current = calculator;
                handedData = *dataRange;
                handedDraw = *drawRange;
                runFinished = false;
            }
            *picture = job.picture;
            return true;
        }
        if (!backgroundOnly)
            return false;
    }
    return false;
}

// Holds infoLock during the calculation, so the worker can neither pick a job nor record a result
// until it returns.
void AudioUpdater::CalculateNow(size_t index)
{
    Atomic::ScopedLock info(infoLock);
    if (index >= jobs.size())
        return;
    size_t found = index;
    std::shared_ptr<DIBits> picture;
    SampleRange dataRange {1, 0};
    SampleRange drawRange {1, 0};
    if (!PickNext(&found, &picture, &dataRange, &drawRange, false) || found != index)
        return;
    // Held by the job, and no operation can reach the list until the run returns.
    Job& job = jobs[index];
    if (job.calculator->Calculate(picture) != AudioCalculator::kFinished)
        GiveBack(job, dataRange, drawRange);
}

void AudioUpdater::Run()
{
    while (!stopping.load()) {
        size_t index = 0;
        for (;;) {
            if (stopping.load())
                return;
            std::shared_ptr<DIBits> picture;
            SampleRange dataRange {1, 0};
            SampleRange drawRange {1, 0};
            if (!PickNext(&index, &picture, &dataRange, &drawRange, true))
                break;
            ++index;

            int status;
            {
                // current is written elsewhere only under this lock; RemoveJob
                // waits here before the job's calculator may go.
                Atomic::ScopedLock calculating(calculatingLock);
                // StopAndWait may have cleared current between the pick and this lock; the run
                // then counts as stopped without being started.
                status = current ? current->Calculate(picture) : AudioCalculator::kStopped;
                runFinished = current && status == AudioCalculator::kFinished;
            }
            {
                Atomic::ScopedLock info(infoLock);
                if (status != AudioCalculator::kFinished) {
                    // Finds nothing when StopAndWait took the job, which has already given the
                    // ranges back itself.
                    if (Job* job = Find(current))
                        GiveBack(*job, dataRange, drawRange);
                }
                current = nullptr;
            }
            // A failed job waits for the next wake, but the jobs after it still
            // get their turn: ending the pass at it would starve them for as
            // long as it fails.
        }

        Atomic::ScopedLock info(infoLock);
        if (!wakePending)
            waitCondition.Wait(&infoLock);
        wakePending = false;
    }
}

} // namespace UI
