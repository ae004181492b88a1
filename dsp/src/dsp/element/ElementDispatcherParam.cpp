/*
 * Turns one parameter's reads and writes into calls on a shared dispatch table, addressed by the
 * index given at construction. No value is stored here, so objects with the same table and index
 * see the same record. Edit gestures bypass the table: they go through the element to its host,
 * keyed by element and name.
 */
#include "dsp/element/ElementDispatcherParam.h"

#include "dsp/element/DispatchTable.h"
#include "dsp/element/ElementDispatcher.h"
#include "dsp/element/ElementHost.h"

namespace DSP {

template <typename T>
ElementDispatcherParam<T>::ElementDispatcherParam(const String& name, ElementDispatcher* element, DispatchTable* table,
                                                  uint32_t index, value_range<T> range, T defaultValue,
                                                  const ElementParamAttributes& info)
    : name_(name), element_(element), table_(table), index_(index), range_(range), defaultValue_(defaultValue),
      info_(info)
{
}

template <typename T> ElementDispatcherParam<T>::~ElementDispatcherParam() = default;

template <typename T> T ElementDispatcherParam<T>::GetValue(int32_t side) const
{
    const DispatchInfo<T>* record = table_->GetRecord<T>(index_);
    return record ? record->GetValue(side) : defaultValue_;
}

template <typename T> bool ElementDispatcherParam<T>::SetValue(int32_t side, T value, int32_t tag, int32_t originSide)
{
    return table_->SetValue<T>(side, index_, value, tag, originSide);
}

template <typename T> void ElementDispatcherParam<T>::BeginEdit()
{
    // The host is asked for at each gesture; without one the gesture is dropped.
    if (ElementHost* host = element_->GetElementHost())
        host->BeginEdit(element_, name_);
}

template <typename T> void ElementDispatcherParam<T>::EndEdit()
{
    if (ElementHost* host = element_->GetElementHost())
        host->EndEdit(element_, name_);
}

template <typename T> Element* ElementDispatcherParam<T>::GetElement() const
{
    return element_;
}

// The template bodies are in this .cpp, so another value type needs a line here and an extern line
// in the header.
template class ElementDispatcherParam<float>;
template class ElementDispatcherParam<bool>;
template class ElementDispatcherParam<unsigned>;

} // namespace DSP
