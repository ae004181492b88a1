/*
 * The audio thread fills one table with the voices' positions, and the UI thread hands that same
 * table to the element.
 */
#include "vesk/synth/voices/GetPlayheadsCommand.h"

#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/voices/VeskVoiceController.h"

namespace DSP::Vesk {

GetPlayheadsCommand::GetPlayheadsCommand(VeskElement* element, VeskVoiceController* voices)
    : element_(element), voices_(voices), table_(VeskVoiceController::kVoiceCount)
{
}

bool GetPlayheadsCommand::ExecuteOnProcessing() KV_REALTIME
{
    const float rate = element_->GetSampleRate();
    // Guards the division below; without a positive rate the table keeps its earlier contents.
    if (voices_ && rate > 0.0f)
        voices_->GetPlayheads(1.0 / double(rate), table_);
    return true;
}

bool GetPlayheadsCommand::ExecuteOnUI()
{
    element_->ReceivePlayheads(table_);
    return true;
}

} // namespace DSP::Vesk
