/*
 * Loads a text setting from its store on construction and writes the current text back on
 * destruction, changed or not.
 */
#include "kvbase/util/io/ConfigFileString.h"

namespace Util {

ConfigFileString::ConfigFileString(ConfigFile& store, const String& valueName, const String& defaultValue)
    : store_(store), valueName_(valueName), value_(store.GetString(valueName, defaultValue))
{
}

ConfigFileString::~ConfigFileString()
{
    store_.SetString(valueName_, value_);
}

} // namespace Util
