/*
 * Keeps the preset-modified and MIDI-learn flags and passes their changes on, the first to an
 * optional view, the second to the synth element and the root controller. The root-note mode is
 * not cached: each call goes to the settings store.
 */
#include "vesk/controllers/GlobalController.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/synth/element/VeskElement.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/params/BoolParam.h"

namespace UI {

namespace {
constexpr const char* kRootNoteUpdateMode = "RootNoteUpdateMode";
}

GlobalController::GlobalController(VeskController* root) : Object(String("GlobalController")), root_(root)
{
}

GlobalController::~GlobalController() = default;

void GlobalController::SetPresetModified(bool modified)
{
    if (modified == presetModified_)
        return;
    // Stored before the call, so a view that asks IsPresetModified() gets the new state.
    presetModified_ = modified;
    if (view_)
        view_->UpdatePresetModified();
}

void GlobalController::Refresh()
{
    if (view_)
        view_->Refresh();
}

void GlobalController::SetMIDILearnEnabled(bool enabled)
{
    if (enabled == midiLearn_)
        return;
    // Set before anyone is told, so a listener calling back with the same value stops at the test
    // above.
    midiLearn_ = enabled;
    const auto element = root_->GetVeskElement();
    if (Controller::BoolParam* learn = element ? element->GetBoolController(String("MIDI_Learn_Enabled")) : nullptr)
        learn->SetValue(enabled);
    root_->NotifyMIDILearnModeChanged();
    root_->RefreshControllers();
}

uint32_t GlobalController::ReadRootNoteUpdateMode() const
{
    const Util::ConfigFile* settings = root_->GetSettings();
    // Without a settings store the mode reads as 0, and a write is dropped.
    return settings ? settings->GetUInt(String(kRootNoteUpdateMode), 0) : 0;
}

void GlobalController::WriteRootNoteUpdateMode(uint32_t mode)
{
    if (Util::ConfigFile* settings = root_->GetSettings())
        settings->SetUInt(String(kRootNoteUpdateMode), mode);
}

} // namespace UI
