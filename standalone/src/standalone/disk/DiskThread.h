#pragma once

#include "kvbase/util/threads/CriticalSection.h"
#include "kvbase/util/threads/Thread.h"
#include "kvbase/util/threads/WaitCondition.h"

#include <atomic>

namespace Velmar {

class DiskReader;
class DiskWriter;
class OutputRecorder;

// The worker that writes recorded blocks and refills the clip readers, every
// 100 ms. Stops cooperatively: the stop request wakes its pause, the cycle in
// progress finishes and Stop waits for it.
class DiskThread : public Util::Thread {
public:
    static constexpr unsigned kCycleMs = 100;

    // UI thread; attaches itself to both.
    DiskThread(DiskReader* reader, DiskWriter* writer);
    ~DiskThread() override;

    // UI thread.
    void Start();
    // UI thread; returns once the thread has ended.
    void Stop();
    // UI thread, before Start: also encode the output recorder's blocks.
    void AttachOutputRecorder(OutputRecorder* recorder) { recorder_ = recorder; }
    // Any thread.
    bool IsStopRequested() const { return stop_.load(std::memory_order_acquire); }

protected:
    void Run() override;

private:
    DiskReader* reader_;
    DiskWriter* writer_;
    OutputRecorder* recorder_ = nullptr;
    std::atomic<bool> stop_ {false};
    Atomic::CriticalSection pauseLock_;
    Util::WaitCondition pause_;
};

} // namespace Velmar
