#pragma once

#include "kvbase/util/params/SingleParam.h"

namespace Controller {

// A switch; its range is always (false, true). UI thread only.
class BoolParam : public SingleParam<bool> {
public:
    value_range<bool> GetRange() const override { return {false, true}; }
};

} // namespace Controller
