#pragma once

#include "dsp/element/ElementDispatcherParam.h"
#include "dsp/element/ElementParamEnum.h"

#include <vector>

namespace DSP {

// A registered enum parameter: an unsigned dispatcher parameter with value names.
class ElementDispatcherParamEnum : public ElementParamEnumImplBase {
public:
    // Copies max - min + 1 names from valueNames (none when it is null or the range
    // is empty). While the element is being built.
    ElementDispatcherParamEnum(const String& name, ElementDispatcher* element, DispatchTable* table, uint32_t index,
                               value_range<unsigned> range, unsigned defaultValue, const ElementParamAttributes& info,
                               const char* const* valueNames);
    ~ElementDispatcherParamEnum() override;

    // The thread rules of ElementDispatcherParam.
    unsigned GetValue(int32_t side) const override { return param_.GetValue(side); }
    bool SetValue(int32_t side, unsigned value, int32_t tag, int32_t originSide) override
    {
        return param_.SetValue(side, value, tag, originSide);
    }
    value_range<unsigned> GetRange() const override { return param_.GetRange(); }
    unsigned GetDefaultValue() const override { return param_.GetDefaultValue(); }
    const ElementParamAttributes& GetInfo() const override { return param_.GetInfo(); }
    void BeginEdit() override { param_.BeginEdit(); }
    void EndEdit() override { param_.EndEdit(); }
    Element* GetElement() const override { return param_.GetElement(); }
    String GetName() const override { return param_.GetName(); }
    // Empty outside the range or past the names. Any thread.
    String GetValueName(unsigned value) const override;

    ElementDispatcherParam<unsigned>& GetParam() { return param_; }
    ElementDispatcher* GetDispatcher() const { return param_.GetDispatcher(); }
    DispatchTable* GetTable() const { return param_.GetTable(); }
    uint32_t GetIndex() const { return param_.GetIndex(); }
    const std::vector<String>& GetValueNames() const { return names_; }

private:
    ElementDispatcherParam<unsigned> param_;
    std::vector<String> names_;
};

} // namespace DSP
