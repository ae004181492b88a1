#pragma once

#include "kvbase/util/params/SingleParam.h"
#include "kvbase/util/text/String.h"

namespace Controller {

// A choice among whole-numbered values. UI thread only.
class EnumParam : public SingleParam<unsigned> {
public:
    ~EnumParam() override;

    // The name of one value; empty when it has none.
    virtual String GetValueName(unsigned value) const;
};

} // namespace Controller
