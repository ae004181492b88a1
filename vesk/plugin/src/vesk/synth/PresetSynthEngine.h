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
// the effects canopy and the synthesizer element of its DSP set. UI thread.
class PresetSynthEngine : public PresetSynth {
public:
    // Neither is owned; either may be null, and what it would serve does nothing.
    PresetSynthEngine(DSP::DSPSetBase* dspSet, DSP::VeskTransform* transform);
    ~PresetSynthEngine() override;

    bool HasElement() const override { return element_ != nullptr; }
    void BeginPresetChange() override;
    void EndPresetChange() override;
    void RequestSettle() override;
    LoadMode GetLoadMode() const override;
    void SetLoadMode(LoadMode mode) override;
    void SetLibraryFolder(const String& folder) override;
    void SetLibrarySubPath(const String& folder) override;
    String GetPoolFilePath(uint32_t pool) const override;
    checked_value<String> GetPresetName() const override;
    void SetPresetName(const checked_value<String>& name) override;
    checked_value<String> GetPresetCategory() const override;
    void SetPresetCategory(const checked_value<String>& category) override;
    checked_value<String> GetPresetSamplesFolder() const override;
    void SetPresetSamplesFolder(const checked_value<String>& folder) override;

private:
    DSP::VeskTransform* transform_;
    std::shared_ptr<DSP::Vesk::VeskElement> element_;
    std::shared_ptr<DSP::Vesk::EffectsCanopy> canopy_;
};

} // namespace UI
