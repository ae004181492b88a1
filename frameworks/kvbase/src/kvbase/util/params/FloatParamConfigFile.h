#pragma once

#include "kvbase/util/params/FloatParamMemory.h"

namespace Util {
class ConfigFile;
}

namespace Controller {

// A float parameter whose value is loaded once from the settings store under
// the key (a value path). It never writes: its owner stores the value when it
// needs to. The store belongs to the caller and may be null. UI thread only.
class FloatParamConfigFile : public FloatParamMemory {
public:
    FloatParamConfigFile(float value, float minimum, float maximum, Util::ConfigFile* store, const String& key);

private:
    Util::ConfigFile* store_;
    String key_;
};

} // namespace Controller
