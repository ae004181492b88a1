/*
 * Answers an element's questions to its host by passing them to members: a scratch pool, an FFT
 * pool, an activity tracker and a transport record. Process calls are bracketed so that the
 * tracker can tell whether audio runs and which thread is processing. Access to processing state
 * is decided from those answers.
 */
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/threads/TaskQueue.h"

#include <cmath>

namespace DSP {

ReferenceElementHost::ReferenceElementHost(Clock clock)
    : clock_(std::move(clock)), lock_("ElementHostImpl"), scratch_("PluginMemoryPool", 0), fft_("PluginFFTPool"),
      tasks_(std::make_shared<Util::TaskQueue>(false))
{
}

ReferenceElementHost::~ReferenceElementHost()
{
    // Waits on the queue while the other members still exist. The queue is shared, so a holder may
    // keep it beyond this host.
    tasks_->Wait();
}

void ReferenceElementHost::BeginProcessCall()
{
    activity_.BeginProcessCall(Now());
}

void ReferenceElementHost::EndProcessCall()
{
    activity_.EndProcessCall();
}

void ReferenceElementHost::ReserveScratch(uint32_t bytes)
{
    scratch_.Reserve(bytes);
}

void* ReferenceElementHost::AllocateScratch(uint32_t bytes)
{
    return scratch_.Allocate(bytes);
}

void ReferenceElementHost::ReleaseScratch(void* block, uint32_t bytes)
{
    // The pool needs the pointer: a heap fallback block is freed, not subtracted.
    scratch_.Release(block, bytes);
}

uint32_t ReferenceElementHost::GetScratchBytesInUse()
{
    return static_cast<uint32_t>(scratch_.GetRunningOffset());
}

void ReferenceElementHost::PrepareFFT(uint32_t order)
{
    // Orders of 32 and above are ignored here and get null from GetFFT, so callers must check the
    // pointer.
    if (order < 32)
        fft_.Prepare(static_cast<int>(order));
}

IPP::FFTState_Float* ReferenceElementHost::GetFFT(uint32_t order)
{
    return order < 32 ? fft_.Get(static_cast<int>(order)) : nullptr;
}

uint8_t* ReferenceElementHost::GetFFTWorkBuffer()
{
    return fft_.GetWorkBuffer();
}

bool ReferenceElementHost::IsAudioRunning()
{
    return activity_.IsRunning(Now());
}

void ReferenceElementHost::NotifyLatencyChanged(int32_t /*side*/)
{
    latencyNotifications_.fetch_add(1);
}

uint32_t ReferenceElementHost::IsNotProcessingThread()
{
    return activity_.IsProcessingThread() ? 0u : 1u;
}

bool ReferenceElementHost::MayAccessProcessingState()
{
    // Access is refused only when the caller is off the processing thread, no reconfiguration is
    // under way and audio is running; any one of these failing grants it.
    return !(IsNotProcessingThread() == 1 && !IsReconfiguring() && IsAudioRunning());
}

checked_value<double> ReferenceElementHost::GetTempo()
{
    // Loaded once, so the value checked is the value returned even if another thread stores a new
    // tempo in between.
    const double user = userTempo_.load(std::memory_order_relaxed);
    if (std::isfinite(user) && user > 0.0)
        return user;
    return transport_.GetTempo();
}

void ReferenceElementHost::GetHostCycle(checked_value<bool>& flag, checked_value<double>& first,
                                        checked_value<double>& second)
{
    // Unknown values are copied too and replace whatever the caller had in its variables.
    flag = transport_.cycleFlag;
    first = transport_.cycleFirst;
    second = transport_.cycleSecond;
}

} // namespace DSP
