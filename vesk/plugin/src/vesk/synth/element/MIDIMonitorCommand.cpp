#include "vesk/synth/element/MIDIMonitorCommand.h"

#include "vesk/synth/element/VeskElement.h"

namespace DSP::Vesk {

bool MIDIMonitorCommand::ExecuteOnProcessing() KV_REALTIME
{
    if (pending_)
        return true;
    if (element_->IsControllerSeen()) {
        // The number first: a handler may set the flag again right after we clear it.
        controller_ = element_->GetLastController();
        element_->ClearControllerSeen();
        pending_ = true;
    }
    return true;
}

bool MIDIMonitorCommand::ExecuteOnUI()
{
    if (pending_) {
        signal_(controller_);
        pending_ = false;
    }
    return true;
}

} // namespace DSP::Vesk
