#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace DSP {

// Milliseconds of a monotonic clock that never wraps in practice. Any thread; real-time safe.
uint64_t MonotonicMilliseconds();

// What an element host records about its process calls to answer whether audio is
// running and which thread processes. Audio runs while a call is under way, while
// the forced flag is set, or while the last call began less than kRunningWindowMs
// ago. Times are 64-bit, so there is no wrap-around, and "a start was recorded" is
// a flag of its own, so tick 0 is an ordinary time.
class AudioActivity {
public:
    static constexpr uint64_t kRunningWindowMs = 2500;

    // Audio thread, at the start of a process call; real-time safe. Also records the
    // calling thread as the processing thread.
    void BeginProcessCall(uint64_t nowMs);
    // Audio thread, at the end of the call; real-time safe.
    void EndProcessCall();

    // Any thread; real-time safe.
    bool IsRunning(uint64_t nowMs) const;
    bool IsProcessCallUnderWay() const { return callsUnderWay_.load(std::memory_order_acquire) > 0; }
    void SetForced(bool forced) { forced_.store(forced, std::memory_order_release); }
    bool IsForced() const { return forced_.load(std::memory_order_acquire); }

    // The processing thread is the one that began the last process call, or the one
    // recorded here (a host that serves processing-side requests on another thread).
    // Any thread; real-time safe.
    void RecordProcessingThread();
    bool IsProcessingThread() const;

private:
    std::atomic<int32_t> callsUnderWay_ {0};
    std::atomic<bool> forced_ {false};
    std::atomic<uint64_t> lastStartMs_ {0};
    std::atomic<bool> startRecorded_ {false};
    std::atomic<std::thread::id> processingThread_ {};
    std::atomic<bool> threadRecorded_ {false};
};

} // namespace DSP
