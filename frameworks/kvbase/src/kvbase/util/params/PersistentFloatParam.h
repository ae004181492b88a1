#pragma once

#include "kvbase/util/params/FloatParamMemory.h"
#include "kvbase/util/params/PersistentParam.h"

#include <memory>

namespace Controller {

// A float parameter that widgets bind to while the parameter behind it comes and goes: its
// fallback keeps the last target's default, range and information text. UI thread only.
class PersistentFloatParam : public PersistentParam<float, FloatParam, FloatParamMemory> {
public:
    // The target may be null.
    explicit PersistentFloatParam(FloatParam* target);
    ~PersistentFloatParam() override;

    String GetInfoText() const override { return Current().GetInfoText(); }
    bool GetInfoFlag() const override { return Current().GetInfoFlag(); }
    bool IsMinimumMinusInfinity() const override { return Current().IsMinimumMinusInfinity(); }

protected:
    std::unique_ptr<FloatParamMemory> MakeFallback(const FloatParam* old) const override;
};

} // namespace Controller
