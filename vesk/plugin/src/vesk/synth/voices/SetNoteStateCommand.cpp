#include "vesk/synth/voices/SetNoteStateCommand.h"

#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/voices/VeskVoiceController.h"

namespace DSP::Vesk {

bool SetNoteStateCommand::ExecuteOnProcessing() KV_REALTIME
{
    VeskVoiceController* voices = element_->GetVoiceController();
    if (!voices)
        return false;
    if (on_) {
        // A first note starts the shared LFOs from their beginning.
        if (voices->GetActiveVoiceCount() == 0)
            element_->RestartGlobalModulators();
        voices->NoteOn(note_, velocity_);
    } else {
        voices->NoteOff(note_);
    }
    return false;
}

} // namespace DSP::Vesk
