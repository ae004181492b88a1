#pragma once

#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/EnumParam.h"

#include <memory>

namespace Controller {

// A switch that selects one value of a choice: on while the choice holds the
// on value. Switching it off selects the off value, unless off is not
// settable (a radio-style switch that only another switch turns off).
// Every change of the choice is reported as a change of the switch.
// The choice must outlive the adapter. UI thread only.
class EnumToBool : public BoolParam {
public:
    EnumToBool(EnumParam* enumParam, unsigned onValue, unsigned offValue, bool offSettable);
    ~EnumToBool() override;

    void SetValue(const bool& value) override;
    bool GetValue() const override;
    void OnGrab() override;
    void OnRelease() override;
    bool GetDefaultValue() const override;

private:
    EnumParam* enum_;
    unsigned onValue_;
    unsigned offValue_;
    bool offSettable_;
    EnumParam::Handle gesture_;
};

} // namespace Controller
