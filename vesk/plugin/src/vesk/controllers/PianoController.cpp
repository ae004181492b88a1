/*
 * Passes notes and wheel moves to the synth element and redraw requests to the piano view, asking
 * the root for the element on each call, so that input without an element, or a request without a
 * view, is dropped.
 */
#include "vesk/controllers/PianoController.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/synth/element/VeskElement.h"

#include "kvbase/util/params/FloatParam.h"

namespace UI {

PianoController::PianoController(VeskController* root) : Object(String("PianoController")), root_(root)
{
}

PianoController::~PianoController() = default;

void PianoController::NoteOn(uint8_t note)
{
    if (const auto element = root_->GetVeskElement())
        element->SetNoteState(note, kVelocity, true);
}

void PianoController::NoteOff(uint8_t note)
{
    if (const auto element = root_->GetVeskElement())
        element->SetNoteState(note, kVelocity, false);
}

void PianoController::SetPitchWheel(float value)
{
    // The cast cuts toward zero: 1.9 gives 1 and -1.9 gives -1.
    if (const auto element = root_->GetVeskElement())
        element->SetPitchWheel(static_cast<int32_t>(value));
}

void PianoController::SetModWheel(float value)
{
    const auto element = root_->GetVeskElement();
    // A missing element and a missing parameter both leave the pointer null.
    if (Controller::FloatParam* wheel = element ? element->GetFloatController(String("Mod Wheel")) : nullptr)
        wheel->SetValue(value);
}

void PianoController::Refresh()
{
    if (view_)
        view_->Refresh();
}

void PianoController::ClearKeyboard()
{
    if (view_)
        view_->ClearKeyboard();
}

} // namespace UI
