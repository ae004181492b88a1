/*
 * Hands the stored wheel value, as a float, to the element's voice controller, if there is one.
 */
#include "vesk/synth/SetPitchWheelCommand.h"

#include "vesk/synth/VeskElement.h"
#include "vesk/synth/VeskVoiceController.h"

namespace DSP::Vesk {

bool SetPitchWheelCommand::ExecuteOnProcessing() KV_REALTIME
{
    if (VeskVoiceController* voices = element_->GetVoiceController())
        voices->SetPitchWheel(float(wheel_));
    return false;
}

} // namespace DSP::Vesk
