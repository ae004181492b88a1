#pragma once

#include "kvbase/util/params/BoolParamMemory.h"
#include "kvbase/util/text/String.h"

namespace Util {
class ConfigFile;
}

namespace Controller {

// A switch whose value is loaded from the settings store under the key (a
// value path) and, with write back, stored there again on every change. The
// store belongs to the caller and may be null. UI thread only.
class BoolParamConfigFile : public BoolParamMemory {
public:
    BoolParamConfigFile(bool value, Util::ConfigFile* store, const String& key, bool writeBack);

private:
    void WriteBack();

    Util::ConfigFile* store_;
    String key_;
    bool writeBack_;
};

} // namespace Controller
