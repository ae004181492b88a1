#pragma once

#include "plugincore/preset/PresetMetadataBase.h"

namespace DSP {
class DSPSet;
}

namespace Preset {

// The product's grouping of its state in presets; the element set makes a new
// one at every configuration. Until the product's categories are filled in it
// holds none, so presets carry no parameters yet. UI thread.
class PresetMetadata : public PresetMetadataBase {
public:
    explicit PresetMetadata(DSP::DSPSet* set) : set_(set) {}

    DSP::DSPSet* GetDSPSet() const { return set_; }

private:
    DSP::DSPSet* set_;
};

} // namespace Preset
