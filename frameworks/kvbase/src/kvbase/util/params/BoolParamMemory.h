#pragma once

#include "kvbase/util/params/BoolParam.h"

namespace Controller {

// A switch that holds its own value and default. UI thread only.
class BoolParamMemory : public BoolParam {
public:
    // The value is both the default and the current value.
    explicit BoolParamMemory(bool value) : defaultValue_(value), value_(value) {}

    void SetValue(const bool& value) override
    {
        if (value == value_)
            return;
        value_ = value;
        valueChanged(value_);
    }
    bool GetValue() const override { return value_; }
    bool GetDefaultValue() const override { return defaultValue_; }

private:
    bool defaultValue_;
    bool value_;
};

} // namespace Controller
