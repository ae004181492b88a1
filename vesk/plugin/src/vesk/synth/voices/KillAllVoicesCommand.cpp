/*
 * Hands the whole job to the element in a single audio-thread call.
 */
#include "vesk/synth/voices/KillAllVoicesCommand.h"

#include "vesk/synth/element/VeskElement.h"

namespace DSP::Vesk {

bool KillAllVoicesCommand::ExecuteOnProcessing() KV_REALTIME
{
    element_->ReleaseAllAndForgetKeys();
    return false;
}

} // namespace DSP::Vesk
