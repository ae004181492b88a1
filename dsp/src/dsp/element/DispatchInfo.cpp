/*
 * Carries one parameter's value between the UI copy and the storage that processing reads. A
 * UI-side Set changes the copy, sends the value on by notifier or command, and announces it at
 * once. A processing-side Set writes the storage, and the UI learns of it later through Poll and
 * then Notify. The pending count keeps Poll from undoing a UI change: with 0.2 stored and 0.8 just
 * set, it leaves 0.8 alone until the command has run.
 */
#include "dsp/element/DispatchInfo.h"

#include "dsp/element/DSPCommandMailbox.h"
#include "dsp/element/DispatcherCommand.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace DSP {

namespace {

// One word keeps tag and side from being read half old, half new. Tag 2 with side 1 gives
// 0x100000002. The inner uint32_t cast stops a negative tag from spreading its sign into the
// side's half.
uint64_t PackOrigin(int32_t tag, int32_t side)
{
    return uint64_t(uint32_t(tag)) | (uint64_t(uint32_t(side)) << 32);
}

} // namespace

template <typename T>
DispatchInfo<T>::DispatchInfo(T* storage, value_range<T> range, Notifier processingNotifier, Notifier uiNotifier,
                              DSPCommandMailbox* mailbox)
    : storage_(storage), uiValue_(LoadStorage()), range_(range), processingNotifier_(std::move(processingNotifier)),
      uiNotifier_(std::move(uiNotifier)), mailbox_(mailbox), changedSignal_(std::make_shared<ChangedSignal>())
{
}

template <typename T> DispatchInfo<T>::~DispatchInfo() = default;

template <typename T> T DispatchInfo<T>::Clamp(T value) const
{
    if (value < range_.first)
        return range_.first;
    if (value > range_.last)
        return range_.last;
    return value;
}

template <typename T> bool DispatchInfo<T>::Set(int32_t side, T value, int32_t tag, int32_t originSide)
{
    if constexpr (std::is_floating_point_v<T>) {
        // A NaN passes every clamp and never equals itself: it would reach the audio
        // code and be announced again at every poll.
        if (std::isnan(value))
            return false;
    }
    value = Clamp(value);
    // Listeners run before the comparison, so they also hear values that change nothing: with a
    // range of 0 to 1 and 1 held, Set(1.5) reports 1 to them and returns false.
    for (const Listener& listener : listeners_)
        listener(side, value, tag, originSide);

    if (side != ChangeOrigin::kSideProcessing) {
        if (value == uiValue_)
            return false;
        uiValue_ = value;
        if (uiNotifier_) {
            uiNotifier_(value, tag, originSide);
        } else if (mailbox_) {
            auto command = std::make_unique<DispatcherCommand<T>>(this, value, ChangeOrigin {tag, originSide});
            // Counted before posting: the mailbox may run the command at once.
            pending_.fetch_add(1, std::memory_order_acq_rel);
            mailbox_->PostCommand(std::move(command));
        }
        // A copy, so that a slot calling Set again does not alter what later slots and the host
        // receive.
        const T announced = uiValue_;
        (*changedSignal_)(announced);
        if (hostNotifier_ && tag != ChangeOrigin::kTagHost)
            hostNotifier_(announced);
        return true;
    }

    if (value == LoadStorage())
        return false;
    // The origin goes first so that a UI poll that sees the new value also sees its origin.
    lastOrigin_.store(PackOrigin(tag, originSide), std::memory_order_relaxed);
    // This release store pairs with the acquire load in LoadStorage, which is why the origin can
    // be stored relaxed.
    StoreStorage(value);
    if (processingNotifier_)
        processingNotifier_(value, tag, originSide);
    return true;
}

template <typename T> T DispatchInfo<T>::GetValue(int32_t side) const
{
    return side == ChangeOrigin::kSideProcessing ? LoadStorage() : uiValue_;
}

template <typename T> ChangeOrigin DispatchInfo<T>::GetLastOrigin() const
{
    const uint64_t packed = lastOrigin_.load(std::memory_order_relaxed);
    return ChangeOrigin {int32_t(uint32_t(packed)), int32_t(uint32_t(packed >> 32))};
}

template <typename T> void DispatchInfo<T>::AddListener(Listener listener)
{
    if (listener)
        listeners_.push_back(std::move(listener));
}

template <typename T> bool DispatchInfo<T>::Poll()
{
    // While a UI change is travelling the storage may still hold the older value.
    if (pending_.load(std::memory_order_acquire) != 0)
        return false;
    const T stored = LoadStorage();
    if (stored == uiValue_)
        return false;
    uiValue_ = stored;
    dirty_ = true;
    return true;
}

template <typename T> void DispatchInfo<T>::Notify()
{
    if (!dirty_)
        return;
    // Cleared before the signal, so a change that a slot takes in through Poll stays marked for
    // the next Notify.
    dirty_ = false;
    const T announced = uiValue_;
    (*changedSignal_)(announced);
    if (hostNotifier_ && GetLastOrigin().tag != ChangeOrigin::kTagHost)
        hostNotifier_(announced);
}

// Makes no comparison and leaves the UI copy and changed signal alone; unlike in Set, the notifier
// comes before the listeners.
template <typename T> void DispatchInfo<T>::Republish()
{
    const T stored = LoadStorage();
    if (processingNotifier_)
        processingNotifier_(stored, ChangeOrigin::kTagUser, ChangeOrigin::kSideProcessing);
    for (const Listener& listener : listeners_)
        listener(ChangeOrigin::kSideProcessing, stored, ChangeOrigin::kTagUser, ChangeOrigin::kSideProcessing);
}

// The member definitions are in this source file, so another value type needs its own line here
// and an extern one in the header.
template class DispatchInfo<float>;
template class DispatchInfo<bool>;
template class DispatchInfo<unsigned>;

} // namespace DSP
