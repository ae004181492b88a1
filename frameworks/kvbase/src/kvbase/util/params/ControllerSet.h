#pragma once

#include "kvbase/util/text/String.h"

#include <boost/noncopyable.hpp>

namespace Controller {

class BoolParam;
class EnumParam;
class FloatParam;

// Hands out the controllers of a group of parameters by name. The pointers stay
// the set's and are valid while it lives; null when there is no such controller.
// UI thread only.
class ControllerSet : private boost::noncopyable {
public:
    virtual FloatParam* GetFloatController(const String& name) = 0;
    virtual BoolParam* GetBoolController(const String& name) = 0;
    virtual EnumParam* GetEnumController(const String& name) = 0;
    virtual ~ControllerSet() = default;
};

} // namespace Controller
