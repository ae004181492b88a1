#pragma once

#include "kvbase/util/ValueRange.h"
#include "kvbase/util/params/Param.h"

namespace Controller {

// A parameter with one range and a default. Implementations that can change
// their range fire rangeChanged with the new one. UI thread only.
template <typename T> class SingleParam : public Param<T> {
public:
    boost::signals2::signal<void(const value_range<T>&)> rangeChanged;

    virtual value_range<T> GetRange() const = 0;
    virtual T GetDefaultValue() const = 0;
};

} // namespace Controller
