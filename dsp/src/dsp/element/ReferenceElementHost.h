#pragma once

#include "dsp/element/AudioActivity.h"
#include "dsp/element/ElementHost.h"
#include "dsp/element/HostTransport.h"

#include "kvbase/util/memory/ScratchPool.h"
#include "kvbase/util/vecmath/FFTPool.h"

#include <atomic>
#include <functional>

namespace DSP {

// The plain element host: the answers of a standalone engine without a plug-in
// host around it. Tests and offline rendering drive elements through it. Whoever
// drives it brackets each process call with BeginProcessCall / EndProcessCall (or a
// ProcessCall scope), which is what makes audio count as running.
class ReferenceElementHost : public ElementHost {
public:
    // Milliseconds of a monotonic clock; the default is MonotonicMilliseconds.
    using Clock = std::function<uint64_t()>;

    explicit ReferenceElementHost(Clock clock = {});
    ~ReferenceElementHost() override;

    // Brackets one process call. Audio thread; real-time safe.
    class ProcessCall {
    public:
        explicit ProcessCall(ReferenceElementHost& host) : host_(host) { host_.BeginProcessCall(); }
        ~ProcessCall() { host_.EndProcessCall(); }
        ProcessCall(const ProcessCall&) = delete;
        ProcessCall& operator=(const ProcessCall&) = delete;

    private:
        ReferenceElementHost& host_;
    };

    // Audio thread; real-time safe.
    void BeginProcessCall();
    void EndProcessCall();
    // Audio counts as running while set. Any thread; real-time safe.
    void SetForcedRunning(bool forced) { activity_.SetForced(forced); }
    // The engine's transport record, which GetTimeInfo copies. The audio thread.
    void SetTimeInfo(const HostTimeInfo& info) { timeInfo_ = info; }
    // The further transport facts (tempo, signature, beats, cycle, values A-E);
    // empty unless set. The audio thread.
    void SetTransport(const HostTransport& transport) { transport_ = transport; }
    // The tempo a program without a host transport of its own plays at, as its user set
    // it (beats per minute). While it is finite and above 0 GetTempo answers it ahead of
    // the transport record's; any other value hands the answer back to the record.
    // Any thread (the editor writes it while the audio thread reads); real-time safe.
    void SetUserTempo(double bpm) { userTempo_.store(bpm, std::memory_order_relaxed); }
    // Any thread; real-time safe.
    uint32_t GetLatencyNotificationCount() const { return latencyNotifications_.load(); }
    // True once after RequestHostRefresh. UI thread; real-time safe.
    bool TakeRefreshRequest() { return refreshRequested_.exchange(false); }
    Util::ScratchPool& GetScratchPool() { return scratch_; }

    void ReserveScratch(uint32_t bytes) override;
    void* AllocateScratch(uint32_t bytes) override;
    void ReleaseScratch(void* block, uint32_t bytes) override;
    uint32_t GetScratchBytesInUse() override;

    void PrepareFFT(uint32_t order) override;
    IPP::FFTState_Float* GetFFT(uint32_t order) override;
    uint8_t* GetFFTWorkBuffer() override;

    bool IsAudioRunning() override;
    Atomic::CriticalSection& GetProcessingLock() override { return lock_; }
    void ReservedNotification(uint32_t /*value*/) override {}
    void NotifyLatencyChanged(int32_t side) override;
    bool IsReconfiguring() override { return reconfiguring_.load(); }
    void SetReconfiguring(bool reconfiguring) override { reconfiguring_.store(reconfiguring); }
    uint32_t IsNotProcessingThread() override;
    bool MayAccessProcessingState() override;
    bool IsTearingDown() override { return true; }
    void OnCommandPosted(Element* /*element*/, DSPCommand* /*command*/) override {}
    void ReleaseCommand(Element* /*element*/, DSPCommand* /*command*/) override {}
    void RequestHostRefresh() override { refreshRequested_.store(true); }
    std::shared_ptr<Util::TaskQueue> GetTaskQueue() override { return tasks_; }
    void SetSubBlockOffset(uint32_t frames) override { subBlockOffset_.store(frames, std::memory_order_relaxed); }
    uint32_t GetSubBlockOffset() override { return subBlockOffset_.load(std::memory_order_relaxed); }
    bool IsEditorOpen() override { return true; }
    void GetTimeInfo(HostTimeInfo& info) override { info = timeInfo_; }
    checked_value<int64_t> GetHostSamplePosition() override { return timeInfo_.samplePosition; }
    void BeginEdit(Element* /*element*/, const String& /*paramName*/) override {}
    void EndEdit(Element* /*element*/, const String& /*paramName*/) override {}
    void PerformEdit(Element* /*element*/, const String& /*paramName*/) override {}
    uint32_t GetPlayState() override { return transport_.GetPlayState(); }
    checked_value<double> GetTempo() override;
    void GetHostCycle(checked_value<bool>& flag, checked_value<double>& first, checked_value<double>& second) override;
    void GetTimeSignature(checked_value<uint32_t>& numerator, checked_value<uint32_t>& denominator) override
    {
        transport_.GetTimeSignature(numerator, denominator);
    }
    checked_value<double> GetHostTransportValueA() override { return transport_.valueA; }
    checked_value<double> GetHostTransportValueB() override { return transport_.valueB; }
    checked_value<double> GetHostTransportValueC() override { return transport_.valueC; }
    checked_value<double> GetFramesToNextBeat() override { return transport_.GetFramesToNextBeat(); }
    checked_value<double> GetHostTransportValueE() override { return transport_.valueE; }

private:
    uint64_t Now() const { return clock_ ? clock_() : MonotonicMilliseconds(); }

    Clock clock_;
    Atomic::CriticalSection lock_;
    Util::ScratchPool scratch_;
    Util::FFTPool fft_;
    std::shared_ptr<Util::TaskQueue> tasks_;
    AudioActivity activity_;
    std::atomic<bool> reconfiguring_ {true};
    std::atomic<bool> refreshRequested_ {false};
    std::atomic<uint32_t> latencyNotifications_ {0};
    std::atomic<uint32_t> subBlockOffset_ {0};
    // A value of its own, needing no order with anything else: relaxed is enough.
    std::atomic<double> userTempo_ {0.0};
    static_assert(std::atomic<double>::is_always_lock_free, "the audio thread reads the tempo without a lock");
    HostTimeInfo timeInfo_;
    HostTransport transport_;
};

} // namespace DSP
