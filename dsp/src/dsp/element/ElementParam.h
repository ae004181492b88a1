#pragma once

#include "dsp/element/ElementParamAttributes.h"

#include "kvbase/util/ValueRange.h"
#include "kvbase/util/text/String.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace DSP {

class Element;

// What a parameter handle forwards to. Side 1 is the UI side, 0 the processing
// side; each side is used only on its own thread.
template <typename T> class ElementParamImplBase {
public:
    virtual ~ElementParamImplBase() = default;
    virtual T GetValue(int32_t side) const = 0;
    // Answers whether the value changed.
    virtual bool SetValue(int32_t side, T value, int32_t tag, int32_t originSide) = 0;
    virtual value_range<T> GetRange() const = 0;
    virtual T GetDefaultValue() const = 0;
    virtual const ElementParamAttributes& GetInfo() const = 0;
    // Gesture brackets towards the host. UI thread.
    virtual void BeginEdit() = 0;
    virtual void EndEdit() = 0;
    virtual Element* GetElement() const = 0;
    virtual String GetName() const = 0;
};

// A shared, null-safe handle to one parameter of an element (T = float, bool,
// unsigned). Copies share the parameter; an empty handle answers neutral values
// and ignores writes, so callers may keep handles to parameters an element lacks.
// A handle must not be used after its element is gone. Handles may be copied and
// released on any thread; values follow the side rules of GetValue and SetValue.
template <typename T> class ElementParam {
public:
    using Impl = ElementParamImplBase<T>;

    ElementParam() = default;
    explicit ElementParam(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    virtual ~ElementParam() = default;
    ElementParam(const ElementParam&) = default;
    ElementParam(ElementParam&&) noexcept = default;
    ElementParam& operator=(const ElementParam&) = default;
    ElementParam& operator=(ElementParam&&) noexcept = default;

    // Side 0 on the processing thread only (real-time safe), side 1 on the UI thread only.
    T GetValue(int32_t side) const { return impl_ ? impl_->GetValue(side) : T {}; }
    // Side 0 on the processing thread (real-time safe), side 1 on the UI thread.
    // Answers whether the value changed.
    bool SetValue(int32_t side, T value, int32_t tag, int32_t originSide) const
    {
        return impl_ ? impl_->SetValue(side, value, tag, originSide) : false;
    }
    // Any thread.
    T GetDefaultValue() const { return impl_ ? impl_->GetDefaultValue() : T {}; }
    // The empty range (1, 0) for an empty handle. Any thread.
    value_range<T> GetRange() const { return impl_ ? impl_->GetRange() : value_range<T> {T(1), T(0)}; }
    // Any thread.
    const ElementParamAttributes& GetInfo() const
    {
        static const ElementParamAttributes kDefault;
        return impl_ ? impl_->GetInfo() : kDefault;
    }
    String GetName() const { return impl_ ? impl_->GetName() : String(); }

    // An empty handle matches only a null element with an empty name.
    bool Matches(const Element* element, const String& name) const
    {
        if (!impl_)
            return !element && name.IsEmpty();
        return impl_->GetElement() == element && impl_->GetName() == name;
    }
    bool operator==(const ElementParam& other) const
    {
        return Matches(other.impl_ ? other.impl_->GetElement() : nullptr, other.GetName());
    }

    Impl* GetImpl() const { return impl_.get(); }

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace DSP
