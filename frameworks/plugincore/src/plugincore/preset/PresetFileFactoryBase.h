#pragma once

#include "kvbase/util/Object.h"

#include <memory>

namespace Preset {

class PresetFileBase;

// The one maker of preset file objects; the product supplies its own file.
// UI thread.
class PresetFileFactoryBase : public Object {
public:
    PresetFileFactoryBase() : Object(String("PresetFileFactoryBase")) {}
    ~PresetFileFactoryBase() override = default;

    virtual std::shared_ptr<PresetFileBase> CreatePresetFile() = 0;
};

} // namespace Preset
