#pragma once

#include "vesk/meter/MeterResultDelegate.h"

#include "kvbase/util/RealTime.h"
#include "kvbase/util/String.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace DSP::Meter {

// One named meter stream of results of type T: a publishing interval in frames, an
// active flag and a preallocated pool of min(512000 / result size, 4096) results.
// Results go out only while the stream is active and subscribed; the meter framework
// adds the subscribers and the queue to the editor, so for now nothing is published.
// Update runs on the processing thread and is real-time safe.
template <typename T>
class MeterResultManager : public MeterResultDelegate {
public:
    explicit MeterResultManager(const String& name)
        : name_(name), pool_(std::min<std::size_t>(512000 / sizeof(T), 4096))
    {
    }
    MeterResultManager(const MeterResultManager&) = delete;
    MeterResultManager& operator=(const MeterResultManager&) = delete;

    const String& GetName() const { return name_; }
    uint32_t GetInterval() const { return interval_; }
    void SetInterval(uint32_t frames) { interval_ = std::max<uint32_t>(frames, 1); }
    bool IsActive() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    bool HasSubscribers() const { return subscribers_ > 0; }
    std::size_t GetPoolSize() const { return pool_.size(); }

    // One frame's value at offset frames into the block.
    void Update(float value, uint32_t offset) KV_REALTIME
    {
        if (++counter_ < interval_)
            return;
        counter_ = 0;
        if (!active_ || !HasSubscribers())
            return;
        T& result = pool_[next_];
        next_ = (next_ + 1) % pool_.size();
        result.value = value;
        result.framesPerResult = interval_;
        PublishResult(result, offset);
    }

private:
    // The framework stamps and queues the result here.
    void PublishResult(T& /*result*/, uint32_t /*offset*/) KV_REALTIME {}

    String name_;
    uint32_t interval_ = 1;
    uint32_t counter_ = 0;
    bool active_ = true;
    int subscribers_ = 0;
    std::vector<T> pool_;
    std::size_t next_ = 0;
};

} // namespace DSP::Meter
