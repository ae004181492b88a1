#pragma once

namespace DSP {
class DSPSet;
}

namespace Preset {

// The editor state stored with a preset; the element set makes a new one at
// every configuration. UI thread.
class PresetMetadata {
public:
    explicit PresetMetadata(DSP::DSPSet* set) : set_(set) {}
    PresetMetadata(const PresetMetadata&) = delete;
    PresetMetadata& operator=(const PresetMetadata&) = delete;

    DSP::DSPSet* GetDSPSet() const { return set_; }

private:
    DSP::DSPSet* set_;
};

} // namespace Preset
