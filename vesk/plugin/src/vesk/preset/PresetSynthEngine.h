#pragma once

#include "vesk/preset/PresetSynth.h"

#include <memory>

namespace DSP {
class DSPSetBase;
class VeskTransform;
namespace Vesk {
class EffectsCanopy;
class VeskElement;
} // namespace Vesk
} // namespace DSP

namespace UI {

// The preset library's view of one plug-in instance: the transform's bracket,
// the effects canopy and the synthesizer element of its DSP set. The load
// mode, the library folders and the remembered preset are kept here until the
// element keeps them itself. UI thread.
class PresetSynthEngine : public PresetSynth {
public:
    // Neither is owned; either may be null, and what it would serve does nothing.
    PresetSynthEngine(DSP::DSPSetBase* dspSet, DSP::VeskTransform* transform);
    ~PresetSynthEngine() override;

    bool HasElement() const override { return element_ != nullptr; }
    void BeginPresetChange() override;
    void EndPresetChange() override;
    void RequestSettle() override;
    LoadMode GetLoadMode() const override { return loadMode_; }
    void SetLoadMode(LoadMode mode) override { loadMode_ = mode; }
    void SetLibraryFolder(const String& folder) override { libraryFolder_ = folder; }
    void SetLibrarySubPath(const String& folder) override { librarySubPath_ = folder; }
    String GetPoolFilePath(uint32_t pool) const override;
    checked_value<String> GetPresetName() const override { return presetName_; }
    void SetPresetName(const checked_value<String>& name) override { presetName_ = name; }
    checked_value<String> GetPresetCategory() const override { return presetCategory_; }
    void SetPresetCategory(const checked_value<String>& category) override { presetCategory_ = category; }
    checked_value<String> GetPresetSamplesFolder() const override { return presetSamplesFolder_; }
    void SetPresetSamplesFolder(const checked_value<String>& folder) override { presetSamplesFolder_ = folder; }

private:
    DSP::VeskTransform* transform_;
    std::shared_ptr<DSP::Vesk::VeskElement> element_;
    std::shared_ptr<DSP::Vesk::EffectsCanopy> canopy_;
    LoadMode loadMode_;
    String libraryFolder_;
    String librarySubPath_;
    checked_value<String> presetName_;
    checked_value<String> presetCategory_;
    checked_value<String> presetSamplesFolder_;
};

} // namespace UI
