/*
 * Times audio buffers, logs the results and records an alert when one takes too large a share of
 * its playing time. StartBuffer and EndBuffer bracket the work on the measuring thread, and
 * atomics pass log entries and alerts to readers. The registry holds the shared settings and a
 * list of profilers that it does not own, pushing changes to them under its mutex. Profilers with
 * a group keep their own alert settings.
 */
#include "dsp/element/BufferProfiler.h"

#include "kvbase/util/Timer.h"
#include "kvbase/util/io/ConfigFile.h"

#include <algorithm>
#include <bit>

namespace DSP {

namespace {

constexpr const char* kLoggingValue = "EnablePerfLogging";
constexpr const char* kThresholdValue = "DropoutThreshold";
constexpr const char* kAlertsValue = "DropoutAlerts";

String Key(const String& name)
{
    return name.Trimmed().ToLower();
}

} // namespace

BufferProfiler::BufferProfiler(const String& name, std::optional<uint32_t> group, std::optional<float> sampleRate,
                               std::optional<String> parent, BufferProfilerRegistry* registry,
                               const BufferProfilerClock* clock)
    : name_(name), group_(group), parent_(std::move(parent)),
      registry_(registry ? registry : &BufferProfilerRegistry::Instance()), clock_(clock)
{
    if (sampleRate)
        SetSamplingRate(*sampleRate);
    // The log is allocated here, so measuring never has to allocate.
    if (registry_->IsLoggingEnabled() && capacity_ < kLogCapacity) {
        log_ = std::make_unique<std::atomic<uint64_t>[]>(kLogCapacity);
        capacity_ = kLogCapacity;
    }
    // Alert settings must be in place before UpdateActive, which reads alertsOn_.
    if (registry_->Register(this) && !group_)
        SetAlertsOn(registry_->GetDropoutAlerts(), registry_->GetDropoutThreshold());
    UpdateActive();
}

BufferProfiler::~BufferProfiler()
{
    registry_->Unregister(this);
}

void BufferProfiler::SetSamplingRate(float sampleRate)
{
    // Written as a negation so NaN is caught along with zero and negative rates. Without a rate,
    // EndBuffer skips the dropout check.
    if (!(sampleRate > 0.0f)) {
        sampleRate_.reset();
        period_ = 0.0f;
        return;
    }
    if (sampleRate_ && *sampleRate_ == sampleRate)
        return;
    sampleRate_ = sampleRate;
    period_ = 1.0f / sampleRate;
}

void BufferProfiler::UpdateActive()
{
    // Pausing silences logging only; a profiler with alerts on keeps measuring.
    const bool on = (registry_->IsLoggingEnabled() && !registry_->IsPaused()) ||
                    alertsOn_.load(std::memory_order_acquire);
    active_.store(on, std::memory_order_release);
}

void BufferProfiler::SetAlertsOn(bool on, float threshold)
{
    threshold_.store(threshold, std::memory_order_relaxed);
    alertsOn_.store(on, std::memory_order_release);
    // Re-arms the alert: RecordAlert ignores further dropouts until this flag is cleared.
    alertRecorded_.store(false, std::memory_order_release);
}

void BufferProfiler::StartBuffer(uint32_t samples, bool startClock)
{
    // A second start before the end is ignored, so the first one's time and sample count stand.
    if (!active_.load(std::memory_order_acquire) || measuring_)
        return;
    current_ = Result {};
    currentSamples_ = samples;
    measuring_ = true;
    if (startClock) {
        startSeconds_ = clock_ ? clock_->Seconds() : Util::GetPerformanceSeconds();
        clockRunning_ = true;
    }
}

void BufferProfiler::EndBuffer()
{
    if (!measuring_)
        return;
    if (clockRunning_) {
        const double now = clock_ ? clock_->Seconds() : Util::GetPerformanceSeconds();
        // Subtracted in double before narrowing, because a large clock reading in float would lose
        // the short interval.
        current_.elapsed += float(now - startSeconds_);
        clockRunning_ = false;
    }
    current_.samples = currentSamples_;
    // The clear is carried out here, not in ClearLogs, so that count_ is written by the measuring
    // thread alone. This buffer then becomes the first entry.
    if (clearPending_.exchange(false, std::memory_order_acq_rel))
        count_.store(0, std::memory_order_release);
    const float threshold = threshold_.load(std::memory_order_relaxed);
    // The threshold is a percentage of the buffer's duration: 480 samples at 48000 Hz last 10 ms,
    // so 85 raises an alert from 8.5 ms.
    if (sampleRate_ && currentSamples_ > 0 && current_.elapsed >= float(currentSamples_) * period_ * threshold * 0.01f)
        RecordAlert(current_.elapsed, currentSamples_);
    const uint32_t count = count_.load(std::memory_order_relaxed);
    if (count < capacity_) {
        // The entry is stored before the count is released, so a reader never counts an unwritten
        // slot. A full log keeps its oldest entries and drops new ones.
        log_[count].store(Pack(current_), std::memory_order_relaxed);
        count_.store(count + 1, std::memory_order_release);
    }
    last_ = current_;
    currentSamples_ = 0;
    measuring_ = false;
}

void BufferProfiler::FlagDropout()
{
    // Blames the last finished buffer, as the current one has no elapsed time yet.
    if (active_.load(std::memory_order_acquire))
        RecordAlert(last_.elapsed, last_.samples);
}

void BufferProfiler::RecordAlert(float elapsed, uint32_t samples)
{
    if (alertRecorded_.load(std::memory_order_acquire))
        return;
    // Both values go in before the flags, so a reader that sees the flags gets this alert's
    // numbers.
    alertElapsed_.store(elapsed, std::memory_order_relaxed);
    alertSamples_.store(samples, std::memory_order_relaxed);
    alertPending_.store(true, std::memory_order_release);
    alertRecorded_.store(true, std::memory_order_release);
}

std::optional<BufferProfiler::Alert> BufferProfiler::GetRecordedAlert() const
{
    if (!alertRecorded_.load(std::memory_order_acquire) || !alertPending_.load(std::memory_order_acquire))
        return std::nullopt;
    return Alert {alertElapsed_.load(std::memory_order_relaxed), alertSamples_.load(std::memory_order_relaxed)};
}

bool BufferProfiler::CopyLog(std::vector<Result>& out) const
{
    const uint32_t count = count_.load(std::memory_order_acquire);
    out.clear();
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(Unpack(log_[i].load(std::memory_order_relaxed)));
    // False means the log is full and later buffers may be absent from the copy.
    return count < kLogCapacity;
}

uint64_t BufferProfiler::Pack(const Result& r)
{
    // One 64-bit word lets an entry be stored and read whole: 1.0 s and 512 samples pack to
    // 0x000002003F800000.
    return uint64_t(std::bit_cast<uint32_t>(r.elapsed)) | (uint64_t(r.samples) << 32);
}

BufferProfiler::Result BufferProfiler::Unpack(uint64_t bits)
{
    return Result {std::bit_cast<float>(uint32_t(bits)), uint32_t(bits >> 32)};
}

BufferProfilerRegistry& BufferProfilerRegistry::Instance()
{
    static BufferProfilerRegistry registry(std::make_unique<Util::ConfigFile>(String("SOFTWARE/Tolvane")));
    return registry;
}

BufferProfilerRegistry::BufferProfilerRegistry(std::unique_ptr<Util::ConfigFile> store)
    : store_(std::move(store)), loggingEnabled_(store_->GetInt(kLoggingValue, 0) != 0),
      threshold_(store_->GetFloat(kThresholdValue, 85.0f)), alerts_(store_->GetInt(kAlertsValue, 0) != 0)
{
}

BufferProfilerRegistry::~BufferProfilerRegistry() = default;

bool BufferProfilerRegistry::Register(BufferProfiler* profiler)
{
    std::lock_guard lock(mutex_);
    // Refusing a duplicate keeps one entry per profiler.
    if (std::find(profilers_.begin(), profilers_.end(), profiler) != profilers_.end())
        return false;
    profilers_.push_back(profiler);
    return true;
}

void BufferProfilerRegistry::Unregister(BufferProfiler* profiler)
{
    std::lock_guard lock(mutex_);
    std::erase(profilers_, profiler);
}

size_t BufferProfilerRegistry::GetProfilerCount() const
{
    std::lock_guard lock(mutex_);
    return profilers_.size();
}

BufferProfiler* BufferProfilerRegistry::GetProfiler(size_t index) const
{
    std::lock_guard lock(mutex_);
    // The lock covers the lookup only; the caller must make sure the profiler outlives its use of
    // the pointer.
    return index < profilers_.size() ? profilers_[index] : nullptr;
}

BufferProfiler* BufferProfilerRegistry::FindByName(const String& name) const
{
    // Names match regardless of case and surrounding spaces, and the earliest registered match
    // wins.
    const String key = Key(name);
    std::lock_guard lock(mutex_);
    for (BufferProfiler* p : profilers_)
        if (Key(p->GetName()) == key)
            return p;
    return nullptr;
}

void BufferProfilerRegistry::ClearLogs()
{
    std::lock_guard lock(mutex_);
    for (BufferProfiler* p : profilers_)
        p->clearPending_.store(true, std::memory_order_release);
}

void BufferProfilerRegistry::SetLoggingEnabled(bool on)
{
    // Only the stored setting changes; loggingEnabled_ keeps the value read at construction.
    store_->SetInt(kLoggingValue, on ? 1 : 0);
}

void BufferProfilerRegistry::SetPaused(bool paused)
{
    // Set before the loop, since UpdateActive reads the paused state back from the registry.
    paused_.store(paused, std::memory_order_release);
    std::lock_guard lock(mutex_);
    for (BufferProfiler* p : profilers_)
        p->UpdateActive();
}

void BufferProfilerRegistry::SetDropoutThreshold(float percent)
{
    if (percent == threshold_)
        return;
    threshold_ = percent;
    {
        std::lock_guard lock(mutex_);
        for (BufferProfiler* p : profilers_)
            if (!p->group_)
                p->threshold_.store(percent, std::memory_order_relaxed);
    }
    store_->SetFloat(kThresholdValue, percent);
}

void BufferProfilerRegistry::SetDropoutAlerts(bool on)
{
    if (on == alerts_)
        return;
    alerts_ = on;
    {
        std::lock_guard lock(mutex_);
        for (BufferProfiler* p : profilers_) {
            if (p->group_)
                continue;
            // Switching also discards each ungrouped profiler's recorded alert. UpdateActive comes
            // second because it depends on the new alert flag.
            p->SetAlertsOn(on, threshold_);
            p->UpdateActive();
        }
    }
    store_->SetInt(kAlertsValue, on ? 1 : 0);
}

} // namespace DSP
