#pragma once

#include "vesk/meter/MeterDSPHolder.h"
#include "vesk/meter/MeterResultDelegateBase.h"
#include "vesk/meter/MeterResultManager.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/threads/CriticalSection.h"
#include "kvbase/util/threads/RealTime.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <memory>
#include <vector>

namespace DSP::Meter {

template <typename T> class MeterDataShuttle;

// The named access point of one meter, owned by the element that measures. The
// element publishes through Update on the audio thread; subscribers (sentries)
// receive batches through resultsSignal on the UI thread. While nobody
// subscribes, Update returns at once and no shuttle exists.
//
// Subscribing and unsubscribing never wait for the processing lock: they run
// on the UI thread, often under the UI lock, which is never held while waiting
// for the processing lock. The pool is refilled on the UI thread once a new
// shuttle has passed a processing step with publishing off: from then on the
// audio thread leaves the lists alone until publishing starts again.
template <typename T> class MeterResultDelegate : public MeterResultDelegateBase {
public:
    using Batch = std::vector<T*>;
    using ResultsSignal = boost::signals2::signal<void(MeterDSPHolder*, const Batch&)>;
    using DestroyedSignal = boost::signals2::signal<void()>;
    using Initializer = typename MeterResultManager<T>::Initializer;

    // Builds the delegate for the element and registers it in the element's
    // meter-delegate map. While the element is being built.
    template <typename E>
    static std::shared_ptr<MeterResultDelegate> Create(E* element, const String& name, Initializer initializer = {})
    {
        std::shared_ptr<MeterResultDelegate> delegate(new MeterResultDelegate(
            std::make_unique<MeterDSPHolderImpl<E>>(element, std::make_shared<const String>(name)), name,
            std::move(initializer)));
        element->RegisterMeterDelegate(name, delegate);
        return delegate;
    }

    MeterResultDelegate(std::unique_ptr<MeterDSPHolder> holder, const String& name, Initializer initializer)
        : resultInitializer_(initializer), holder_(std::move(holder)), name_(std::make_shared<const String>(name))
    {
        manager_ = std::make_shared<MeterResultManager<T>>(holder_.get(), std::move(initializer));
        manager_->CreatePool(GetResultCount());
    }

    MeterResultDelegate(const MeterResultDelegate&) = delete;
    MeterResultDelegate& operator=(const MeterResultDelegate&) = delete;

    // Retires the shuttle and empties the lists; the pool is not refilled, since
    // the initializer may belong to an element that is already gone (the element's
    // delegate map outlives the element's own parts). UI thread.
    ~MeterResultDelegate() override
    {
        {
            Atomic::ScopedLock lock(holder_->GetHost()->GetProcessingLock());
            RetireShuttle();
            manager_->GetFreeList().clear();
            manager_->GetReadyList().clear();
        }
        destroyedSignal_();
    }

    // The pool size a probe result asks for. UI thread.
    virtual uint32_t GetResultCount()
    {
        T probe;
        if (resultInitializer_)
            resultInitializer_(&probe);
        probe.source = holder_.get();
        return PoolCountForResultSize(probe.GetSize());
    }
    // Once, when the first subscriber makes the results. UI thread.
    virtual void OnResultsAllocated(T* /*results*/, uint32_t /*count*/) {}

    // Fires resultsSignal while the element is active. UI thread.
    virtual void DeliverResults(MeterDataShuttle<T>* /*shuttle*/, const Batch& results)
    {
        if (holder_->IsActive(1))
            resultsSignal_(holder_.get(), results);
    }
    // UI thread.
    virtual void PostShuttle(std::unique_ptr<MeterDataShuttle<T>> shuttle)
    {
        if (shuttle_.load(std::memory_order_acquire))
            holder_->PostCommand(std::move(shuttle));
    }

    // Takes a result when one is due, lets fill write its payload (fill(T&)) and
    // publishes it, stamped at the in-block offset when one is given. Audio thread,
    // under the processing lock; real-time safe.
    template <typename Fill> void Update(Fill&& fill, checked_value<uint32_t> inBlockOffset = {}) KV_REALTIME
    {
        if (IsPublishing()) [[unlikely]]
            UpdatePublishing(fill, inBlockOffset);
    }

    // Whether this update takes a result: results are being published and the
    // publish divisor is due (the update is counted). Audio thread; real-time safe.
    bool IsDue() KV_REALTIME
    {
        if (!IsPublishing())
            return false;
        return ++updateCounter_ % publishDivisor_ == 0;
    }
    // Whether the audio thread may take and publish results: someone subscribes and
    // the pool has been refilled for them. Any thread; real-time safe.
    bool IsPublishing() const KV_REALTIME { return publishing_.load(std::memory_order_acquire); }

    // Refills the pool and starts publishing. UI thread, from the shuttle's UI step
    // once the audio thread no longer touches the lists.
    void StartPublishing()
    {
        manager_->AllocateResults();
        publishing_.store(true, std::memory_order_release);
    }

    // Results are taken on every divisor-th update (1 and up). Before processing starts.
    void SetPublishDivisor(uint32_t divisor) { publishDivisor_ = divisor == 0 ? 1 : divisor; }
    uint32_t GetPublishDivisor() const { return publishDivisor_; }

    // The sentry's side. UI thread.
    void Subscribe();
    void Unsubscribe();

    const String& GetMeterName() const override { return *name_; }
    ResultsSignal& GetResultsSignal() { return resultsSignal_; }
    DestroyedSignal& GetDestroyedSignal() { return destroyedSignal_; }
    MeterDSPHolder* GetHolder() { return holder_.get(); }
    MeterResultManager<T>& GetManager() { return *manager_; }
    // Any thread.
    int32_t GetSubscriberCount() const { return subscriberCount_.load(std::memory_order_acquire); }
    MeterDataShuttle<T>* GetShuttle() const { return shuttle_.load(std::memory_order_acquire); }

private:
    // Update's counting and publishing, out of line: the callers' per-sample loops then
    // hold only the flag test, and keep their own values in registers.
    template <typename Fill>
    [[gnu::noinline]] void UpdatePublishing(Fill& fill, checked_value<uint32_t> inBlockOffset) KV_REALTIME
    {
        if (++updateCounter_ % publishDivisor_ != 0)
            return;
        T* result = manager_->AcquireResult();
        if (result == nullptr)
            return;
        fill(*result);
        manager_->PublishResult(result, inBlockOffset.ValueOr(0), inBlockOffset.IsValid());
    }

    // UI thread (or under the processing lock, when the delegate goes).
    void RetireShuttle();

    ResultsSignal resultsSignal_;
    DestroyedSignal destroyedSignal_;
    std::shared_ptr<MeterResultManager<T>> manager_;
    std::atomic<MeterDataShuttle<T>*> shuttle_ {nullptr};
    // Shared with the circulating shuttle: false once it is retired, so a dead
    // shuttle never reaches back into a delegate that may be gone.
    std::shared_ptr<std::atomic<bool>> shuttleAlive_;
    Initializer resultInitializer_;
    std::unique_ptr<MeterDSPHolder> holder_;
    std::shared_ptr<const String> name_;
    std::atomic<int32_t> subscriberCount_ {0};
    std::atomic<bool> publishing_ {false};
    uint32_t publishDivisor_ = 1;
    uint32_t updateCounter_ = 0;
};

} // namespace DSP::Meter

