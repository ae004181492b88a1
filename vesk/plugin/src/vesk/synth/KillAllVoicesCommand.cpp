/*
 * Makes the element release everything and forget its keys, on the processing side.
 */
#include "vesk/synth/KillAllVoicesCommand.h"

#include "vesk/synth/VeskElement.h"

namespace DSP::Vesk {

bool KillAllVoicesCommand::ExecuteOnProcessing() KV_REALTIME
{
    element_->ReleaseAllAndForgetKeys();
    return false;
}

} // namespace DSP::Vesk
