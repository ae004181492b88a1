/*
 * Loads a float parameter's value once, at construction.
 */
#include "kvbase/util/params/FloatParamConfigFile.h"

#include "kvbase/util/io/ConfigFile.h"

namespace Controller {

FloatParamConfigFile::FloatParamConfigFile(float value, float minimum, float maximum, Util::ConfigFile* store,
                                           const String& key)
    : FloatParamMemory(value, minimum, maximum, String()), store_(store), key_(key)
{
    // Passes through the clamp: a loaded 3 in a range of 0 to 1 becomes 1.
    if (store_)
        SetValueWithGrab(store_->GetFloat(key_, GetDefaultValue()));
}

} // namespace Controller
