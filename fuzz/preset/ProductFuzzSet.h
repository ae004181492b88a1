#pragma once

// The synthesizer and effects elements under the product's preset metadata, for the fuzz targets
// that load presets of this product; each target brings its own elements.

#include "vesk/preset/PresetMetadata.h"

#include "plugincore/preset/PresetDSPSetInterface.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"

#include <functional>
#include <memory>

namespace PresetFuzz {

class ProductSet : public DSP::DSPSetImpl {
public:
    using MakeElement = std::function<std::shared_ptr<DSP::Element>(DSP::ElementHost*, const char* name)>;

    explicit ProductSet(const MakeElement& make) : DSPSetImpl(&host)
    {
        for (const char* name : {"Vesk Element", "EffectCanopy"})
            AddElement(String(name), make(&host, name));
        metadata = std::make_unique<Preset::PresetMetadata>(this);
        presets = std::make_unique<Preset::PresetDSPSetInterface>(this, metadata.get());
    }
    void Configure(float, uint32_t) override {}

    DSP::ReferenceElementHost host;
    std::unique_ptr<Preset::PresetMetadata> metadata;
    std::unique_ptr<Preset::PresetDSPSetInterface> presets;
};

} // namespace PresetFuzz
