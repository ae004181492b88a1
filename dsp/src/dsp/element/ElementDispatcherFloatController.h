#pragma once

#include "kvbase/util/params/FloatParam.h"

namespace DSP {
template <typename T> class ElementDispatcherParam;
}

namespace Controller {

// The controller of a float parameter of an element dispatcher. Edits are user
// edits on the UI side; gestures become the host's begin and end of an edit.
// UI thread only.
class ElementDispatcherFloatController : public FloatParam {
public:
    // The element owns the parameter; the controller never outlives it in use.
    explicit ElementDispatcherFloatController(DSP::ElementDispatcherParam<float>* param);
    ~ElementDispatcherFloatController() override;

    void SetValue(const float& value) override;
    // The UI copy.
    float GetValue() const override;
    void OnGrab() override;
    void OnRelease() override;
    value_range<float> GetRange() const override;
    float GetDefaultValue() const override;
    String GetInfoText() const override;
    bool GetInfoFlag() const override;
    // The flag set at registration, as on the send levels.
    bool IsMinimumMinusInfinity() const override;

    DSP::ElementDispatcherParam<float>* GetParam() const { return param_; }

private:
    DSP::ElementDispatcherParam<float>* param_;
};

} // namespace Controller
