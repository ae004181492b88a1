#include "zoriduz/audio/ElementHostImpl.h"

namespace Velmar {

void ElementHostImpl::Began()
{
    thread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    processing_.store(true, std::memory_order_release);
    BeginProcessCall();
}

void ElementHostImpl::BeginProcessing()
{
    GetProcessingLock().Enter();
    Began();
}

bool ElementHostImpl::TryBeginProcessing()
{
    if (!GetProcessingLock().TryEnter())
        return false;
    Began();
    return true;
}

void ElementHostImpl::EndProcessing()
{
    EndProcessCall();
    processing_.store(false, std::memory_order_release);
    thread_.store(std::thread::id(), std::memory_order_relaxed);
    GetProcessingLock().Leave();
}

uint32_t ElementHostImpl::IsNotProcessingThread()
{
    const bool mine = processing_.load(std::memory_order_acquire) &&
                      thread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
    return mine ? 0u : 1u;
}

} // namespace Velmar
