#pragma once

#include "dsp/element/DispatchInfo.h"

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace DSP {

class DSPCommandMailbox;

// The dispatch records of one element, by dispatch index. Records are added while
// the element is being built and never move or go away before the table, so
// parameter objects and commands may point at them. After that the table itself
// is read-only: the processing side indexes it without a lock.
class DispatchTable {
public:
    // The type tag of a record.
    enum Type : int32_t { kFloat = 0, kBool = 1, kUnsigned = 2 };

    explicit DispatchTable(DSPCommandMailbox* mailbox) : mailbox_(mailbox) {}
    DispatchTable(const DispatchTable&) = delete;
    DispatchTable& operator=(const DispatchTable&) = delete;

    // Appends a record whose UI copy is the storage's current value; answers its
    // index. While the element is being built.
    template <typename T>
    uint32_t AddRecord(T* storage, value_range<T> range, typename DispatchInfo<T>::Notifier processingNotifier,
                       typename DispatchInfo<T>::Notifier uiNotifier)
    {
        const uint32_t index = GetRecordCount();
        records_.emplace_back(std::make_unique<DispatchInfo<T>>(storage, range, std::move(processingNotifier),
                                                                std::move(uiNotifier), mailbox_));
        return index;
    }

    // While the element is being built; ignored for a record of another type.
    template <typename T> void SetHostNotifier(uint32_t index, typename DispatchInfo<T>::HostNotifier notifier)
    {
        if (DispatchInfo<T>* record = GetRecord<T>(index))
            record->SetHostNotifier(std::move(notifier));
    }
    // Float records only. While the element is being built.
    void AddListener(uint32_t index, DispatchInfo<float>::Listener listener);

    // Null when the index is out of range or the record holds another type. Any thread.
    template <typename T> DispatchInfo<T>* GetRecord(uint32_t index) const
    {
        if (index >= records_.size())
            return nullptr;
        const auto* record = std::get_if<std::unique_ptr<DispatchInfo<T>>>(&records_[index]);
        return record ? record->get() : nullptr;
    }
    // UI thread.
    template <typename T>
    std::shared_ptr<typename DispatchInfo<T>::ChangedSignal> GetChangedSignal(uint32_t index) const
    {
        DispatchInfo<T>* record = GetRecord<T>(index);
        return record ? record->GetChangedSignal() : nullptr;
    }

    // T{} for a missing record. Side 0: any thread, real-time safe; side 1: UI thread.
    template <typename T> T GetValue(int32_t side, uint32_t index) const
    {
        DispatchInfo<T>* record = GetRecord<T>(index);
        return record ? record->GetValue(side) : T {};
    }
    // Ignored for a missing record. The thread of the side (DispatchInfo::Set).
    template <typename T> bool SetValue(int32_t side, uint32_t index, T value, int32_t tag, int32_t originSide)
    {
        DispatchInfo<T>* record = GetRecord<T>(index);
        return record ? record->Set(side, value, tag, originSide) : false;
    }

    // -1 for an index out of range. Any thread.
    int32_t GetType(uint32_t index) const
    {
        return index < records_.size() ? static_cast<int32_t>(records_[index].index()) : -1;
    }
    uint32_t GetRecordCount() const { return static_cast<uint32_t>(records_.size()); }

    // Every record in index order. UI thread (RepublishAll: while the element is being built).
    bool PollAll();
    void NotifyAll();
    void RepublishAll();

private:
    // Alternatives in type-tag order.
    using Record = std::variant<std::unique_ptr<DispatchInfo<float>>, std::unique_ptr<DispatchInfo<bool>>,
                                std::unique_ptr<DispatchInfo<unsigned>>>;

    static DispatchInfoBase& Base(const Record& record);

    DSPCommandMailbox* mailbox_;
    std::vector<Record> records_;
};

} // namespace DSP
