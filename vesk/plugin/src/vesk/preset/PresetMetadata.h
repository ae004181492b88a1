#pragma once

#include "plugincore/preset/PresetMetadataBase.h"

namespace DSP {
class DSPSetBase;
}

namespace Preset {

// The product's grouping of its state in presets: one category per element,
// the editor's view selections left out. The element set makes a new one at
// every configuration. UI thread.
class PresetMetadata : public PresetMetadataBase {
public:
    // A missing element leaves its category empty.
    explicit PresetMetadata(DSP::DSPSetBase* set);

    DSP::DSPSetBase* GetDSPSet() const { return set_; }

private:
    DSP::DSPSetBase* set_;
};

} // namespace Preset
