#pragma once

#include "kvbase/util/params/SingleParam.h"
#include "kvbase/util/text/String.h"

namespace Controller {

// A continuous parameter. UI thread only.
class FloatParam : public SingleParam<float> {
public:
    ~FloatParam() override;

    // Extra text and flag of the parameter; empty text and false unless told.
    virtual String GetInfoText() const;
    virtual bool GetInfoFlag() const;
    // Whether the range's minimum stands for minus infinity (a level that reaches silence); false
    // unless told.
    virtual bool IsMinimumMinusInfinity() const;
};

} // namespace Controller
