#include "kvbase/util/params/BoolParamConfigFile.h"

#include "kvbase/util/io/ConfigFile.h"

namespace Controller {

BoolParamConfigFile::BoolParamConfigFile(bool value, Util::ConfigFile* store, const String& key, bool writeBack)
    : BoolParamMemory(value), store_(store), key_(key), writeBack_(writeBack)
{
    if (!store_)
        return;
    // Connected before the load, so a stored value that differs from the
    // default is written back once.
    valueChanged.connect([this](const bool&) { WriteBack(); });
    SetValueWithGrab(store_->GetBool(key_, GetDefaultValue()));
}

void BoolParamConfigFile::WriteBack()
{
    if (writeBack_ && store_)
        store_->SetBool(key_, GetValue());
}

} // namespace Controller
