/*
 * Gives preset loading something real to write into: the elements bind their parameters to their
 * own fields and keep a vector of opaque extra bytes. The set creates both elements, files them
 * under metadata categories and hands out one preset interface built over itself and that
 * metadata. The preset file holds that interface as a plain pointer and reaches the metadata
 * through it, so the set must outlive any file made over it.
 */
#pragma once

// A small element set with a preset interface over it and a preset file of a
// test product, for the preset readers' fuzz targets.

#include "plugincore/preset/PresetDSPSetInterface.h"
#include "plugincore/preset/PresetFileBase.h"
#include "plugincore/preset/PresetMetadataBase.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ElementDispatcher.h"
#include "dsp/element/ReferenceElementHost.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace PresetFuzz {

// "Synth": Gain (float 0-2), Mode (enum 0-3), On (bool); "Fx": Mix (float 0-1)
// and extra bytes.
class FuzzElement : public DSP::ElementDispatcher {
public:
    FuzzElement(DSP::ElementHost* host, const String& name, bool synth)
        : ElementDispatcher(host, name, 44100.0f, 1, 0, 0, 1)
    {
        if (synth) {
            AddFloatParam(0, String("Gain"), {0.0f, 2.0f}, 1.0f, &gain_);
            AddEnumParam(1, String("Mode"), {0, 3}, 1, nullptr, &mode_);
            AddBoolParam(2, String("On"), false, &on_);
        } else {
            // Mix is bound to the same field as Gain. An element takes just one of the two
            // branches, so the field never serves two parameters, and in this branch the enum and
            // bool fields keep their initial values.
            AddFloatParam(0, String("Mix"), {0.0f, 1.0f}, 0.5f, &gain_);
        }
        FinishParamRegistration();
    }

    bool HasExtraBytes() override { return true; }
    uint32_t GetExtraBytesSize() override { return static_cast<uint32_t>(state.size()); }
    void WriteExtraBytes(void* buffer, uint32_t size) override
    {
        // Copies on an exact size match alone: with 5 bytes held, a call with size 4 or 6 leaves
        // the buffer as it was.
        if (size == state.size())
            std::copy(state.begin(), state.end(), static_cast<uint8_t*>(buffer));
    }
    void ReadExtraBytes(const void* buffer, uint32_t size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        // Replaces the old bytes as a whole, so a shorter block leaves no tail behind and size 0
        // empties the state.
        state.assign(bytes, bytes + size);
    }

    std::vector<uint8_t> state;

protected:
    void ProcessAudio(uint32_t, float**) override {}

private:
    float gain_ = 0.0f;
    uint32_t mode_ = 0;
    bool on_ = false;
};

class FuzzSet : public DSP::DSPSetImpl {
public:
    FuzzSet() : DSPSetImpl(&host), presets(this, &metadata)
    {
        synth = std::make_shared<FuzzElement>(&host, String("Synth"), true);
        fx = std::make_shared<FuzzElement>(&host, String("Fx"), false);
        AddElement(String("Synth"), synth);
        AddElement(String("Fx"), fx);
        metadata.AddCategory(String("Main"));
        metadata.AddCategory(String("Effects"));
        metadata.AssignElementToCategory(synth.get(), String("Synth"), String("Main"));
        metadata.AssignElementToCategory(fx.get(), String("Fx"), String("Effects"));
    }

    void Configure(float, uint32_t) override {}
    Preset::PresetDSPSetInterface* GetPresetInterface() override { return &presets; }

    DSP::ReferenceElementHost host;
    // Must stay declared before the interface below: members are built in this order, and the
    // interface is given the metadata's address.
    Preset::PresetMetadataBase metadata;
    Preset::PresetDSPSetInterface presets;
    std::shared_ptr<FuzzElement> synth;
    std::shared_ptr<FuzzElement> fx;
};

class FuzzPresetFile : public Preset::PresetFileBase {
public:
    explicit FuzzPresetFile(Preset::PresetDSPInterfaceBase* dsp) : dsp_(dsp) {}

    Preset::PresetDSPInterfaceBase* GetDSPInterface() override { return dsp_; }
    Preset::PresetMetadataBase* GetMetadata() override { return dsp_->GetMetadata(); }
    String GetRootName() const override { return String("FuzzPreset"); }
    uint32_t GetPluginVersion() const override { return 2010; }
    uint32_t GetPluginBuild() const override { return 363; }
    uint32_t GetPresetVersion() const override { return 1; }
    bool IsValidPresetVersion(checked_value<uint32_t> version) const override { return version && *version == 1; }
    bool IsValidPluginVersion(checked_value<uint32_t> version) const override
    {
        // Integer division accepts 2000 to 2999, which takes in the 2010 reported above. An empty
        // version is refused before it is dereferenced.
        return version && *version / 1000 == 2;
    }
    Util::ConfigFile* GetSettings() override { return nullptr; }

private:
    Preset::PresetDSPInterfaceBase* dsp_;
};

} // namespace PresetFuzz
