#pragma once

#include "kvbase/util/text/String.h"

namespace UI {

// Where a window writes what the test-automation bridge asks it for. UI thread only.
class AutomationPropertySink {
public:
    virtual ~AutomationPropertySink() = default;
    virtual void SetInt(const String& key, int value) = 0;
    virtual void SetBool(const String& key, bool value) = 0;
};

} // namespace UI
