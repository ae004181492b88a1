#pragma once

#include "kvbase/util/params/EnumParam.h"

namespace DSP {
class ElementDispatcherParamEnum;
}

namespace Controller {

// The controller of an enum parameter of an element dispatcher. Edits are user
// edits on the UI side; gestures become the host's begin and end of an edit.
// UI thread only.
class ElementDispatcherEnumController : public EnumParam {
public:
    // The element owns the parameter; the controller never outlives it in use.
    explicit ElementDispatcherEnumController(DSP::ElementDispatcherParamEnum* param);
    ~ElementDispatcherEnumController() override;

    void SetValue(const unsigned& value) override;
    // The UI copy.
    unsigned GetValue() const override;
    void OnGrab() override;
    void OnRelease() override;
    value_range<unsigned> GetRange() const override;
    unsigned GetDefaultValue() const override;
    String GetValueName(unsigned value) const override;

    DSP::ElementDispatcherParamEnum* GetParam() const { return param_; }

private:
    DSP::ElementDispatcherParamEnum* param_;
};

} // namespace Controller
