/*
 * Builds the synthesizer's DSP set and the objects around it. OnSetCreated makes the shared data
 * and the parameter remapper, which Configure relies on: it first gets or creates the elements,
 * then wires presets, editor, modulation routing and synced-rate controllers to them. Those
 * controllers are tied to element parameters, so they are detached when their element is removed
 * or this object goes. The reference holder, an element of the set, finally takes a share in the
 * objects the elements work with.
 */
#include "vesk/synth/VeskDSPSet.h"

#include "vesk/effects/Maximizer.h"
#include "vesk/meter/SpectrumMeter.h"
#include "vesk/preset/PresetMetadata.h"
#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/Global.h"
#include "vesk/synth/ParamRemapper.h"
#include "vesk/synth/Preview.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/modulation/ModRoutingController.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include "plugincore/Plugin.h"
#include "plugincore/preset/PresetDSPSetInterface.h"

#include "dsp/element/ElementHost.h"
#include "dsp/element/ReferenceHolderElement.h"

#include "kvbase/util/params/SyncedHzFloatController.h"

namespace DSP::Vesk {

namespace {

// These names serve both to create the elements and to recognise them on removal;
// PresetSynthEngine looks them up by the same text, so a change must be made there too.
const char* const kCanopyName = "EffectCanopy";
const char* const kVeskName = "Vesk Element";

// The text after the last '.' of a key path; empty when there is none.
String LastKey(const String& keyPath)
{
    // "a.b.c" gives "c", while "abc" gives an empty string.
    const checked_value<unsigned> dot = keyPath.LastIndexOf('.');
    return dot ? keyPath.Mid(*dot + 1) : String();
}

// Fits elements whose constructor takes just host, rate and format; VeskElement also needs the
// shared data and so has its own lambda below.
template <typename T> auto Builder()
{
    return [](ElementHost* host, float rate, uint32_t format) { return std::make_shared<T>(host, rate, format); };
}

std::shared_ptr<Controller::SyncedHzFloatController> MakeSynced(Element& element, const String& free,
                                                                const String& synced, const String& sync)
{
    // The order is free value, synced value, then the switch between them; all three come from the
    // same element.
    return std::make_shared<Controller::SyncedHzFloatController>(
        element.GetFloatController(free), element.GetFloatController(synced), element.GetBoolController(sync));
}

} // namespace

VeskDSPSetContents::VeskDSPSetContents(Util::ConfigFile* settings, Plugin* plugin, VeskTransform* transform,
                                       int32_t rootControllerValue, EditorObjectsFactory editorObjects)
    : settings_(settings), plugin_(plugin), transform_(transform), editorFactory_(std::move(editorObjects)),
      rootControllerValue_(rootControllerValue)
{
}

VeskDSPSetContents::~VeskDSPSetContents()
{
    // The controllers stay in their members after a removal, so Detach may run a second time here
    // on ones already detached.
    ReleaseControllersOf(String(kCanopyName));
    ReleaseControllersOf(String(kVeskName));
}

void VeskDSPSetContents::OnSetCreated(DSPSet& set)
{
    // Made before any element, since BuildElements fills it and passes it to VeskElement without a
    // null check.
    synthData_ = std::make_shared<SynthData>();
    paramRemapper_ = std::make_shared<ParamRemapper>(&set, LastKey, settings_, String("MIDI Param Remapper"),
                                                     set.GetHost()->GetProcessingLock());
    elementRemoving_ = set.ElementRemoving().connect(
        [this](const String& name, const std::shared_ptr<Element>&) { ReleaseControllersOf(name); });
}

void VeskDSPSetContents::ReleaseControllersOf(const String& elementName)
{
    if (elementName == String(kVeskName)) {
        for (const auto& controller : lfoRateControllers_)
            controller->Detach();
    } else if (elementName == String(kCanopyName)) {
        // The delay controllers are null until the configuration objects have been built, and an
        // element can be removed before that.
        if (delayTimeLeft_)
            delayTimeLeft_->Detach();
        if (delayTimeRight_)
            delayTimeRight_->Detach();
    }
}

void VeskDSPSetContents::Configure(DSPSet& set, float sampleRate, uint32_t channelFormat)
{
    // The second stage uses vesk_, canopy_ and refHolder_ unchecked, so it must not run after a
    // failed build.
    if (!BuildElements(set, sampleRate, channelFormat))
        return;
    BuildConfigurationObjects(set);
}

bool VeskDSPSetContents::BuildElements(DSPSet& set, float rate, uint32_t format)
{
    if (!set.GetOrCreateElement(String(kCanopyName), canopy_, rate, format, Builder<EffectsCanopy>()))
        return false;
    // Stored before VeskElement is built, so its constructor already finds the canopy in the
    // shared data. The global element and the maximizer follow later and are still null there on a
    // first build.
    synthData_->canopy = canopy_;

    const bool veskBuilt = set.GetOrCreateElement(String(kVeskName), vesk_, rate, format,
                                                  [this](ElementHost* host, float r, uint32_t f) {
                                                      return std::make_shared<VeskElement>(host, r, f, synthData_);
                                                  });
    if (!veskBuilt && !vesk_)
        return false;
    // This member is a weak_ptr: the element was given the shared data, and a strong pointer back
    // could keep both alive for good.
    synthData_->vesk = vesk_;
    vesk_->SetVersionNumbers(2010, 363, 1);
    // The time-stretch instances go to the element's own voices.
    vesk_->SetTarshVoiceAccess(vesk_->GetVoiceController());

    if (!set.GetOrCreateElement(String("Global Element"), global_, rate, format, Builder<Global>()))
        return false;
    synthData_->globalElement = global_;

    if (!set.GetOrCreateElement(String("Maximizer Element"), maximizer_, rate, format, Builder<Maximizer>()))
        return false;
    synthData_->maximizer = maximizer_;

    if (!set.GetOrCreateElement(String("Preview Element"), preview_, rate, format, Builder<Preview>()))
        return false;
    if (!set.GetOrCreateElement(String("Spectrum Meter Element"), spectrum_, rate, format,
                                Builder<Meter::SpectrumMeter::Spectrum>()))
        return false;

    // The old root writes the editor state back when it goes. The retired holder
    // may outlive this call (whoever still holds the element) and must not keep
    // the old root past the new root's reads in CreateControllers.
    if (refHolder_)
        refHolder_->SetReferences({});
    refHolder_ = set.GetOrCreateReferenceHolder(rate, format);
    return true;
}

void VeskDSPSetContents::BuildConfigurationObjects(DSPSet& set)
{
    // The new interface goes in first, so the old one never outlives its metadata.
    auto metadata = std::make_unique<Preset::PresetMetadata>(&set);
    presetInterface_ = std::make_unique<Preset::PresetDSPSetInterface>(&set, metadata.get());
    presetMetadata_ = std::move(metadata);

    // Without a factory there is no editor, and everything else is still built.
    if (editorFactory_) {
        editor_ = editorFactory_(EditorObjects::Context {settings_, plugin_, &set, transform_});
        rootController_ = editor_->GetRootController();
    }

    // A fresh routing controller is made on each configuration. The element and the canopy are
    // attached before the editor gets it, so CreateControllers works with the registered effect
    // modules.
    modRouting_ = std::make_shared<ModRoutingController>();
    vesk_->AttachModRouting(modRouting_);
    canopy_->RegisterEffectModules(*modRouting_);

    // Settings are read before the hand-over, so a new element receives a remapper that is already
    // loaded.
    paramRemapper_->LoadFromSettings();
    vesk_->SetParamRemapper(paramRemapper_);

    if (editor_)
        editor_->CreateControllers(*modRouting_);

    // Configure can run again; without clearing, controllers from the earlier build would pile up
    // in the list.
    lfoRateControllers_.clear();
    for (uint32_t n = 0; n < kLFOCount; ++n) {
        lfoRateControllers_.push_back(MakeSynced(*vesk_, String("LFO%3_Rate").ArgUInt(n),
                                                 String("LFO%3_RateSync").ArgUInt(n), String("LFO%3_Sync").ArgUInt(n)));
    }
    // Left and right have their own free and synced times but share one switch, so both sides
    // change over together.
    delayTimeLeft_ = MakeSynced(*canopy_, String("Delay_TimeLeft"), String("Delay_TimeSyncedLeft"),
                                String("Delay Host Sync"));
    delayTimeRight_ = MakeSynced(*canopy_, String("Delay_TimeRight"), String("Delay_TimeSyncedRight"),
                                 String("Delay Host Sync"));

    // Comes last, when all four objects are in place; BuildElements empties the previous holder
    // before a rebuild.
    refHolder_->SetReferences({rootController_, synthData_, modRouting_, paramRemapper_});
}

void VeskDSPSetContents::AfterServiceUI()
{
    paramRemapper_->ServicePipe();
}

std::unique_ptr<DSPSet> CreateDSPSet(Util::ConfigFile* settings, Plugin* plugin, ElementHost* host,
                                     VeskTransform* transform, int32_t rootControllerValue,
                                     EditorObjectsFactory editorObjects)
{
    // A plug-in's own host takes precedence; the host argument counts only when plugin is null.
    ElementHost* elementHost = plugin ? &plugin->GetElementHost() : host;
    return std::make_unique<DSPSet>(elementHost, std::make_unique<VeskDSPSetContents>(settings, plugin, transform,
                                                                                      rootControllerValue,
                                                                                      std::move(editorObjects)));
}

} // namespace DSP::Vesk
