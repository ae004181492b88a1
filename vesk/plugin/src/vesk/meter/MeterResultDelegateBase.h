#pragma once

#include "kvbase/util/text/String.h"

namespace DSP::Meter {

// What an element's meter-delegate map holds of every MeterResultDelegate<T>; a
// subscriber finds its own result type with a dynamic_cast.
class MeterResultDelegateBase {
public:
    virtual ~MeterResultDelegateBase() = default;
    // Any thread.
    virtual const String& GetMeterName() const = 0;
};

} // namespace DSP::Meter
