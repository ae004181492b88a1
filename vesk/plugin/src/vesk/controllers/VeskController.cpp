/*
 * Builds, wires and tears down the editor's controller layer, and passes events between the engine
 * elements, the sub-controllers and the root view. Engine signals arrive in the On... handlers,
 * which refresh the controllers that show the changed values or raise a signal of the root's own.
 * Calls from the views change state held here first and then notify, so whoever is told can read
 * the new value back. CreateControllers must follow construction; until then the sub-controller
 * pointers are null, which the methods here check before use.
 */
#include "vesk/controllers/VeskController.h"

#include "vesk/controllers/ExtractionThread.h"
#include "vesk/controllers/GlobalController.h"
#include "vesk/controllers/MacroController.h"
#include "vesk/controllers/PianoController.h"
#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/StateController.h"
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/TimeController.h"
#include "vesk/controllers/ToolsController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/preset/PresetFileFactory.h"
#include "vesk/synth/Global.h"
#include "vesk/synth/Preview.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/KillAllVoicesCommand.h"

#include "ui/platform/SimpleTimer.h"

#include "vesk/preset/PresetMetadata.h"

#include "plugincore/preset/PresetDSPSetInterface.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "dsp/selection/Region.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/params/BoolParam.h"

#include <algorithm>

namespace UI {

VeskController::VeskController(Util::ConfigFile* settings, Plugin* plugin, DSP::DSPSet* set,
                               DSP::VeskTransform* transform)
    : Object(String("VeskController")), settings_(settings), plugin_(plugin), set_(set), transform_(transform)
{
    // Publishes the initial tempo of 120 at once, because SetHostTempo publishes only a value that
    // differs from the stored one: setting 120 later would hand nothing over.
    PublishHostTempo();
}

VeskController::~VeskController()
{
    // No slot of ours may run while the members go.
    DisconnectTracked();
    shuttingDown_ = true;
    if (extraction_)
        extraction_->Cancel();
    Step("~1 shutting down");
    // Written while the sub-controllers still exist, before any of them is released below.
    WriteEditorState();
    Step("~2 editor state written");
    // The timer's tick polls the extraction thread, so it goes before the thread does.
    pollTimer_.reset();
    extraction_.reset();
    Step("~3 extraction");
    midiLearnTarget_ = {};
    presetFactory_.reset();
    Step("~4 learn target and factory");
    // The accessors hand out shared pointers, so each reset drops only this owner's share; a
    // controller that someone else still holds lives on past it.
    undoRedo_.reset();
    state_.reset();
    macro_.reset();
    preset_.reset();
    poolSynths_.clear();
    piano_.reset();
    mainSynth_.reset();
    tools_.reset();
    time_.reset();
    pools_.clear();
    global_.reset();
    selection_.reset();
    Step("~5 sub-controllers");
}

void VeskController::CreateControllers()
{
    selection_ = std::make_shared<SelectionController>(this, kPoolCount);
    Step("1 selection");

    presetFactory_.reset();
    // Without an element set there is no factory, and the preset controller below receives a null
    // pointer for it.
    if (set_)
        presetFactory_ = std::make_unique<Preset::PresetFileFactory>(set_->GetPresetInterface(),
                                                                     set_->GetPresetMetadata(), settings_);
    Step("2 preset file factory");
    preset_ = std::make_shared<PresetController>(set_, transform_, settings_, presetFactory_.get());
    Step("3 preset controller");
    global_ = std::make_shared<GlobalController>(this);
    time_ = std::make_shared<TimeController>(this);
    tools_ = std::make_shared<ToolsController>(this);
    Step("4 global, time, tools");
    mainSynth_ = std::make_shared<SynthController>(this, 0, false);
    Step("5 main synth");
    piano_ = std::make_shared<PianoController>(this);
    macro_ = std::make_shared<MacroController>(this);
    state_ = std::make_shared<StateController>(this);
    undoRedo_ = std::make_shared<UndoRedoController>(this);
    Step("6 piano, macro, state, undo");

    // Runs after the controllers above exist but before the connections below, so a signal raised
    // while reading does not reach those handlers.
    ReadEditorState();
    Step("7 editor state");

    Track(preset_->SelectionChanged.connect([this] { FireContentSignals(); }));
    Track(preset_->PresetChanged.connect([this] { OnPresetLoaded(); }));
    // The elements are optional: with one absent its connections are left out, and the rest of the
    // setup goes on.
    if (const auto element = GetVeskElement()) {
        Track(element->GetTempoChangedSignal().connect([this](float, bool) { OnTempoChanged(); }));
        Track(element->GetControllerSeenSignal().connect([this](uint32_t number) { OnMIDIEvent(number); }));
        Track(element->GetMacroChangedSignal().connect([this] { OnMacroChanged(); }));
    }
    if (const auto preview = GetPreviewElement())
        Track(preview->GetPlayStateSignal().connect([this](bool playing) { OnPreviewState(playing); }));
    Track(mainSynth_->Edited.connect([this] { SetPresetModified(true); }));
    Step("8 connections");

    poolSynths_.clear();
    // These edit one pool each, unlike the main synth controller created above with the per-pool
    // argument false. An edit through either kind marks the preset modified.
    for (uint32_t pool = 0; pool < kPoolCount; ++pool) {
        auto synth = std::make_shared<SynthController>(this, pool, true);
        Track(synth->Edited.connect([this] { SetPresetModified(true); }));
        poolSynths_.push_back(std::move(synth));
    }
    Step("9 pool synths");
    pools_.clear();
    for (uint32_t pool = 0; pool < kPoolCount; ++pool)
        pools_.push_back(std::make_shared<PoolController>(this, pool));
    Step("10 pool controllers");
    extraction_.reset();
    extraction_ = std::make_unique<ExtractionThread>();
    Step("11 extraction thread");

    ReadOptions();
    Step("12 time-stretch settings");

    if (const auto element = GetVeskElement())
        Track(element->GetNotificationSignal().connect([this](uint32_t value) { SynthElementNotified(value); }));
    Step("13 notification");
}

std::shared_ptr<PoolController> VeskController::GetPoolController(uint32_t pool) const
{
    return pool < pools_.size() ? pools_[pool] : nullptr;
}

std::shared_ptr<SynthController> VeskController::GetSynthController(uint32_t pool, bool perPool) const
{
    if (perPool && pool < poolSynths_.size())
        return poolSynths_[pool];
    return mainSynth_;
}

// Looked up by name on every call instead of cached, so the result follows the set. It is null
// without a set, without such an element or when the element is of another type, and callers have
// to check it each time.
std::shared_ptr<DSP::Vesk::VeskElement> VeskController::GetVeskElement() const
{
    return set_ ? std::dynamic_pointer_cast<DSP::Vesk::VeskElement>(set_->GetElement(String("Vesk Element"))) : nullptr;
}

std::shared_ptr<DSP::Vesk::Global> VeskController::GetGlobalElement() const
{
    return set_ ? std::dynamic_pointer_cast<DSP::Vesk::Global>(set_->GetElement(String("Global Element"))) : nullptr;
}

std::shared_ptr<DSP::Vesk::Preview> VeskController::GetPreviewElement() const
{
    return set_ ? std::dynamic_pointer_cast<DSP::Vesk::Preview>(set_->GetElement(String("Preview Element"))) : nullptr;
}

value_range<float> VeskController::GetPoolFreqLimits(uint32_t pool) const
{
    const auto controller = GetPoolController(pool);
    // The lower bound 1 above the upper bound 0 marks the range as empty, so a caller can tell it
    // from a real one.
    return controller ? controller->GetFreqLimits() : value_range<float> {1.0f, 0.0f};
}

uint64_t VeskController::GetPoolTimeLength(uint32_t pool) const
{
    const auto controller = GetPoolController(pool);
    return controller ? controller->GetTimeLength() : 0;
}

value_range<float> VeskController::GetPoolFreqRange(uint32_t pool) const
{
    const auto controller = GetPoolController(pool);
    return controller ? controller->GetFreqRange() : value_range<float> {1.0f, 0.0f};
}

value_range<unsigned long long> VeskController::GetPoolTimeRange(uint32_t pool) const
{
    const auto controller = GetPoolController(pool);
    return controller ? controller->GetTimeScaleRange() : value_range<unsigned long long> {1, 0};
}

void VeskController::SelectPool(uint32_t pool)
{
    if (pool >= kPoolCount || pool == selectedPool_)
        return;
    // Stored before anything is refreshed, so that a controller or view asking the root for the
    // selected pool during its refresh gets the new one. PoolSelected comes last, when those
    // refreshes are done.
    selectedPool_ = pool;
    // What shows the selected pool follows it. The tool strip in particular is usable only while
    // that pool holds a sample: the picker's pool buttons and Tab out of all pools change the
    // docked panel first, and the strip would otherwise keep the state of the pool left behind.
    if (mainSynth_)
        mainSynth_->Refresh();
    if (time_)
        time_->Refresh();
    if (tools_)
        tools_->Refresh();
    if (view_)
        view_->OnPoolSelected();
    PoolSelected();
}

bool VeskController::ChangeDockedPanel(int32_t panel)
{
    // The popups to close belong to the root view: without one there is no panel to change.
    if (!view_)
        return false;
    // The popups close while the old panel is still the docked one; the view hears of the change
    // only after the new value is stored.
    view_->CloseAllPopups();
    dockedPanel_ = panel;
    view_->OnDockedPanelChanged();
    return true;
}

void VeskController::SetDockedPanel(int32_t panel)
{
    if (panel != dockedPanel_)
        ChangeDockedPanel(panel);
}

// Walks a ring of five stops: pools 0 to 3 on panel 0, then panel 1. Forward from pool 3 leads to
// panel 1 and from there to pool 0; backward from pool 0 leads to panel 1 and from there to pool
// 3.
void VeskController::StepDockedPanel(bool forward)
{
    int32_t panel = dockedPanel_;
    // Stays empty when the step leaves the pools for panel 1, so the selected pool is then kept as
    // it is.
    checked_value<uint32_t> target;
    if (dockedPanel_ == 0) {
        // Catching pool 0 going backward here also keeps the unsigned subtraction below from
        // wrapping around.
        if ((selectedPool_ == kPoolCount - 1 && forward) || (selectedPool_ == 0 && !forward))
            panel = 1;
        else
            target = forward ? selectedPool_ + 1 : selectedPool_ - 1;
    } else if (dockedPanel_ == 1) {
        panel = 0;
        target = forward ? 0u : kPoolCount - 1;
    } else {
        return;
    }
    // The panel goes first, and a refused change ends the step, so the pool is not switched while
    // the panel stays behind.
    if (panel != dockedPanel_ && !ChangeDockedPanel(panel))
        return;
    if (panel == 0 && target && *target != selectedPool_)
        SelectPool(*target);
}

// Shared by the panel setters: the caller passes the member to change and the view method to call.
// An unchanged value returns early, so the view is not notified for nothing, and the flag is
// stored before the call so that the view reads the new state.
void VeskController::SetPanelFlag(bool& flag, bool value, void (VeskViewBase::*handler)())
{
    if (flag == value)
        return;
    flag = value;
    if (view_)
        (view_->*handler)();
}

void VeskController::SetMacroViewVisible(bool visible)
{
    SetPanelFlag(macroViewVisible_, visible, &VeskViewBase::OnMacroViewVisibilityChanged);
}

void VeskController::SetModViewDocked(bool docked)
{
    SetPanelFlag(modViewDocked_, docked, &VeskViewBase::OnModViewChanged);
}

void VeskController::SetUndockedModViewVisible(bool visible)
{
    SetPanelFlag(undockedModViewVisible_, visible, &VeskViewBase::OnModViewChanged);
}

void VeskController::SetPresetBrowserDocked(bool docked)
{
    SetPanelFlag(presetBrowserDocked_, docked, &VeskViewBase::OnPresetBrowserDockingChanged);
}

void VeskController::SetUndockedPresetBrowserVisible(bool visible)
{
    SetPanelFlag(undockedPresetBrowserVisible_, visible, &VeskViewBase::OnUndockedPresetBrowserVisibilityChanged);
}

void VeskController::SetUndockedMixerVisible(bool visible)
{
    SetPanelFlag(undockedMixerVisible_, visible, &VeskViewBase::OnUndockedMixerVisibilityChanged);
}

void VeskController::SetToolDiameter(float diameter)
{
    if (const auto controller = GetPoolController(selectedPool_))
        controller->SetToolDiameter(diameter);
}

void VeskController::SetSelectedPoolAmpRange(value_range<float> range)
{
    if (const auto controller = GetPoolController(selectedPool_))
        controller->SetAmpRange(range);
}

void VeskController::SetSelectedPoolFreqRange(value_range<float> range)
{
    if (const auto controller = GetPoolController(selectedPool_))
        controller->SetFreqRange(range);
}

void VeskController::SetSelectedPoolTimeRange(value_range<unsigned long long> range)
{
    if (const auto controller = GetPoolController(selectedPool_))
        controller->SetTimeRange(range);
}

void VeskController::SetHostTempo(float tempo)
{
    if (tempo != GetHostTempo()) {
        // Relaxed order is enough, since the number stands alone and no other data is handed over
        // with it.
        hostTempo_.store(tempo, std::memory_order_relaxed);
        PublishHostTempo();
    }
}

void VeskController::PublishHostTempo()
{
    // A plug-in's tempo is its host's alone. The standalone engine's host answers the
    // transform's tempo question with what is published here.
    if (plugin_ || !set_)
        return;
    // A host of any other type is left alone, as the cast then gives null.
    if (auto* host = dynamic_cast<DSP::ReferenceElementHost*>(set_->GetHost()))
        host->SetUserTempo(GetHostTempo());
}

bool VeskController::IsPresetModified() const
{
    const auto element = GetVeskElement();
    return element && element->IsPresetModified();
}

// The mark is kept in two places, the synth element and the global controller, and both are
// written here. IsPresetModified reads the element's, so without an element it answers false
// whatever was set.
void VeskController::SetPresetModified(bool modified)
{
    if (const auto element = GetVeskElement())
        element->SetPresetModified(modified);
    if (global_)
        global_->SetPresetModified(modified);
}

void VeskController::SetMIDILearnTarget(const checked_value<String>& keyPath)
{
    // Only two equal, non-empty targets count as the same: clearing a target that is already empty
    // still signals.
    if (midiLearnTarget_ && keyPath && *midiLearnTarget_ == *keyPath)
        return;
    midiLearnTarget_ = keyPath;
    MIDILearnTargetChanged();
}

void VeskController::RefreshControllers()
{
    if (selectedPool_ >= kPoolCount)
        return;
    if (mainSynth_)
        mainSynth_->Refresh();
    if (piano_)
        piano_->Refresh();
    for (const auto& pool : pools_)
        if (pool)
            pool->RefreshFromElement();
    if (time_)
        time_->Refresh();
    if (global_)
        global_->Refresh();
    if (selection_)
        selection_->RefreshFromElement();
    // The view comes last, after the controllers it shows have taken in the element's current
    // values.
    if (view_)
        view_->Refresh();
}

void VeskController::RefreshSynthAndTime()
{
    if (mainSynth_)
        mainSynth_->Refresh();
    if (time_)
        time_->Refresh();
}

// Fires exactly one of the two pool signals, however many pools wait: with pools 1 and 3 awaiting
// their clips, PoolSamplesMissing fires once. WavetablesMissing is independent of that and fires
// at most once, for the first LFO found without its wavetable.
void VeskController::FireContentSignals()
{
    const auto element = GetVeskElement();
    if (!element)
        return;
    bool missing = false;
    for (uint32_t pool = 0; pool < kPoolCount; ++pool)
        missing = missing || element->IsPoolAwaitingClip(pool);
    if (missing)
        PoolSamplesMissing();
    else
        PoolSamplesComplete();
    for (uint32_t lfo = 0; lfo < kLFOCount; ++lfo) {
        if (element->IsLFOWavetableMissing(lfo)) {
            WavetablesMissing();
            break;
        }
    }
}

void VeskController::PreviewSample(const std::shared_ptr<DSP::Vesk::Sample>& sample)
{
    if (!sample || !sample->IsValid())
        return;
    const auto preview = GetPreviewElement();
    if (!preview)
        return;
    // When a new sample replaces a running one, listeners are told once more that a preview plays.
    // The stored flag is not touched here; OnPreviewState updates it when the element reports its
    // state.
    if (previewPlaying_)
        PreviewStateChanged(true);
    preview->PlaySample(sample);
}

void VeskController::PreviewSelectedPoolSample()
{
    if (const auto element = GetVeskElement())
        PreviewSample(element->GetPoolSample(selectedPool_));
}

void VeskController::StopPreview()
{
    if (const auto preview = GetPreviewElement())
        preview->Stop();
}

void VeskController::KillAllVoices()
{
    if (const auto element = GetVeskElement())
        element->PostCommand(std::make_unique<DSP::Vesk::KillAllVoicesCommand>(element.get()));
    // The keys the keyboard shows held were held by the voices just stopped.
    if (piano_)
        piano_->ClearKeyboard();
}

void VeskController::ManageTimeStretchInstances()
{
    if (const auto element = GetVeskElement())
        element->ManageTarshInstances();
}

void VeskController::NotifyMIDILearnModeChanged()
{
    if (view_)
        view_->OnMIDILearnModeChanged();
}

bool VeskController::IsMIDILearnMode() const
{
    const auto element = GetVeskElement();
    Controller::BoolParam* learn = element ? element->GetBoolController(String("MIDI_Learn_Enabled")) : nullptr;
    // A missing element or a missing parameter counts as learn mode being off.
    return learn && learn->GetValue();
}

void VeskController::OnPresetLoaded()
{
    // Cleared before the snapshot is taken, so that the snapshot holds the preset as unmodified;
    // passing false keeps PushState from setting the mark again.
    SetPresetModified(false);
    if (undoRedo_)
        undoRedo_->PushState(false);
}

void VeskController::OnMIDIEvent(uint32_t controller)
{
    if (!IsMIDILearnMode() || !midiLearnTarget_)
        return;
    // Signalled while the target is still set, so a listener can ask which one the controller
    // number belongs to. Clearing it afterwards makes each target learn a single number: the next
    // event finds no target and is ignored.
    MIDILearned(controller);
    SetMIDILearnTarget({});
}

// Refreshes the controllers as RefreshControllers does, but leaves out the selection and the root
// view.
void VeskController::OnMacroChanged()
{
    if (mainSynth_)
        mainSynth_->Refresh();
    if (piano_)
        piano_->Refresh();
    for (const auto& pool : pools_)
        if (pool)
            pool->RefreshFromElement();
    if (time_)
        time_->Refresh();
    if (global_)
        global_->Refresh();
}

void VeskController::OnTempoChanged()
{
    if (view_)
        view_->Refresh();
    if (piano_)
        piano_->Refresh();
}

void VeskController::OnPreviewState(bool playing)
{
    // Stored before the signal, so that a listener calling IsPreviewPlaying gets the state just
    // announced.
    previewPlaying_ = playing;
    PreviewStateChanged(playing);
}

} // namespace UI
