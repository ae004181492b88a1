/*
 * Hands the stored wheel position and its move number to the voice controller, or does nothing
 * without one.
 */
#include "vesk/synth/voices/SetPitchWheelCommand.h"

#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/voices/VeskVoiceController.h"

namespace DSP::Vesk {

bool SetPitchWheelCommand::ExecuteOnProcessing() KV_REALTIME
{
    if (VeskVoiceController* voices = element_->GetVoiceController())
        voices->SetPitchWheel(float(wheel_), move_);
    return false;
}

} // namespace DSP::Vesk
