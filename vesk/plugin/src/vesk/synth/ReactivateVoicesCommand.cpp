/*
 * Asks the element's voice controller, if it has one, to reactivate its voices on the audio
 * thread.
 */
#include "vesk/synth/ReactivateVoicesCommand.h"

#include "vesk/synth/VeskElement.h"
#include "vesk/synth/VeskVoiceController.h"

namespace DSP::Vesk {

bool ReactivateVoicesCommand::ExecuteOnProcessing() KV_REALTIME
{
    if (VeskVoiceController* voices = element_->GetVoiceController())
        voices->ReactivateVoices();
    return false;
}

} // namespace DSP::Vesk
