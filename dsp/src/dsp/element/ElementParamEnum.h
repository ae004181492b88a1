#pragma once

#include "dsp/element/ElementParam.h"

#include <memory>
#include <utility>

namespace DSP {

// An enum parameter's implementation: an unsigned parameter with value names.
class ElementParamEnumImplBase : public ElementParamImplBase<unsigned> {
public:
    // Empty for a value without a name. Any thread.
    virtual String GetValueName(unsigned value) const = 0;
};

// The handle to an enum parameter: an unsigned handle that also knows the value
// names. Empty when default-constructed.
class ElementParamEnum : public ElementParam<unsigned> {
public:
    ElementParamEnum() = default;
    explicit ElementParamEnum(const std::shared_ptr<ElementParamEnumImplBase>& impl)
        : ElementParam<unsigned>(impl), enumImpl_(impl)
    {
    }
    ~ElementParamEnum() override = default;
    ElementParamEnum(const ElementParamEnum&) = default;
    ElementParamEnum(ElementParamEnum&&) noexcept = default;
    ElementParamEnum& operator=(const ElementParamEnum&) = default;
    ElementParamEnum& operator=(ElementParamEnum&&) noexcept = default;

    // Empty for an empty handle. Any thread.
    String GetValueName(unsigned value) const { return enumImpl_ ? enumImpl_->GetValueName(value) : String(); }

    ElementParamEnumImplBase* GetEnumImpl() const { return enumImpl_.get(); }

private:
    std::shared_ptr<ElementParamEnumImplBase> enumImpl_;
};

} // namespace DSP
