#pragma once

#include "vesk/meter/MeterDSPHolder.h"
#include "vesk/meter/ResultBase.h"

#include "kvbase/util/threads/RealTime.h"

#include <functional>
#include <memory>
#include <vector>

namespace DSP::Meter {

// The preallocated results of one meter: a free list and a ready list of
// pointers into one array. The audio thread takes and publishes; the UI thread
// refills only under the host's processing lock, so the two never meet.
template <typename T> class MeterResultManager {
public:
    using Initializer = std::function<void(T*)>;

    MeterResultManager(MeterDSPHolder* holder, Initializer initializer)
        : holder_(holder), initializer_(std::move(initializer))
    {
    }
    MeterResultManager(const MeterResultManager&) = delete;
    MeterResultManager& operator=(const MeterResultManager&) = delete;

    // Sizes the pool for count results. The results themselves wait for the first
    // subscriber (EnsureResults): a meter nobody watches takes none, and an instance
    // has over a hundred meters. UI thread, before any subscriber.
    void CreatePool(uint32_t count)
    {
        results_.reset();
        count_ = count;
        free_.clear();
        ready_.clear();
    }

    // Makes the results and reserves both lists once; true when it made them. The
    // audio thread reaches results only through the free list, which AllocateResults
    // fills, so this runs outside the processing lock. UI thread, while nobody
    // subscribes.
    bool EnsureResults()
    {
        if (results_ || count_ == 0)
            return false;
        results_ = std::make_unique<T[]>(count_);
        free_.reserve(count_);
        ready_.reserve(count_);
        return true;
    }

    // Empties both lists and puts every result back on the free list, initialized,
    // in array order. Under the processing lock (or before processing starts).
    void AllocateResults()
    {
        free_.clear();
        ready_.clear();
        if (!results_)
            return;
        for (uint32_t i = 0; i < count_; ++i) {
            T* result = &results_[i];
            if (initializer_)
                initializer_(result);
            result->source = holder_;
            free_.push_back(result);
        }
        ready_.reserve(free_.size());
    }

    // The last free result with its flags cleared, or null when the pool is dry.
    // Audio thread; real-time safe.
    T* AcquireResult() KV_REALTIME
    {
        if (free_.empty())
            return nullptr;
        T* result = free_.back();
        free_.pop_back();
        result->positionStamped = false;
        result->tempoKnown = false;
        return result;
    }

    // Stamps the result's stream position unless it has one and queues it for the
    // UI. The fallback position already counts the block offset, so only a
    // transport position gets it added. Audio thread; real-time safe.
    void PublishResult(T* result, uint32_t inBlockOffset, bool offsetValid) KV_REALTIME
    {
        if (!result->positionStamped) {
            ElementHost* host = holder_->GetHost();
            const checked_value<int64_t> transport = host->GetHostSamplePosition();
            uint64_t position;
            if (transport.IsValid() && transport.Value() != 0)
                position = static_cast<uint64_t>(transport.Value()) + host->GetSubBlockOffset();
            else
                position = static_cast<uint64_t>(host->GetStreamPosition());
            position += holder_->GetFrameOffset();
            if (offsetValid)
                position += inBlockOffset;
            result->position = position;
            result->positionStamped = true;
        }
        ready_.push_back(result);
    }

    // Back from a delivered batch. Audio thread; real-time safe.
    void ReturnResults(std::vector<T*>& delivered) KV_REALTIME
    {
        for (T* result : delivered)
            free_.push_back(result);
        delivered.clear();
    }
    // Moves the ready results into the batch, oldest first. Audio thread; real-time safe.
    void TakeReady(std::vector<T*>& batch) KV_REALTIME
    {
        for (T* result : ready_)
            batch.push_back(result);
        ready_.clear();
    }

    uint32_t GetCount() const { return count_; }
    // Null until the first subscriber.
    T* GetResults() { return results_.get(); }
    // The audio thread's lists; read them only where that thread cannot run.
    std::vector<T*>& GetFreeList() { return free_; }
    std::vector<T*>& GetReadyList() { return ready_; }

private:
    MeterDSPHolder* holder_;
    Initializer initializer_;
    uint32_t count_ = 0;
    std::vector<T*> free_;
    std::vector<T*> ready_;
    std::unique_ptr<T[]> results_;
};

} // namespace DSP::Meter
