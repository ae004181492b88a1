#pragma once

#include <cstdint>

namespace DSP {
class DSPSet;
}

namespace Preset {

class PresetMetadata;

// How presets read and write the elements of a set; made right after the set's
// metadata at every configuration. UI thread.
class PresetDSPSetInterface {
public:
    PresetDSPSetInterface(DSP::DSPSet* set, PresetMetadata* metadata, int32_t value)
        : set_(set), metadata_(metadata), value_(value)
    {
    }
    PresetDSPSetInterface(const PresetDSPSetInterface&) = delete;
    PresetDSPSetInterface& operator=(const PresetDSPSetInterface&) = delete;

    DSP::DSPSet* GetDSPSet() const { return set_; }
    PresetMetadata* GetMetadata() const { return metadata_; }
    int32_t GetValue() const { return value_; }

private:
    DSP::DSPSet* set_;
    PresetMetadata* metadata_;
    int32_t value_;
};

} // namespace Preset