#include "vesk/meter/MeterDataShuttle.h"

namespace DSP::Meter {

template <typename T> void MeterResultDelegate<T>::Subscribe()
{
    if (subscriberCount_.fetch_add(1, std::memory_order_acq_rel) != 0 || shuttle_.load() != nullptr)
        return;
    // With the processing lock free the pool is refilled now and this block's results are
    // published; otherwise the new shuttle arms itself: its first processing step proves that
    // the audio thread is done with the lists, and its UI step then refills them. Either way
    // this thread never waits for the lock. Nothing has published before the first
    // subscription, so its results are made here, outside the lock.
    if (manager_->EnsureResults())
        OnResultsAllocated(manager_->GetResults(), manager_->GetCount());
    bool refilled = false;
    {
        const Atomic::ScopedLock lock(holder_->GetHost()->GetProcessingLock(), Atomic::ScopedLock::Try);
        if (lock.IsHeld()) {
            manager_->AllocateResults();
            publishing_.store(true, std::memory_order_release);
            refilled = true;
        }
    }
    auto alive = std::make_shared<std::atomic<bool>>(true);
    auto owned = std::make_unique<MeterDataShuttle<T>>(this, manager_->GetCount(), alive, refilled);
    shuttleAlive_ = std::move(alive);
    shuttle_.store(owned.get(), std::memory_order_release); // an observer: the element owns it once posted
    PostShuttle(std::move(owned));
}

template <typename T> void MeterResultDelegate<T>::Unsubscribe()
{
    if (subscriberCount_.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // A result the audio thread takes in the block that sees this is left where it lies: the
    // next subscription refills the pool before it publishes again.
    publishing_.store(false, std::memory_order_release);
    RetireShuttle();
}

template <typename T> void MeterResultDelegate<T>::RetireShuttle()
{
    if (shuttleAlive_)
        shuttleAlive_->store(false, std::memory_order_release);
    shuttleAlive_.reset();
    shuttle_.store(nullptr, std::memory_order_release);
}

} // namespace DSP::Meter
