/*
 * Passes the reactivation to the element's voice controller, and does nothing while the element
 * has none.
 */
#include "vesk/synth/voices/ReactivateVoicesCommand.h"

#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/voices/VeskVoiceController.h"

namespace DSP::Vesk {

bool ReactivateVoicesCommand::ExecuteOnProcessing() KV_REALTIME
{
    if (VeskVoiceController* voices = element_->GetVoiceController())
        voices->ReactivateVoices();
    return false;
}

} // namespace DSP::Vesk
