#pragma once

#include "plugincore/preset/PresetDSPInterfaceBase.h"

#include "dsp/element/DSPSet.h"

namespace Preset {

// The interface over the product's element set, made by the set at every
// configuration right after the metadata. UI thread.
class PresetDSPSetInterface : public PresetDSPInterfaceBase {
public:
    // Neither is owned.
    PresetDSPSetInterface(DSP::DSPSetBase* dspSet, PresetMetadataBase* metadata)
        : PresetDSPInterfaceBase(metadata), dspSet_(dspSet)
    {
    }

    const DSP::ElementMap& GetElements() const override { return dspSet_->GetElements(); }
    DSP::DSPSetBase* GetDSPSet() const { return dspSet_; }

private:
    DSP::DSPSetBase* dspSet_;
};

} // namespace Preset
