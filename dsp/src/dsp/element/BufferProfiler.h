#pragma once

#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/RealTime.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Util {
class ConfigFile;
}

namespace DSP {

class BufferProfilerRegistry;

// The seconds a profiler reads at each end of a bracket; tests hand in one they step.
class BufferProfilerClock {
public:
    virtual ~BufferProfilerClock() = default;
    virtual double Seconds() const KV_REALTIME = 0;
};

// Measures the time each buffer takes against the time it stands for. The brackets run on
// the processing thread and are real-time safe; everything else is for the UI thread.
class BufferProfiler {
public:
    struct Result {
        float elapsed = 0.0f; // seconds; -1 marks a discarded measurement
        uint32_t samples = 0;
    };
    struct Alert {
        float elapsed = 0.0f;
        uint32_t samples = 0;
    };
    static constexpr uint32_t kLogCapacity = 10000;

    // Without a registry the process's own is used; without a clock the monotonic one.
    explicit BufferProfiler(const String& name, std::optional<uint32_t> group = std::nullopt,
                            std::optional<float> sampleRate = std::nullopt, std::optional<String> parent = std::nullopt,
                            BufferProfilerRegistry* registry = nullptr, const BufferProfilerClock* clock = nullptr);
    ~BufferProfiler();
    BufferProfiler(const BufferProfiler&) = delete;
    BufferProfiler& operator=(const BufferProfiler&) = delete;

    // Configuration thread; nothing when the same rate is stored. 0 or less means unknown.
    void SetSamplingRate(float sampleRate);

    void StartBuffer(uint32_t samples, bool startClock = true) KV_REALTIME;
    void EndBuffer() KV_REALTIME;
    // A dropout the driver reported: recorded as an alert the way a slow buffer is.
    void FlagDropout() KV_REALTIME;

    // The finished entries; false when the log is full (later buffers were dropped).
    bool CopyLog(std::vector<Result>& out) const;
    size_t GetLogCapacity() const { return capacity_; }

    const String& GetName() const { return name_; }
    const std::optional<String>& GetParent() const { return parent_; }
    std::optional<uint32_t> GetGroup() const { return group_; }
    std::optional<float> GetSampleRate() const { return sampleRate_; }
    bool IsActive() const { return active_.load(std::memory_order_acquire); }
    bool IsMeasuring() const { return measuring_; }
    // The first slow buffer since alerts were last switched, if any.
    std::optional<Alert> GetRecordedAlert() const;

    void UpdateActive();

private:
    friend class BufferProfilerRegistry;

    static uint64_t Pack(const Result& r);
    static Result Unpack(uint64_t bits);
    void SetAlertsOn(bool on, float threshold);
    void RecordAlert(float elapsed, uint32_t samples) KV_REALTIME;

    String name_;
    std::optional<uint32_t> group_;
    std::optional<String> parent_;
    BufferProfilerRegistry* registry_;
    const BufferProfilerClock* clock_;
    std::atomic<bool> active_ {false};
    std::optional<float> sampleRate_;
    float period_ = 0.0f;
    // Entries are whole 64-bit words, so a copy racing an append reads each one old or new.
    std::unique_ptr<std::atomic<uint64_t>[]> log_;
    size_t capacity_ = 0;
    std::atomic<uint32_t> count_ {0};
    std::atomic<bool> clearPending_ {false};
    double startSeconds_ = 0.0;
    bool clockRunning_ = false;
    uint32_t currentSamples_ = 0;
    bool measuring_ = false;
    Result current_;
    Result last_;
    std::atomic<float> threshold_ {85.0f};
    std::atomic<bool> alertsOn_ {false};
    std::atomic<bool> alertRecorded_ {false};
    std::atomic<bool> alertPending_ {false};
    std::atomic<float> alertElapsed_ {0.0f};
    std::atomic<uint32_t> alertSamples_ {0};
};

// Every profiler of the process and the three profiler settings. UI thread.
class BufferProfilerRegistry {
public:
    // The process's registry, created on first use from "SOFTWARE/Tolvane".
    static BufferProfilerRegistry& Instance();
    // Reads the settings from store, which is kept for the writes.
    explicit BufferProfilerRegistry(std::unique_ptr<Util::ConfigFile> store);
    ~BufferProfilerRegistry();
    BufferProfilerRegistry(const BufferProfilerRegistry&) = delete;
    BufferProfilerRegistry& operator=(const BufferProfilerRegistry&) = delete;

    size_t GetProfilerCount() const;
    BufferProfiler* GetProfiler(size_t index) const;
    BufferProfiler* FindByName(const String& name) const;

    bool IsLoggingEnabled() const { return loggingEnabled_; }
    bool IsPaused() const { return paused_.load(std::memory_order_acquire); }
    float GetDropoutThreshold() const { return threshold_; }
    bool GetDropoutAlerts() const { return alerts_; }

    void ClearLogs();
    // Written to the settings only: a new registry and profiler see it.
    void SetLoggingEnabled(bool on);
    void SetPaused(bool paused);
    void SetDropoutThreshold(float percent);
    void SetDropoutAlerts(bool on);

private:
    friend class BufferProfiler;
    bool Register(BufferProfiler* profiler);
    void Unregister(BufferProfiler* profiler);

    std::unique_ptr<Util::ConfigFile> store_;
    bool loggingEnabled_;
    std::atomic<bool> paused_ {false};
    mutable std::mutex mutex_;
    std::vector<BufferProfiler*> profilers_;
    float threshold_;
    bool alerts_;
};

} // namespace DSP
