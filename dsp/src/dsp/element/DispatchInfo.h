#pragma once

#include "dsp/element/ChangeOrigin.h"

#include "kvbase/util/ValueRange.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace DSP {

class DSPCommandMailbox;

// The thread-crossing record of one parameter.
class DispatchInfoBase {
public:
    virtual ~DispatchInfoBase() = default;
    // UI thread: takes a processing-side change into the UI copy; true when it did.
    virtual bool Poll() = 0;
    // UI thread: announces what the last Poll took in.
    virtual void Notify() = 0;
    // Calls the processing notifier and the listeners with the stored value.
    // While the element is being built.
    virtual void Republish() = 0;
};

// Two copies of one parameter value: the storage the element's processing code
// reads (a member of the element) and the UI side's copy. A UI change travels to
// the processing side as a DispatcherCommand; a processing change is found by the
// UI side's Poll, which stays silent while UI commands are still on their way.
// The storage is only ever written by the processing side; both sides reach it
// through atomic operations, so the UI side may read it at any time.
template <typename T> class DispatchInfo final : public DispatchInfoBase {
public:
    static_assert(std::atomic_ref<T>::is_always_lock_free);

    // (value, origin tag, origin side)
    using Notifier = std::function<void(T, int32_t, int32_t)>;
    // (side, value, origin tag, origin side)
    using Listener = std::function<void(int32_t, T, int32_t, int32_t)>;
    using HostNotifier = std::function<void(T)>;
    using ChangedSignal = boost::signals2::signal<void(const T&)>;

    // While the element is being built. The storage must be suitably aligned for
    // atomic access (any naturally aligned member is).
    DispatchInfo(T* storage, value_range<T> range, Notifier processingNotifier, Notifier uiNotifier,
                 DSPCommandMailbox* mailbox);
    ~DispatchInfo() override;
    DispatchInfo(const DispatchInfo&) = delete;
    DispatchInfo& operator=(const DispatchInfo&) = delete;

    // The one entry for writes. Side 1: UI thread; posts a command (allocates).
    // Side 0: processing thread (or the poster under the processing lock);
    // real-time safe when the listeners and the notifier are. Answers whether the
    // value changed. A NaN is refused.
    bool Set(int32_t side, T value, int32_t tag, int32_t originSide);
    // Side 1: the UI copy, UI thread. Side 0: the storage; any thread, real-time safe.
    T GetValue(int32_t side) const;

    bool Poll() override;
    void Notify() override;
    void Republish() override;

    // While the element is being built.
    void SetHostNotifier(HostNotifier notifier) { hostNotifier_ = std::move(notifier); }
    void AddListener(Listener listener);

    // Commands posted and not yet executed. Any thread; real-time safe.
    int32_t GetPendingCount() const { return pending_.load(std::memory_order_acquire); }
    // The origin of the last processing-side change. Any thread; real-time safe.
    ChangeOrigin GetLastOrigin() const;
    value_range<T> GetRange() const { return range_; }
    const std::shared_ptr<ChangedSignal>& GetChangedSignal() const { return changedSignal_; }
    bool IsDirty() const { return dirty_; }

    // Called by a DispatcherCommand once its value is stored. The processing side;
    // real-time safe.
    void CompletePendingCommand() { pending_.fetch_sub(1, std::memory_order_acq_rel); }

private:
    T Clamp(T value) const;
    T LoadStorage() const { return std::atomic_ref<T>(*storage_).load(std::memory_order_acquire); }
    void StoreStorage(T value) { std::atomic_ref<T>(*storage_).store(value, std::memory_order_release); }

    std::atomic<int32_t> pending_ {0};
    T* storage_;
    // tag in the low half, side in the high half
    std::atomic<uint64_t> lastOrigin_ {0};
    T uiValue_;
    value_range<T> range_;
    Notifier processingNotifier_;
    Notifier uiNotifier_;
    std::vector<Listener> listeners_;
    HostNotifier hostNotifier_;
    DSPCommandMailbox* mailbox_;
    std::shared_ptr<ChangedSignal> changedSignal_;
    bool dirty_ = false;
};

extern template class DispatchInfo<float>;
extern template class DispatchInfo<bool>;
extern template class DispatchInfo<unsigned>;

} // namespace DSP
