#pragma once

#include "kvbase/util/params/BoolParam.h"

namespace DSP {
template <typename T> class ElementDispatcherParam;
}

namespace Controller {

// The controller of a bool parameter of an element dispatcher. Edits are user
// edits on the UI side; gestures become the host's begin and end of an edit.
// UI thread only.
class ElementDispatcherBoolController : public BoolParam {
public:
    // The element owns the parameter; the controller never outlives it in use.
    explicit ElementDispatcherBoolController(DSP::ElementDispatcherParam<bool>* param);
    ~ElementDispatcherBoolController() override;

    void SetValue(const bool& value) override;
    // The UI copy.
    bool GetValue() const override;
    void OnGrab() override;
    void OnRelease() override;
    value_range<bool> GetRange() const override;
    bool GetDefaultValue() const override;

    DSP::ElementDispatcherParam<bool>* GetParam() const { return param_; }

private:
    DSP::ElementDispatcherParam<bool>* param_;
};

} // namespace Controller
