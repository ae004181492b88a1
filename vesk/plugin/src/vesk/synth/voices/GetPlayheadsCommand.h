#pragma once

#include "vesk/synth/voices/Playheads.h"

#include "dsp/element/DSPCommand.h"

#include "kvbase/util/Object.h"
#include "kvbase/util/threads/RealTime.h"

namespace DSP::Vesk {

class VeskElement;
class VeskVoiceController;

// Brings the voices' play positions to the editor's play-heads once per block for
// as long as the element lives. The table is made here, on the UI thread.
class GetPlayheadsCommand : public DSPCommand, public Trackable {
public:
    GetPlayheadsCommand(VeskElement* element, VeskVoiceController* voices);

    // Audio thread; real-time safe.
    bool ExecuteOnProcessing() KV_REALTIME override;
    // UI thread.
    bool ExecuteOnUI() override;

private:
    VeskElement* element_;
    VeskVoiceController* voices_;
    PlayheadTable table_;
};

} // namespace DSP::Vesk
