#pragma once

#include "vesk/synth/EditorObjects.h"

#include "dsp/element/DSPSet.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class ParamRemapper;
class Plugin;

namespace Controller {
class SyncedHzFloatController;
}

namespace Preset {
class PresetMetadata;
class PresetDSPSetInterface;
} // namespace Preset

namespace UI {
class VeskController;
}

namespace Util {
class ConfigFile;
}

namespace DSP {
class ElementHost;
class ReferenceHolderElement;
class VeskTransform;
namespace Meter::SpectrumMeter {
class Spectrum;
}
} // namespace DSP

namespace DSP::Vesk {

class EffectsCanopy;
class Global;
class Maximizer;
class ModRoutingController;
class Preview;
class VeskElement;
struct SynthData;

// The synthesizer's part of its element set: the elements in their build order,
// the data they share and the objects made at every configuration (the editor's
// through the factory the set was given).
// Members are declared so that they go in the order the set lets go of them.
// UI thread.
class VeskDSPSetContents : public DSPSet::Contents {
public:
    static constexpr uint32_t kLFOCount = 5;

    VeskDSPSetContents(Util::ConfigFile* settings, Plugin* plugin, VeskTransform* transform,
                       int32_t rootControllerValue, EditorObjectsFactory editorObjects = {});
    // Detaches the synced controllers first: the set destroys the elements
    // after its contents.
    ~VeskDSPSetContents() override;

    void OnSetCreated(DSPSet& set) override;
    void Configure(DSPSet& set, float sampleRate, uint32_t channelFormat) override;
    // The remapper's command pipe.
    void AfterServiceUI() override;
    Preset::PresetMetadata* GetPresetMetadata() const override { return presetMetadata_.get(); }
    Preset::PresetDSPSetInterface* GetPresetInterface() const override { return presetInterface_.get(); }

    const std::shared_ptr<VeskElement>& GetVeskElement() const { return vesk_; }
    const std::shared_ptr<EffectsCanopy>& GetCanopy() const { return canopy_; }
    const std::shared_ptr<SynthData>& GetSynthData() const { return synthData_; }
    const std::shared_ptr<UI::VeskController>& GetRootController() const { return rootController_; }
    const std::shared_ptr<ModRoutingController>& GetModRouting() const { return modRouting_; }
    const std::shared_ptr<ReferenceHolderElement>& GetReferenceHolder() const { return refHolder_; }
    const std::vector<std::shared_ptr<Controller::SyncedHzFloatController>>& GetLFORateControllers() const
    {
        return lfoRateControllers_;
    }
    const std::shared_ptr<Controller::SyncedHzFloatController>& GetDelayTimeLeft() const { return delayTimeLeft_; }
    const std::shared_ptr<Controller::SyncedHzFloatController>& GetDelayTimeRight() const { return delayTimeRight_; }
    const std::shared_ptr<ParamRemapper>& GetParamRemapper() const { return paramRemapper_; }

private:
    bool BuildElements(DSPSet& set, float sampleRate, uint32_t channelFormat);
    void BuildConfigurationObjects(DSPSet& set);
    // Detaches the synced controllers that follow the element stored under the
    // name, before the set replaces it: whoever still holds one (a knob in a
    // gesture) must not reach the old element's controllers once it is gone.
    void ReleaseControllersOf(const String& elementName);

    Util::ConfigFile* settings_;
    Plugin* plugin_;
    VeskTransform* transform_;
    EditorObjectsFactory editorFactory_;
    std::unique_ptr<Preset::PresetMetadata> presetMetadata_;
    std::unique_ptr<Preset::PresetDSPSetInterface> presetInterface_;
    [[maybe_unused]] int32_t rootControllerValue_;
    std::shared_ptr<VeskElement> vesk_;
    std::shared_ptr<EffectsCanopy> canopy_;
    std::shared_ptr<Meter::SpectrumMeter::Spectrum> spectrum_;
    std::shared_ptr<Maximizer> maximizer_;
    std::shared_ptr<Global> global_;
    std::shared_ptr<Preview> preview_;
    std::shared_ptr<SynthData> synthData_;
    std::unique_ptr<EditorObjects> editor_;
    std::shared_ptr<UI::VeskController> rootController_;
    std::shared_ptr<ModRoutingController> modRouting_;
    std::shared_ptr<ReferenceHolderElement> refHolder_;
    std::vector<std::shared_ptr<Controller::SyncedHzFloatController>> lfoRateControllers_;
    std::shared_ptr<Controller::SyncedHzFloatController> delayTimeRight_;
    std::shared_ptr<Controller::SyncedHzFloatController> delayTimeLeft_;
    std::shared_ptr<ParamRemapper> paramRemapper_;
    boost::signals2::scoped_connection elementRemoving_;
};

// The element set of one synthesizer instance: on the plug-in instance's element
// host when there is a plug-in instance, else on the host given (the standalone
// engine's). With an editor factory the set makes the editor's objects at every
// configuration; the settings store goes to its root controller.
std::unique_ptr<DSPSet> CreateDSPSet(Util::ConfigFile* settings, Plugin* plugin, ElementHost* host,
                                     VeskTransform* transform, int32_t rootControllerValue,
                                     EditorObjectsFactory editorObjects = {});

} // namespace DSP::Vesk
