/*
 * Tracks process calls in atomics, so other threads can ask whether audio runs without taking a
 * lock. Begin and end calls must pair up, or the count keeps audio marked as running.
 */
#include "dsp/element/AudioActivity.h"

#include <chrono>

namespace DSP {

uint64_t MonotonicMilliseconds()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void AudioActivity::BeginProcessCall(uint64_t nowMs)
{
    RecordProcessingThread();
    // The time is stored before the flag is released, so a reader that sees the flag also sees a
    // recorded time.
    lastStartMs_.store(nowMs, std::memory_order_relaxed);
    startRecorded_.store(true, std::memory_order_release);
    callsUnderWay_.fetch_add(1, std::memory_order_acq_rel);
}

void AudioActivity::EndProcessCall()
{
    // An unmatched end never drives the count below zero.
    int32_t calls = callsUnderWay_.load(std::memory_order_relaxed);
    while (calls > 0 && !callsUnderWay_.compare_exchange_weak(calls, calls - 1, std::memory_order_acq_rel)) {}
}

bool AudioActivity::IsRunning(uint64_t nowMs) const
{
    if (IsProcessCallUnderWay() || IsForced())
        return true;
    if (!startRecorded_.load(std::memory_order_acquire))
        return false;
    // A call begun at 1000 counts as running up to 3499, and no longer at 3500.
    return nowMs < lastStartMs_.load(std::memory_order_relaxed) + kRunningWindowMs;
}

void AudioActivity::RecordProcessingThread()
{
    processingThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    threadRecorded_.store(true, std::memory_order_release);
}

bool AudioActivity::IsProcessingThread() const
{
    return threadRecorded_.load(std::memory_order_acquire) &&
           processingThread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

} // namespace DSP
