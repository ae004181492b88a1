/*
 * Runs one operation over the records through their untyped base, whichever value type each
 * variant holds, and passes listeners on to float records.
 */
#include "dsp/element/DispatchTable.h"

#include <utility>

namespace DSP {

DispatchInfoBase& DispatchTable::Base(const Record& record)
{
    return std::visit([](const auto& info) -> DispatchInfoBase& { return *info; }, record);
}

void DispatchTable::AddListener(uint32_t index, DispatchInfo<float>::Listener listener)
{
    if (DispatchInfo<float>* record = GetRecord<float>(index))
        record->AddListener(std::move(listener));
}

bool DispatchTable::PollAll()
{
    bool any = false;
    // Poll stands left of the || so that a change found earlier cannot keep later records from
    // being polled.
    for (const Record& record : records_)
        any = Base(record).Poll() || any;
    return any;
}

void DispatchTable::NotifyAll()
{
    for (const Record& record : records_)
        Base(record).Notify();
}

void DispatchTable::RepublishAll()
{
    for (const Record& record : records_)
        Base(record).Republish();
}

} // namespace DSP
