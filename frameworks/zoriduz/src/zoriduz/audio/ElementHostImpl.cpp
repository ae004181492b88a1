/*
 * Brackets each process call with the processing lock and records which thread is inside, so that
 * IsNotProcessingThread can tell that thread from others.
 */
#include "zoriduz/audio/ElementHostImpl.h"

#include "kvbase/util/threads/RealTime.h"

namespace Velmar {

void ElementHostImpl::Began()
{
    thread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // Stored after the thread id with release order, so whoever sees true with acquire also sees
    // the id.
    processing_.store(true, std::memory_order_release);
    BeginProcessCall();
}

void ElementHostImpl::BeginProcessing()
{
    {
        // The processing lock is the one wait the audio thread is allowed.
        Util::RealTimeExempt exempt;
        GetProcessingLock().Enter();
    }
    Began();
}

bool ElementHostImpl::TryBeginProcessing()
{
    bool entered;
    {
        Util::RealTimeExempt exempt; // a try never waits
        entered = GetProcessingLock().TryEnter();
    }
    if (!entered)
        return false;
    Began();
    return true;
}

void ElementHostImpl::EndProcessing()
{
    EndProcessCall();
    processing_.store(false, std::memory_order_release);
    thread_.store(std::thread::id(), std::memory_order_relaxed);
    Util::RealTimeExempt exempt;
    // Left last, so that the next thread to begin cannot have its id and flag overwritten by the
    // stores above.
    GetProcessingLock().Leave();
}

uint32_t ElementHostImpl::IsNotProcessingThread()
{
    const bool mine = processing_.load(std::memory_order_acquire) &&
                      thread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
    return mine ? 0u : 1u;
}

} // namespace Velmar
