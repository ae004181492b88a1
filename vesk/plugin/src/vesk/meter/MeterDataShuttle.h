#pragma once

#include "dsp/element/DSPCommand.h"

#include "kvbase/util/threads/RealTime.h"

#include <atomic>
#include <memory>
#include <vector>

namespace DSP::Meter {

template <typename T> class MeterResultDelegate;

// The command that carries one meter's results to the UI and the consumed ones
// back. It bounces between the element's process and UI FIFOs while its meter has
// subscribers; once retired it touches neither delegate nor pool again and the
// element deletes it on the UI thread. A shuttle made while the pool could not be
// refilled starts unarmed: its first processing step only marks that the audio
// thread has seen publishing off, and its UI step after that refills the pool and
// starts publishing.
template <typename T> class MeterDataShuttle final : public DSPCommand {
public:
    MeterDataShuttle(MeterResultDelegate<T>* delegate, uint32_t capacity, std::shared_ptr<std::atomic<bool>> alive,
                     bool armed = true)
        : delegate_(delegate), alive_(std::move(alive)), armed_(armed)
    {
        results_.reserve(capacity);
    }

    // Returns the last batch to the pool and takes the ready results. The
    // processing side, under the processing lock; real-time safe.
    bool ExecuteOnProcessing() KV_REALTIME override
    {
        if (!alive_->load(std::memory_order_acquire))
            return false;
        if (!armed_.load(std::memory_order_acquire)) {
            passedProcessing_.store(true, std::memory_order_release);
            return true;
        }
        auto& manager = delegate_->GetManager();
        manager.ReturnResults(results_);
        manager.TakeReady(results_);
        return true;
    }

    // Delivers the batch. UI thread.
    bool ExecuteOnUI() override
    {
        if (!alive_->load(std::memory_order_acquire))
            return false;
        if (!armed_.load(std::memory_order_acquire)) {
            if (passedProcessing_.load(std::memory_order_acquire)) {
                delegate_->StartPublishing();
                armed_.store(true, std::memory_order_release);
            }
            return true;
        }
        if (!results_.empty())
            delegate_->DeliverResults(this, results_);
        return true;
    }

    bool IsAlive() const override { return DSPCommand::IsAlive() && alive_->load(std::memory_order_acquire); }

    // The batch last taken; the UI may read it until the next processing step.
    const std::vector<T*>& GetResults() const { return results_; }

private:
    MeterResultDelegate<T>* delegate_;
    std::shared_ptr<std::atomic<bool>> alive_;
    std::atomic<bool> armed_;
    std::atomic<bool> passedProcessing_ {false};
    std::vector<T*> results_;
};

} // namespace DSP::Meter
