/*
 * Runs the disk side as one repeating cycle: recorded blocks are written first, then the optional
 * output recorder encodes, then the clip readers refill. The thread sleeps between cycles on a
 * condition that a stop request signals.
 */
#include "standalone/disk/DiskThread.h"

#include "standalone/disk/DiskReader.h"
#include "standalone/disk/DiskWriter.h"
#include "standalone/disk/OutputRecorder.h"

namespace Velmar {

DiskThread::DiskThread(DiskReader* reader, DiskWriter* writer)
    : Util::Thread(String("DiskReader"), Util::Thread::AboveNormal, true), reader_(reader), writer_(writer),
      pauseLock_("DiskThread Pause"), pause_(String("DiskThread Pause"))
{
    reader_->AttachThread(this);
    writer_->AttachThread(this);
}

DiskThread::~DiskThread()
{
    Stop();
    reader_->AttachThread(nullptr);
    writer_->AttachThread(nullptr);
}

void DiskThread::Start()
{
    stop_.store(false, std::memory_order_release);
    reader_->Prime(this);
    Util::Thread::Start();
}

void DiskThread::Stop()
{
    {
        // The flag is set and signalled under the lock that Run holds from its check to its wait,
        // so the signal cannot fall between them and cost a full pause.
        Atomic::ScopedLock hold(pauseLock_);
        stop_.store(true, std::memory_order_release);
        pause_.Signal();
    }
    Wait();
}

void DiskThread::Run()
{
    for (;;) {
        writer_->Service();
        if (recorder_)
            recorder_->Service();
        // Sampled before the refill: a stop that arrives during it gets one more cycle, without a
        // pause, so the writer runs again before the thread ends.
        const bool stopping = IsStopRequested();
        reader_->Service();
        if (stopping && IsStopRequested())
            return;
        Atomic::ScopedLock hold(pauseLock_);
        if (!IsStopRequested())
            pause_.Wait(&pauseLock_, kCycleMs);
    }
}

} // namespace Velmar
