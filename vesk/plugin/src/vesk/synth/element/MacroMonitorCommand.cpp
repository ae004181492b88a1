/*
 * Hands the element's macro-changed flag from processing to a UI signal; several changes before
 * the UI's turn raise it once.
 */
#include "vesk/synth/element/MacroMonitorCommand.h"

#include "vesk/synth/element/VeskElement.h"

namespace DSP::Vesk {

bool MacroMonitorCommand::ExecuteOnProcessing() KV_REALTIME
{
    if (element_->IsMacroChanged()) {
        changed_ = true;
        element_->SetMacroChanged(false);
    }
    return true;
}

bool MacroMonitorCommand::ExecuteOnUI()
{
    if (changed_) {
        signal_();
        changed_ = false;
    }
    return true;
}

} // namespace DSP::Vesk
