#pragma once

#include "dsp/element/ElementParam.h"
#include "dsp/element/ElementParamAttributes.h"

#include "kvbase/util/ValueRange.h"
#include "kvbase/util/text/String.h"

#include <cstdint>

namespace DSP {

class DispatchTable;
class Element;
class ElementDispatcher;

// A registered parameter of an element dispatcher: presents the dispatch record at
// its index through the element parameter interface. Lives as long as any handle
// to it, but must not be used after its element is gone.
template <typename T> class ElementDispatcherParam : public ElementParamImplBase<T> {
public:
    // While the element is being built.
    ElementDispatcherParam(const String& name, ElementDispatcher* element, DispatchTable* table, uint32_t index,
                           value_range<T> range, T defaultValue, const ElementParamAttributes& info);
    ~ElementDispatcherParam() override;

    // The default when the record is missing or of another type. Side 0: any
    // thread, real-time safe; side 1: UI thread.
    T GetValue(int32_t side) const override;
    // Side 0: processing thread, real-time safe; side 1: UI thread.
    bool SetValue(int32_t side, T value, int32_t tag, int32_t originSide) override;
    value_range<T> GetRange() const override { return range_; }
    T GetDefaultValue() const override { return defaultValue_; }
    const ElementParamAttributes& GetInfo() const override { return info_; }
    // The host's gesture brackets for (element, name). UI thread.
    void BeginEdit() override;
    void EndEdit() override;
    Element* GetElement() const override;
    String GetName() const override { return name_; }

    ElementDispatcher* GetDispatcher() const { return element_; }
    DispatchTable* GetTable() const { return table_; }
    // The dispatch index.
    uint32_t GetIndex() const { return index_; }

private:
    String name_;
    ElementDispatcher* element_;
    DispatchTable* table_;
    uint32_t index_;
    value_range<T> range_;
    T defaultValue_;
    ElementParamAttributes info_;
};

extern template class ElementDispatcherParam<float>;
extern template class ElementDispatcherParam<bool>;
extern template class ElementDispatcherParam<unsigned>;

} // namespace DSP
